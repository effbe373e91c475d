// Thin wrappers of the native settings and notification commands: each catches every failure and
// answers a value or a result object, so the dialog and the notifier never see a rejection.
// Outside the desktop shell nothing is sent; the answer is what a missing bridge gives.
import { invoke, listen, type UnlistenFn } from '@/framework';
import { isDesktopShell } from '@/shell/window-bridge';

export type NativeResult = { ok: true } | { ok: false; error: string };
export type PermissionState = 'granted' | 'denied' | 'default' | 'unsupported' | (string & {});

export const UNSUPPORTED_ENVIRONMENT_TEXT = '目前環境不支援桌面原生設定';
const MISSING_BRIDGE = /['"]invoke['"]/;

/** The text a failed command shows: the missing bridge in a plain browser gets its own text. */
export function nativeErrorText(error: unknown): string {
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  if (MISSING_BRIDGE.test(text)) return UNSUPPORTED_ENVIRONMENT_TEXT;
  return text || 'unknown error';
}

// The framework's invoke waits for the shell's bridge; outside the shell it fails the way a
// page without the bridge does.
function call<T>(command: string, args?: Record<string, unknown>): Promise<T> {
  if (!isDesktopShell()) return Promise.reject(new TypeError("Cannot read properties of undefined (reading 'invoke')"));
  return invoke<T>(command, args);
}

async function asResult(command: string, args?: Record<string, unknown>): Promise<NativeResult> {
  try {
    await call(command, args);
    return { ok: true };
  } catch (error) {
    return { ok: false, error: nativeErrorText(error) };
  }
}

export const registerToggleMainWindowShortcut = (shortcut: string) =>
  asResult('register_toggle_main_window_shortcut', { shortcut });

export const setLaunchAtLoginEnabled = (enabled: boolean) => asResult('set_launch_at_login_enabled', { enabled });

export async function getLaunchAtLoginEnabled(): Promise<boolean> {
  try {
    return (await call<unknown>('get_launch_at_login_enabled')) === true;
  } catch {
    return false;
  }
}

async function permission(command: string): Promise<PermissionState> {
  try {
    const answer = await call<unknown>(command);
    return typeof answer === 'string' ? answer : 'unsupported';
  } catch {
    return 'unsupported';
  }
}

export const getNotificationPermissionState = () => permission('get_notification_permission_state');
export const requestNotificationPermission = () => permission('request_notification_permission');

export interface MessageNotificationPayload {
  title: string;
  body: string;
  roomId?: string | null;
  messageId?: string | null;
}

export const showMessageNotification = (payload: MessageNotificationPayload) =>
  asResult('show_message_notification', { payload });

function hiddenOf(value: unknown): boolean | null {
  if (typeof value === 'boolean') return value;
  const hidden = typeof value === 'object' && value !== null ? (value as { hidden?: unknown }).hidden : undefined;
  return typeof hidden === 'boolean' ? hidden : null;
}

export async function getMainWindowHiddenState(): Promise<{ hidden: boolean }> {
  try {
    return { hidden: hiddenOf(await call<unknown>('get_main_window_taskbar_hidden_state')) ?? false };
  } catch {
    return { hidden: false };
  }
}

export interface NotificationClick {
  roomId: string;
  messageId?: string;
}

export function notificationClickOf(payload: unknown): NotificationClick | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const { roomId, messageId } = payload as { roomId?: unknown; messageId?: unknown };
  const room = typeof roomId === 'string' ? roomId.trim() : '';
  if (!room) return null;
  const message = typeof messageId === 'string' ? messageId.trim() : '';
  return message ? { roomId: room, messageId: message } : { roomId: room };
}

const noListener: UnlistenFn = async () => undefined;

export async function onNotificationClick(callback: (click: NotificationClick) => void): Promise<UnlistenFn> {
  if (!isDesktopShell()) return noListener;
  return listen<unknown>('message-notification-click', ({ payload }) => {
    const click = notificationClickOf(payload);
    if (click) callback(click);
  });
}

export async function onMainWindowHiddenChange(callback: (state: { hidden: boolean }) => void): Promise<UnlistenFn> {
  if (!isDesktopShell()) return noListener;
  return listen<unknown>('main-window-taskbar-hidden-changed', ({ payload }) => {
    const hidden = hiddenOf(payload);
    if (hidden !== null) callback({ hidden });
  });
}
