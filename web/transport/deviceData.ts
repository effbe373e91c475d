import SHA256 from 'crypto-js/sha256';
import Hex from 'crypto-js/enc-hex';
import { AppIdentity, getAppVersion } from './identity';
import { nativeBridge } from './nativeBridge';

export interface DeviceData {
  deviceName: string;
  deviceType: string;
  osType: string;
  channel: string;
  language: string;
  uniqueId: string;
  bundleId: string;
  version: string;
}

export interface NativeDeviceInfo {
  deviceName?: string;
  deviceType?: string;
  osType?: string;
  uniqueId?: string;
}

export interface NavigatorFacts {
  language: string;
  userAgent: string;
}

export interface DeviceDataOptions {
  getNativeDeviceInfo?: () => Promise<NativeDeviceInfo | null | undefined>;
  getNavigator?: () => NavigatorFacts;
  getAppVersion?: () => string;
  getBundleId?: () => string;
  getFallbackUniqueId?: () => string;
}

export const DEVICE_ID_STORAGE_KEY = 'kova-desktop-device-id';
const UNIQUE_ID_PREFIX = 'kova-desktop-device:';

export function mapLanguage(language: string): string {
  const lang = language.toLowerCase().replace('_', '-');
  if (lang.startsWith('zh-tw') || lang.startsWith('zh-hant')) return 'zh-tw';
  if (lang.startsWith('zh-cn') || lang.startsWith('zh-hans') || lang.startsWith('zh')) return 'zh-cn';
  if (lang.startsWith('en')) return 'en-us';
  return 'zh-tw';
}

export function browserDeviceType(userAgent: string): string {
  for (const name of ['Chrome', 'Firefox', 'Safari', 'Edge']) {
    if (userAgent.includes(name)) return `${name} Browser`;
  }
  return 'Web Browser';
}

export function browserOsType(userAgent: string): string {
  const ua = userAgent.toLowerCase();
  return ['windows', 'macintosh', 'linux'].some((word) => ua.includes(word)) ? 'pc' : 'web';
}

/** 32 lower-case hex digits of SHA-256 over the namespaced, normalised native id. */
export function deriveUniqueId(nativeUniqueId: string): string {
  const text = UNIQUE_ID_PREFIX + nativeUniqueId.trim().toLowerCase();
  return SHA256(text).toString(Hex).slice(0, 32);
}

function randomHex(length: number): string {
  let out = '';
  while (out.length < length) out += Math.floor(Math.random() * 16).toString(16);
  return out;
}

export function storedFallbackUniqueId(): string {
  let storage: Storage | undefined;
  try {
    storage = globalThis.localStorage;
    const existing = storage?.getItem(DEVICE_ID_STORAGE_KEY);
    if (existing) return existing;
  } catch {
    storage = undefined;
  }
  const id =
    typeof globalThis.crypto?.randomUUID === 'function'
      ? globalThis.crypto.randomUUID()
      : `${Date.now()}-${randomHex(16)}`;
  try {
    storage?.setItem(DEVICE_ID_STORAGE_KEY, id);
  } catch {
    // storage full or blocked: the id lives for this page only
  }
  return id;
}

function defaultNavigator(): NavigatorFacts {
  const nav = globalThis.navigator;
  if (!nav) return { language: 'zh-TW', userAgent: 'Kova Desktop' };
  return { language: nav.language ?? 'zh-TW', userAgent: nav.userAgent ?? 'Kova Desktop' };
}

async function defaultNativeDeviceInfo(): Promise<NativeDeviceInfo | null> {
  const bridge = nativeBridge();
  return bridge ? bridge.invoke<NativeDeviceInfo>('get_desktop_device_info') : null;
}

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value.trim() ? value : undefined;
}

export function createDeviceDataProvider(options: DeviceDataOptions = {}): () => Promise<DeviceData> {
  const getNative = options.getNativeDeviceInfo ?? defaultNativeDeviceInfo;
  const getNavigator = options.getNavigator ?? defaultNavigator;
  const version = options.getAppVersion ?? (() => getAppVersion());
  const bundleId = options.getBundleId ?? (() => AppIdentity.appId);
  const fallbackId = options.getFallbackUniqueId ?? storedFallbackUniqueId;
  let cached: Promise<DeviceData> | null = null;

  const build = async (): Promise<DeviceData> => {
    let native: NativeDeviceInfo = {};
    try {
      native = (await getNative()) ?? {};
    } catch {
      native = {};
    }
    const nav = getNavigator();
    const nativeId = text(native.uniqueId);
    return {
      deviceName: text(native.deviceName) ?? 'Web Browser',
      deviceType: text(native.deviceType) ?? browserDeviceType(nav.userAgent),
      osType: text(native.osType) ?? browserOsType(nav.userAgent),
      channel: 'KovaLite',
      language: mapLanguage(nav.language),
      uniqueId: nativeId ? deriveUniqueId(nativeId) : fallbackId(),
      bundleId: bundleId(),
      version: version(),
    };
  };

  return () => (cached ??= build());
}

export const getDefaultDeviceData = createDeviceDataProvider();
