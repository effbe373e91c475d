// The window commands against the windows as the window manager sees them, and the hidden-state
// and unread events the pages receive.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startShell, waitFor } from './lib/shell.mjs';
import { findWindow, requestClose } from './lib/x11.mjs';
import { recordEvents, seenEvents } from './lib/page_events.mjs';
import { listenLauncher } from './lib/tray_host.mjs';

const MAIN = 'KovaDesktop';
const WIDGET = 'KovaDesktop Float';
const HIDDEN = 'main-window-taskbar-hidden-changed';
const UNREAD = 'update-unread-count';

describe('window commands', () => {
  let shell;
  const win = (title) => findWindow(shell.pid, title);
  const shown = (title) => waitFor(() => win(title)?.viewable, `${title} shown`);
  const gone = (title) => waitFor(() => win(title)?.viewable === false || win(title) === null, `${title} hidden`);
  const expectWindow = (title, visible) => (visible ? shown(title) : gone(title));

  async function call(label, command, args = {}) {
    await shell.useWindow(label);
    return shell.invoke(command, args);
  }

  before(async () => {
    shell = await startShell();
    await shown(MAIN);
    // The signed-out page hides the widget that start-up showed; these tests start with both shown.
    await gone(WIDGET);
    await call('main', 'show_widget_window');
    await shown(WIDGET);
    await recordEvents(shell, 'widget', HIDDEN);
    await recordEvents(shell, 'main', HIDDEN);
  });
  after(() => shell?.stop());

  it('hides, toggles and shows the main window, announcing each change in order', async () => {
    const steps = [
      { command: 'hide_to_widget', hidden: true },
      { command: 'toggle_main_window', hidden: false },
      { command: 'toggle_main_window', hidden: true },
      { command: 'show_main_window', hidden: false },
      { command: 'show_main_window', hidden: false },
    ];
    for (const { command, hidden } of steps) {
      assert.deepEqual(await call('widget', command), { value: null }, command);
      await expectWindow(MAIN, !hidden);
      await shown(WIDGET);
      assert.deepEqual(await call('widget', 'get_main_window_taskbar_hidden_state'), { value: { hidden } }, command);
      if (!hidden) assert.equal(win(MAIN).skipTaskbar, false, `${command}: main back on the taskbar`);
    }
    const expected = steps.map((s) => s.hidden);
    await waitFor(async () => (await seenEvents(shell, 'widget', HIDDEN)).length === expected.length, 'all events');
    assert.deepEqual(await seenEvents(shell, 'widget', HIDDEN), expected);
    assert.deepEqual(await seenEvents(shell, 'main', HIDDEN), expected);
  });

  it('toggling a visible main window leaves a hidden widget hidden', async () => {
    assert.deepEqual(await call('main', 'hide_widget_window'), { value: null });
    await gone(WIDGET);
    assert.deepEqual(await call('main', 'toggle_main_window'), { value: null });
    await gone(MAIN);
    assert.deepEqual(await call('main', 'get_main_window_taskbar_hidden_state'), { value: { hidden: true } });
    assert.equal(win(WIDGET).viewable, false);
    assert.deepEqual(await call('main', 'show_main_window'), { value: null });
    assert.deepEqual(await call('main', 'show_widget_window'), { value: null });
    await shown(MAIN);
    await shown(WIDGET);
  });

  it('counts an iconified main window as hidden, and toggling brings it back', async () => {
    execFileSync('xdotool', ['windowminimize', '--sync', win(MAIN).id]);
    assert.deepEqual(await call('widget', 'get_main_window_taskbar_hidden_state'), { value: { hidden: true } });
    assert.deepEqual(await call('widget', 'toggle_main_window'), { value: null });
    await shown(MAIN);
    assert.deepEqual(await call('widget', 'get_main_window_taskbar_hidden_state'), { value: { hidden: false } });
    assert.equal((await seenEvents(shell, 'widget', HIDDEN)).at(-1), false);
  });

  it('keeps the widget when the window manager asks to close it: it stays shown with its page', async () => {
    await recordEvents(shell, 'widget', UNREAD);
    const before = win(WIDGET);
    requestClose(before.id);
    assert.deepEqual(await call('main', 'update_unread_count', { unreadCount: 3 }), { value: null });
    await waitFor(async () => (await seenEvents(shell, 'widget', UNREAD)).at(-1) === 3, 'the widget page still following the total');
    assert.ok(shell.isRunning());
    assert.equal(win(WIDGET)?.id, before.id, 'the same window');
    assert.equal(win(WIDGET).viewable, true);
  });

  it('moves the widget by a logical delta, for the widget only', async () => {
    await waitFor(async () => (await call('widget', 'get_main_window_taskbar_hidden_state')).value, 'the rebuilt widget page');
    const before = win(WIDGET);
    assert.deepEqual(await call('widget', 'move_widget_by', { dx: 10, dy: -2.5 }), { value: null });
    await waitFor(() => win(WIDGET).x === before.x + 10 && win(WIDGET).y === before.y - 3, 'the widget moved by (10, -3)');
    const refused = await call('main', 'move_widget_by', { dx: 50, dy: 50 });
    assert.match(refused.rejected, /only available to the widget/);
    const missing = await call('widget', 'move_widget_by', { dx: 1 });
    assert.match(missing.rejected, /invalid args `dy` for command `move_widget_by`/);
    assert.equal(win(WIDGET).x, before.x + 10);
  });

  it('keeps the main window at the requested minimum and target sizes', async () => {
    const cases = [
      { args: { minWidth: 1256, minHeight: 800, targetWidth: 0, targetHeight: 0 }, min: { width: 1256, height: 800 }, width: 1280 },
      { args: { minWidth: 600, minHeight: 500, targetWidth: 1000, targetHeight: 0 }, min: { width: 892, height: 800 }, width: 1000 },
      { args: { minWidth: 1256, minHeight: 800, targetWidth: 1000, targetHeight: 0 }, min: { width: 1256, height: 800 }, width: 1256 },
      { args: { minWidth: 892, minHeight: 800, targetWidth: 0, targetHeight: 0 }, min: { width: 892, height: 800 }, width: 1256 },
    ];
    for (const { args, min, width } of cases) {
      assert.deepEqual(await call('main', 'ensure_main_window_size', args), { value: null }, JSON.stringify(args));
      await waitFor(() => {
        const main = win(MAIN);
        return main.minSize?.width === min.width && main.minSize?.height === min.height && main.width === width;
      }, `${JSON.stringify(args)} → min ${min.width}x${min.height}, width ${width}`);
    }
  });

  it('fits the main window back into the work area after it grows past the screen', async () => {
    execFileSync('xdotool', ['windowsize', win(MAIN).id, '2500', '1500']);
    await shell.waitForOutput(/\[WindowDiagnostics\] after fit main window/, 'the fit');
    await waitFor(() => {
      const main = win(MAIN);
      return main.x >= 0 && main.y >= 0 && main.x + main.width <= 1920 && main.y + main.height <= 1080;
    }, 'the main window inside 1920x1080');
  });

  it('holds a minimum taller than the screen at the work area and never fits below it', async () => {
    const tall = { minWidth: 892, minHeight: 1100, targetWidth: 0, targetHeight: 1100 };
    assert.deepEqual(await call('main', 'ensure_main_window_size', tall), { value: null });
    // 1100 does not fit on 1920x1080: the minimum and the size stop at the work area's height.
    await waitFor(() => win(MAIN).minSize?.height === 1080 && win(MAIN).height === 1080, 'the minimum held at the work area');
    assert.equal((await call('main', 'ensure_main_window_size', { ...tall, targetHeight: 0 })).value, null);
    await waitFor(() => win(MAIN).y <= 25, 'the window at the top of the work area');
    assert.equal(win(MAIN).height, 1080);
    const usual = { minWidth: 892, minHeight: 800, targetWidth: 1280, targetHeight: 800 };
    assert.deepEqual(await call('main', 'ensure_main_window_size', usual), { value: null });
    await waitFor(() => win(MAIN).height === 800, 'back to 800');
  });

  it('projects the unread total onto the widget and the dock badge, newest last', async () => {
    const launcher = await listenLauncher(shell.env);
    try {
      await recordEvents(shell, 'widget', UNREAD);
      for (const count of [5, 100, 12345, 0]) assert.deepEqual(await call('main', 'update_unread_count', { unreadCount: count }), { value: null });
      await waitFor(async () => (await seenEvents(shell, 'widget', UNREAD)).length >= 4, 'four widget events');
      assert.deepEqual(await seenEvents(shell, 'widget', UNREAD), [5, 100, 12345, 0]);
      await waitFor(() => launcher.lines.length >= 4, 'four badge signals');
      assert.deepEqual(
        launcher.lines.map((l) => [l.uri, l.count, l.count_visible]),
        [
          ['application://com.kova.desktop.desktop', 5, true],
          ['application://com.kova.desktop.desktop', 100, true],
          ['application://com.kova.desktop.desktop', 12345, true],
          ['application://com.kova.desktop.desktop', 0, false],
        ],
      );
      // Showing the widget hands it the remembered total again.
      await call('main', 'update_unread_count', { unreadCount: 7 });
      assert.deepEqual(await call('main', 'show_widget_window'), { value: null });
      await waitFor(async () => (await seenEvents(shell, 'widget', UNREAD)).slice(-2).join() === '7,7', 'the total again');
    } finally {
      launcher.child.kill('SIGTERM');
    }
  });

  it('refuses unread totals that are not non-negative integers; one beyond 32 bits shows the largest the badge holds', async () => {
    for (const unreadCount of [-1, 1.5, '3']) {
      const answer = await call('main', 'update_unread_count', { unreadCount });
      assert.match(answer.rejected ?? '', /invalid args `unreadCount` for command `update_unread_count`/, String(unreadCount));
    }
    assert.deepEqual(await call('main', 'update_unread_count', { unreadCount: 4294967296 }), { value: null });
    await waitFor(async () => (await seenEvents(shell, 'widget', UNREAD)).at(-1) === 4294967295, 'the largest total handed on');
    assert.match((await call('main', 'update_unread_count', {})).rejected, /missing required key unreadCount/);
  });
});
