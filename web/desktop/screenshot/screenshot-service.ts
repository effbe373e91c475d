// The screenshot flow of one chat window: the tool's settings dialog (consent, command path, detection and
// download of the tool), the capture itself, and the captured picture put on the clipboard and added to the
// composer's attachments waiting to be sent. Native work goes through the shell's screenshot commands.
import { createStore, type StoreApi } from 'zustand/vanilla';
import { isDesktopShell, type NativeInvoke } from '@/shell/shell';
import { invoke } from '@/framework';
import { decodeBase64Content } from '../media-picker';
import {
  clipboardAlert, isPermissionMessage, pendingScreenshot, platformOf, PNG_DATA_URL_PREFIX, type ClipboardError, type DesktopPlatform,
  type PendingScreenshot,
} from './screenshot-rules';
import { readScreenshotSettings, writeScreenshotSettings, type ScreenshotSettings } from './screenshot-settings';

const TAG = '[ChatWindow]';
const REDETECT_AFTER_DOWNLOAD_MS = 1200;

const SETTINGS_ADDRESSES = {
  screen: { macos: 'x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture', windows: 'ms-settings:privacy-graphicscapture' },
  clipboard: { windows: 'ms-settings:privacy-clipboard' },
  microphone: { macos: 'x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone' },
} satisfies Record<string, Partial<Record<DesktopPlatform, string>>>;

const UNSUPPORTED_KEYS = { screen: 'screenshot.screenSettingsUnsupported', clipboard: 'screenshot.clipboardSettingsUnsupported', microphone: 'screenshot.microphoneSettingsUnsupported' };
const FAILURE_LOGS = { screen: 'error open screen recording settings', clipboard: 'error open clipboard settings', microphone: 'error open microphone settings' };

export type SettingsKind = keyof typeof SETTINGS_ADDRESSES;

export interface FlameshotDetection {
  installed: boolean;
  commandPath: string | null;
  candidates: string[];
}

export interface ScreenshotState {
  settings: ScreenshotSettings;
  dialogOpen: boolean;
  dialogMessage: string;
  detecting: boolean;
  downloading: boolean;
  status: string;
  downloadLine: string;
  detection: FlameshotDetection | null;
}

export interface ScreenshotDeps {
  t(key: string, values?: Record<string, unknown>): string;
  addPendingAttachment(attachment: PendingScreenshot): void;
  /** A room merged into another has its composer locked: nothing is captured for it. */
  isMerged(): boolean;
  alert(text: string): void;
  confirm(text: string): boolean;
  /** The shell's command invoker; null outside the shell. */
  invoker?: NativeInvoke | null;
  isDesktop?: boolean;
  userAgent?: string;
  isSecureContext?: boolean;
  clipboard?: Pick<Clipboard, 'write'> | null;
  later?(run: () => void, ms: number): void;
}

export interface ScreenshotService {
  store: StoreApi<ScreenshotState>;
  updateSettings(change: Partial<ScreenshotSettings>): void;
  openDialog(message?: string): void;
  closeDialog(): void;
  detect(): Promise<void>;
  download(): Promise<void>;
  capture(): Promise<void>;
  openSystemSettings(kind: SettingsKind): Promise<void>;
}

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : typeof error === 'string' ? error : '');

