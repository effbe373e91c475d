import { afterEach, describe, expect, it } from 'vitest';
import type { KovaInternals } from '@/framework';
import { DesktopWindowBridge } from './window-bridge';

afterEach(() => {
  delete window.__KOVA_INTERNALS__;
});

function installBridge(fail: Set<string>) {
  const sent: [string, unknown][] = [];
  window.__KOVA_INTERNALS__ = {
    label: 'main',
    invoke: async (command, args) => {
      sent.push([command, args]);
      if (fail.has(command)) throw 'window widget not found';
      return null;
    },
    addHandler: () => 1,
    removeHandler: () => undefined,
  } satisfies KovaInternals;
  return sent;
}

describe('DesktopWindowBridge', () => {
  it('settles with false at once outside the desktop shell', async () => {
    const calls = [
      DesktopWindowBridge.showWidget(),
      DesktopWindowBridge.hideWidget(),
      DesktopWindowBridge.toggleMainWindow(),
      DesktopWindowBridge.updateUnreadCount(3),
      DesktopWindowBridge.ensureMainWindowSize({ minWidth: 892, minHeight: 800, targetWidth: 0, targetHeight: 0 }),
    ];
    expect(await Promise.all(calls)).toEqual([false, false, false, false, false]);
  });

  it('answers true when the command resolved and false when it was refused, never throwing', async () => {
    const sent = installBridge(new Set(['hide_widget_window']));
    expect(await DesktopWindowBridge.updateUnreadCount(7)).toBe(true);
    expect(await DesktopWindowBridge.hideWidget()).toBe(false);
    expect(sent).toEqual([
      ['update_unread_count', { unreadCount: 7 }],
      ['hide_widget_window', {}],
    ]);
  });
});
