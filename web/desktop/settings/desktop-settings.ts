// The device's desktop preferences in the page's local storage: one record for every account on
// this machine. A record keeps only the fields the user set, so a default is never mistaken for a
// choice (and never pushed to the system as one). Earlier versions' defaults of the shortcut are
// dropped once, behind a versioned marker, so a user who later picks one of them keeps it.
import { isSoundId, DEFAULT_SOUND_ID } from '../sound/sound-catalogue';

export type DesktopLocale = 'zh-TW' | 'zh-CN' | 'en';

export interface DesktopSettings {
  toggleMainWindowShortcut: string;
  locale: DesktopLocale;
  launchAtLogin: boolean;
  systemNotificationEnabled: boolean;
}

export interface DeviceNotificationSettings {
  messageSoundEnabled: boolean;
  messageSoundId: string;
}

export const DESKTOP_SETTINGS_KEY = 'desktop-settings';
export const DEVICE_NOTIFICATION_SETTINGS_KEY = 'device-notification-settings';
export const SETTINGS_VERSION_KEY = 'desktop-settings-version';
const SETTINGS_VERSION = '2';
export const legacyTenantSettingsKey = (tenantId: string) => `tenant-settings-${tenantId}`;

export const DEFAULT_SHORTCUT = 'Ctrl+Alt+S';
const LEGACY_DEFAULT_SHORTCUTS = new Set(['CommandOrControl+Shift+A', 'Ctrl+Shift+A', 'Ctrl+Alt+A']);
const LOCALES: readonly string[] = ['zh-TW', 'zh-CN', 'en'];

export const DEFAULT_DESKTOP_SETTINGS: DesktopSettings = {
  toggleMainWindowShortcut: DEFAULT_SHORTCUT,
  locale: 'zh-TW',
  launchAtLogin: false,
  systemNotificationEnabled: true,
};

export const DEFAULT_DEVICE_NOTIFICATION_SETTINGS: DeviceNotificationSettings = {
  messageSoundEnabled: true,
  messageSoundId: DEFAULT_SOUND_ID,
};

type Store = Pick<Storage, 'getItem' | 'setItem'>;

function pageStorage(): Store | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

const asRecord = (value: unknown): Record<string, unknown> | null =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;

function readJson(storage: Store, key: string): { found: boolean; value: Record<string, unknown> | null } {
  const raw = storage.getItem(key);
  if (raw === null) return { found: false, value: null };
  try {
    return { found: true, value: asRecord(JSON.parse(raw)) };
  } catch {
    return { found: true, value: null };
  }
}

/** The fields of a stored or patched desktop record that hold a valid choice. */
function desktopChoices(raw: Record<string, unknown> | null): Partial<DesktopSettings> {
  const out: Partial<DesktopSettings> = {};
  if (!raw) return out;
  const shortcut = typeof raw.toggleMainWindowShortcut === 'string' ? raw.toggleMainWindowShortcut.trim() : '';
  if (shortcut) out.toggleMainWindowShortcut = shortcut;
  if (typeof raw.locale === 'string' && LOCALES.includes(raw.locale)) out.locale = raw.locale as DesktopLocale;
  if (typeof raw.launchAtLogin === 'boolean') out.launchAtLogin = raw.launchAtLogin;
  if (typeof raw.systemNotificationEnabled === 'boolean') out.systemNotificationEnabled = raw.systemNotificationEnabled;
  return out;
}

function soundChoices(raw: Record<string, unknown> | null): Partial<DeviceNotificationSettings> {
  const out: Partial<DeviceNotificationSettings> = {};
  if (!raw) return out;
  if (typeof raw.messageSoundEnabled === 'boolean') out.messageSoundEnabled = raw.messageSoundEnabled;
  const id = typeof raw.messageSoundId === 'string' ? raw.messageSoundId.trim() : '';
  if (isSoundId(id)) out.messageSoundId = id;
  return out;
}

/** Once per device: a shortcut that was only an earlier default is no choice of the user's. */
function migrateOnce(storage: Store): void {
  if (storage.getItem(SETTINGS_VERSION_KEY) === SETTINGS_VERSION) return;
  const { value } = readJson(storage, DESKTOP_SETTINGS_KEY);
  if (value) {
    const choices = desktopChoices(value);
    if (choices.toggleMainWindowShortcut && LEGACY_DEFAULT_SHORTCUTS.has(choices.toggleMainWindowShortcut)) {
      delete choices.toggleMainWindowShortcut;
    }
    storage.setItem(DESKTOP_SETTINGS_KEY, JSON.stringify(choices));
  }
  storage.setItem(SETTINGS_VERSION_KEY, SETTINGS_VERSION);
}

/** What the user chose, field by field (broken or missing storage: nothing). */
export function readDesktopChoices(storage: Store | null = pageStorage()): Partial<DesktopSettings> {
  if (!storage) return {};
  migrateOnce(storage);
  return desktopChoices(readJson(storage, DESKTOP_SETTINGS_KEY).value);
}

export function readDesktopSettings(storage: Store | null = pageStorage()): DesktopSettings {
  return { ...DEFAULT_DESKTOP_SETTINGS, ...readDesktopChoices(storage) };
}

/** Records the patch as the user's choices and answers the settings in effect. */
export function writeDesktopSettings(patch: Partial<DesktopSettings>, storage: Store | null = pageStorage()): DesktopSettings {
  const choices = { ...readDesktopChoices(storage), ...desktopChoices(patch as Record<string, unknown>) };
  storage?.setItem(DESKTOP_SETTINGS_KEY, JSON.stringify(choices));
  return { ...DEFAULT_DESKTOP_SETTINGS, ...choices };
}

/** The legacy per-team sound switch, moved into the device record the first time it is read. */
function migrateLegacySound(storage: Store, tenantId: string): Partial<DeviceNotificationSettings> {
  const legacy = readJson(storage, legacyTenantSettingsKey(tenantId)).value;
  if (typeof legacy?.notificationSound !== 'boolean') return {};
  const choices = { messageSoundEnabled: legacy.notificationSound };
  storage.setItem(DEVICE_NOTIFICATION_SETTINGS_KEY, JSON.stringify(choices));
  return choices;
}

export function readSoundSettings(legacyTenantId?: string | null, storage: Store | null = pageStorage()): DeviceNotificationSettings {
  if (!storage) return { ...DEFAULT_DEVICE_NOTIFICATION_SETTINGS };
  const stored = readJson(storage, DEVICE_NOTIFICATION_SETTINGS_KEY);
  const choices = stored.found ? soundChoices(stored.value) : legacyTenantId ? migrateLegacySound(storage, legacyTenantId) : {};
  return { ...DEFAULT_DEVICE_NOTIFICATION_SETTINGS, ...choices };
}

export function writeSoundSettings(
  patch: Partial<DeviceNotificationSettings>,
  storage: Store | null = pageStorage(),
): DeviceNotificationSettings {
  const current = storage ? soundChoices(readJson(storage, DEVICE_NOTIFICATION_SETTINGS_KEY).value) : {};
  const choices = { ...current, ...soundChoices(patch as Record<string, unknown>) };
  storage?.setItem(DEVICE_NOTIFICATION_SETTINGS_KEY, JSON.stringify(choices));
  return { ...DEFAULT_DEVICE_NOTIFICATION_SETTINGS, ...choices };
}