export function createScreenshotService(deps: ScreenshotDeps): ScreenshotService {
  const { t } = deps;
  const desktop = deps.isDesktop ?? isDesktopShell();
  const invoker: NativeInvoke | null = deps.invoker !== undefined ? deps.invoker : desktop ? invoke : null;
  const platform = platformOf(deps.userAgent ?? (typeof navigator === 'undefined' ? '' : navigator.userAgent));
  const later = deps.later ?? ((run, ms) => void setTimeout(run, ms));
  const store = createStore<ScreenshotState>(() => ({
    settings: readScreenshotSettings(),
    dialogOpen: false,
    dialogMessage: '',
    detecting: false,
    downloading: false,
    status: '',
    downloadLine: '',
    detection: null,
  }));
  const set = (change: Partial<ScreenshotState>) => store.setState(change);

  function updateSettings(change: Partial<ScreenshotSettings>): void {
    const settings = { ...store.getState().settings, ...change };
    set({ settings });
    writeScreenshotSettings(settings);
  }

  function openDialog(message = ''): void {
    set({ dialogOpen: true, dialogMessage: message });
    const { detecting, status } = store.getState();
    // The dialog finds the tool on its own the first time it opens in the shell.
    if (desktop && !detecting && !status) void detect();
  }

  async function openSystemSettings(kind: SettingsKind): Promise<void> {
    if (!desktop) return deps.alert(t('screenshot.settingsDesktopOnly'));
    if (!invoker) return deps.alert(t('screenshot.settingsNoInvoker'));
    const address = (SETTINGS_ADDRESSES[kind] as Partial<Record<DesktopPlatform, string>>)[platform];
    if (!address) return deps.alert(t(UNSUPPORTED_KEYS[kind]));
    try {
      await invoker('open_path', { path: address });
    } catch (error) {
      console.warn(TAG, FAILURE_LOGS[kind], error);
      deps.alert(messageOf(error) || t('screenshot.openSettingsFailed'));
    }
  }

  async function detect(): Promise<void> {
    if (!invoker) return deps.alert(t('screenshot.detectDesktopOnly'));
    set({ detecting: true, status: '' });
    try {
      const detection = await invoker<FlameshotDetection>('detect_flameshot_installation');
      set({ detection });
      if (!store.getState().settings.flameshotPath.trim() && detection.commandPath) updateSettings({ flameshotPath: detection.commandPath });
      set({ status: t(detection.installed ? 'screenshot.detected' : 'screenshot.notDetected') });
    } catch (error) {
      console.warn(TAG, 'error detect Flameshot', error);
      set({ status: messageOf(error) || t('screenshot.detectFailed') });
    } finally {
      set({ detecting: false });
    }
  }

  async function download(): Promise<void> {
    if (!store.getState().settings.flameshotConsent) return set({ status: t('screenshot.downloadConsent') });
    if (!invoker) return set({ downloadLine: t('screenshot.downloadDesktopOnly') });
    set({ downloading: true, downloadLine: '' });
    try {
      const path = await invoker<string>('download_flameshot', { url: null });
      updateSettings({ flameshotPath: path });
      try {
        await invoker('open_path', { path });
        set({ downloadLine: t('screenshot.downloadedOpened', { path }) });
      } catch (error) {
        console.warn(TAG, 'error open Flameshot installer', error);
        set({ downloadLine: t('screenshot.downloadedNotOpened', { path, reason: messageOf(error) || t('screenshot.openInstallerFailed') }) });
      }
      later(() => void detect(), REDETECT_AFTER_DOWNLOAD_MS);
    } catch (error) {
      console.warn(TAG, 'error download Flameshot', error);
      set({ downloadLine: messageOf(error) || t('screenshot.downloadFailed') });
    } finally {
      set({ downloading: false });
    }
  }

  async function writeClipboard(base64: string, blob: Blob): Promise<ClipboardError | null> {
    const secure = deps.isSecureContext ?? (typeof window !== 'undefined' && window.isSecureContext);
    const pageClipboard = deps.clipboard !== undefined ? deps.clipboard : typeof navigator !== 'undefined' ? navigator.clipboard ?? null : null;
    const canWriteItems = !!pageClipboard?.write && typeof ClipboardItem !== 'undefined';
    let failure: ClipboardError | null = null;
    if (invoker) {
      try {
        await invoker('write_image_clipboard', { image_base64: base64, imageBase64: base64 });
        return null;
      } catch (error) {
        const message = messageOf(error);
        failure = { message, isPermission: isPermissionMessage(message), requiresSecureContext: false, cause: error };
      }
    }
    if (canWriteItems && secure) {
      try {
        await pageClipboard.write([new ClipboardItem({ 'image/png': blob })]);
        return null;
      } catch (error) {
        const message = messageOf(error);
        failure ??= { message, isPermission: isPermissionMessage(message), requiresSecureContext: false, cause: error };
      }
    }
    if (!invoker && !canWriteItems) return { message: '', isPermission: false, requiresSecureContext: !secure };
    if (!invoker && !secure) return { message: '', isPermission: false, requiresSecureContext: true };
    return failure;
  }

  async function copyAndQueue(dataUrl: string, blob: Blob): Promise<void> {
    const base64 = dataUrl.startsWith(PNG_DATA_URL_PREFIX) ? dataUrl.slice(PNG_DATA_URL_PREFIX.length) : dataUrl;
    const failure = await writeClipboard(base64, blob);
    deps.addPendingAttachment(pendingScreenshot(dataUrl, blob));
    if (!failure) return;
    console.warn(TAG, 'error write clipboard', failure.message, ...(failure.cause ? [failure.cause] : []));
    if (failure.isPermission && desktop && platform === 'windows' && deps.confirm(t('screenshot.askOpenClipboardSettings'))) {
      await openSystemSettings('clipboard');
    }
    deps.alert(clipboardAlert(failure, t));
  }

  async function capture(): Promise<void> {
    if (deps.isMerged()) return;
    if (!desktop) return deps.alert(t('screenshot.desktopOnly'));
    const { settings } = store.getState();
    if (!settings.flameshotConsent) return openDialog(t('screenshot.consentFirst'));
    let commandPath = settings.flameshotPath.trim();
    if (!commandPath) {
      commandPath = store.getState().detection?.commandPath ?? '';
      if (commandPath) updateSettings({ flameshotPath: commandPath });
    }
    if (!commandPath) return openDialog(t('screenshot.notInstalled'));
    try {
      console.info(TAG, 'response screenshot start', { provider: 'flameshot' });
      if (!invoker) throw new Error(t('screenshot.noInvoker'));
      const png = await invoker<string>('capture_flameshot', { commandPath, screen: null });
      const dataUrl = PNG_DATA_URL_PREFIX + png;
      // Decoded here: the page's content policy lets no request fetch a data URL.
      const blob = new Blob([decodeBase64Content(png).bytes], { type: 'image/png' });
      console.info(TAG, 'response screenshot capture result', { provider: 'flameshot', bytes: blob.size, needsOverlay: false });
      await copyAndQueue(dataUrl, blob);
    } catch (error) {
      console.warn(TAG, 'error screenshot capture', error);
      const message = messageOf(error);
      if (message.includes('未返回截图数据') || message.includes('缺少权限')) {
        openDialog(t('screenshot.permissionHint'));
        if (desktop && platform !== 'other' && deps.confirm(t('screenshot.askOpenScreenSettings'))) await openSystemSettings('screen');
      }
      deps.alert(message || t('screenshot.captureFailed'));
    }
  }

  return { store, updateSettings, openDialog, closeDialog: () => set({ dialogOpen: false }), detect, download, capture, openSystemSettings };
}
