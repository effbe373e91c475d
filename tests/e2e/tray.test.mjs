// The tray as a panel shows it: started before any panel (status icon), moved to a
// StatusNotifierItem when the watcher appears, clicked from the panel, and quitting from its menu.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startShell, waitFor } from './lib/shell.mjs';
import { findWindow } from './lib/x11.mjs';
import { launchWithWatcher, probe, startWatcher } from './lib/tray_host.mjs';

const MAIN = 'KovaDesktop';
const WIDGET = 'KovaDesktop Float';

describe('tray on a panel', () => {
  let shell;
  let watcher;
  const visible = (title, want) =>
    waitFor(() => (findWindow(shell.pid, title)?.viewable ?? false) === want, `${title} ${want ? 'shown' : 'hidden'}`);

  before(async () => {
    shell = await startShell();
    await shell.waitForOutput(/\[tray\] phase=tray_backend backend=status_icon/, 'the status icon without a panel');
    watcher = await startWatcher(shell.env);
    await shell.waitForOutput(/\[tray\] phase=tray_backend backend=status_notifier_item/, 'the item once a panel runs');
  });
  after(() => {
    watcher?.child.kill('SIGTERM');
    return shell?.stop();
  });

  it('shows the menu in order with its texts and enabled flags', async () => {
    const state = await probe(shell.env, 'dump');
    assert.equal(state.item_is_menu, false);
    assert.equal(state.tooltip, 'KovaClient个人版');
    assert.equal(state.label, '');
    assert.deepEqual(
      state.menu.items.map((i) => [i.type, i.label, i.enabled]),
      [
        ['standard', '未讀消息：0', false],
        ['separator', '', true],
        ['standard', '显示主窗口', true],
        ['standard', '隐藏到浮窗', true],
        ['standard', '显示浮窗', true],
        ['standard', '隐藏浮窗', true],
        ['standard', '打开开发者工具', true],
        ['standard', '退出', true],
      ],
    );
  });

  it('follows the unread total', async () => {
    await shell.useWindow('main');
    const cases = [
      { count: 100, tooltip: 'KovaClient个人版 (100)', label: '99+', menu: '未讀消息：100' },
      { count: 99, tooltip: 'KovaClient个人版 (99)', label: '99', menu: '未讀消息：99' },
      { count: 0, tooltip: 'KovaClient个人版', label: '', menu: '未讀消息：0' },
    ];
    for (const c of cases) {
      assert.deepEqual(await shell.invoke('update_unread_count', { unreadCount: c.count }), { value: null });
      const state = await probe(shell.env, 'dump');
      assert.deepEqual([state.tooltip, state.label, state.menu.items[0].label], [c.tooltip, c.label, c.menu], String(c.count));
    }
  });

  it('runs the window actions of its menu and shows the main window on a left click', async () => {
    const steps = [
      { click: ['click', '隐藏浮窗'], title: WIDGET, shown: false },
      { click: ['click', '显示浮窗'], title: WIDGET, shown: true },
      { click: ['click', '隐藏到浮窗'], title: MAIN, shown: false },
      { click: ['activate'], title: MAIN, shown: true },
      { click: ['click', '隐藏到浮窗'], title: MAIN, shown: false },
      { click: ['click', '显示主窗口'], title: MAIN, shown: true },
    ];
    for (const { click, title, shown } of steps) {
      await probe(shell.env, ...click);
      await visible(title, shown);
    }
    // The left click only ever shows: clicking again keeps the main window shown.
    await probe(shell.env, 'activate');
    await visible(MAIN, true);
  });
});

describe('quitting from the tray', () => {
  it('ends the program with exit code 0', async () => {
    const run = await launchWithWatcher();
    try {
      await waitFor(() => findWindow(run.child.pid, MAIN)?.viewable, 'the main window');
      await waitFor(() => /backend=status_notifier_item/.test(run.output()), 'the tray item');
      await probe(run.env, 'click', '退出');
      assert.deepEqual(await run.exited, { code: 0, signal: null });
    } finally {
      await run.stop();
    }
  });
});
