// The workspace's way to the native window commands. Every call answers true when the command
// succeeded and false otherwise; none throws. Outside the desktop shell nothing is sent (the
// framework's invoke would wait for a bridge that never comes), so every call settles at once.
import { isDesktopShell } from '@/shell/shell';
import { invoke } from '@/framework';
import { badgeCount } from './badge-count';

export { isDesktopShell };

export interface MainWindowSize {
  minWidth: number;
  minHeight: number;
  targetWidth: number;
  targetHeight: number;
}

const TAG = '[DesktopWindowBridge]';

async function run(command: string, args?: Record<string, unknown>): Promise<boolean> {
  if (!isDesktopShell()) return false;
  try {
    await invoke(command, args);
    return true;
  } catch (error) {
    console.warn(TAG, `${command} failed`, error);
    return false;
  }
}

async function ensureMainWindowSize(size: MainWindowSize): Promise<boolean> {
  if (!isDesktopShell()) {
    console.warn(TAG, 'ensure_main_window_size skipped outside the desktop shell', size);
    return false;
  }
  console.info(TAG, 'ensure_main_window_size start', size);
  const done = await run('ensure_main_window_size', { ...size });
  if (done) console.info(TAG, 'ensure_main_window_size applied', size);
  return done;
}

export const DesktopWindowBridge = {
  showWidget: () => run('show_widget_window'),
  hideWidget: () => run('hide_widget_window'),
  toggleMainWindow: () => run('toggle_main_window'),
  updateUnreadCount: (unreadCount: number) => run('update_unread_count', { unreadCount: badgeCount(unreadCount) }),
  ensureMainWindowSize,
};
