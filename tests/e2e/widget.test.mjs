// The floating widget page in the real shell: its badge, a click and a drag with the real pointer
// (xdotool), its menu, its saved position, and its shape without a compositing manager.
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

const xdotool = (...args) => execFileSync('xdotool', args.map(String));

describe('floating widget', () => {
  let shell;
  const win = (title) => findWindow(shell.pid, title);
  const viewable = (title, want) =>
    waitFor(() => (win(title)?.viewable ?? false) === want, `${title} ${want ? 'shown' : 'hidden'}`);
  const inWidget = async (body, args = []) => {
    await shell.useWindow('widget');
    return (await shell.evaluate(body, args)).value;
  };
  const badge = () => inWidget(`const b = document.getElementById('float-badge'); return { hidden: b.classList.contains('hidden'), text: b.textContent };`);
  // The pointer over a point of the widget page (client coordinates).
  const pointAt = async (x, y) => {
    const w = win(WIDGET);
    xdotool('mousemove', '--sync', w.x + x, w.y + y);
  };
  const widgetPageReady = () =>
    waitFor(async () => (await inWidget('return document.readyState === "complete" && !!window.__KOVA_INTERNALS__;')) === true, 'the widget page');

  before(async () => {
    shell = await startShell();
    await viewable(MAIN, true);
    await viewable(WIDGET, false);
    await shell.useWindow('main');
    await shell.invoke('show_widget_window');
    await viewable(WIDGET, true);
    await widgetPageReady();
  });
  after(() => shell?.stop());

  it('shows the unread total on its badge and on the launcher', async () => {
    const launcher = await listenLauncher(shell.env);
    try {
      const cases = [
        { count: 7, badge: { hidden: false, text: '7' }, launcher: [7, true] },
        { count: 150, badge: { hidden: false, text: '99+' }, launcher: [150, true] },
        { count: 0, badge: { hidden: true, text: '0' }, launcher: [0, false] },
      ];
      for (const [i, c] of cases.entries()) {
        await shell.useWindow('main');
        assert.deepEqual(await shell.invoke('update_unread_count', { unreadCount: c.count }), { value: null });
        await waitFor(async () => JSON.stringify(await badge()) === JSON.stringify(c.badge), `badge for ${c.count}`);
        await waitFor(() => launcher.lines.length > i, `launcher signal for ${c.count}`);
        assert.deepEqual([launcher.lines[i].count, launcher.lines[i].count_visible], c.launcher);
      }
    } finally {
      launcher.child.kill('SIGTERM');
    }
  });

  it('is cut to its round button without a compositing manager, and grows by the badge', async () => {
    const shape = () => execFileSync('xwininfo', ['-shape', '-id', win(WIDGET).id]).toString();
    await waitFor(() => /Window shape extents/.test(shape()), 'a shaped widget');
    const extents = () => {
      const m = shape().match(/Window shape extents:\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)/);
      return m && m.slice(1).map(Number);
    };
    assert.deepEqual(extents(), [56, 56, 12, 12]);
    await shell.useWindow('main');
    await shell.invoke('update_unread_count', { unreadCount: 5 });
    await waitFor(() => extents()?.[0] > 56, 'the badge added to the shape');
    await shell.invoke('update_unread_count', { unreadCount: 0 });
    await waitFor(() => extents()?.[0] === 56, 'the badge gone from the shape');
  });

  it('toggles the main window on a click, and the pages hear of it', async () => {
    await recordEvents(shell, 'main', HIDDEN);
    await pointAt(40, 40);
    xdotool('click', 1);
    await viewable(MAIN, false);
    xdotool('click', 1);
    await viewable(MAIN, true);
    await waitFor(async () => (await seenEvents(shell, 'main', HIDDEN)).length === 2, 'two hidden-state events');
    assert.deepEqual(await seenEvents(shell, 'main', HIDDEN), [true, false]);
  });

  it('moves with a drag and records where it ended, though the page never sees the release', async () => {
    const before = win(WIDGET);
    const starts = (shell.output.match(/phase=drag_start/g) ?? []).length;
    await pointAt(40, 40);
    xdotool('mousedown', 1);
    xdotool('mousemove', '--sync', before.x + 45, before.y + 43);
    await waitFor(() => (shell.output.match(/phase=drag_start/g) ?? []).length > starts, 'the window manager move');
    for (const step of [60, 120, 200]) xdotool('mousemove', '--sync', before.x + 45 + step, before.y + 43 + step / 2);
    await waitFor(() => win(WIDGET).x > before.x + 100, 'the widget following the pointer');
    xdotool('mouseup', 1);
    const saved = await waitFor(async () => inWidget('return localStorage.getItem("kova_float_pos");'), 'the saved position');
    const after = win(WIDGET);
    assert.deepEqual(JSON.parse(saved), { x: after.x, y: after.y });
    assert.equal(win(MAIN).viewable, true, 'a drag is not a click');
  });

  it('hides itself from its menu', async () => {
    const menuOpen = () => inWidget('return document.getElementById("context-overlay").classList.contains("visible");');
    // Opens the menu with the secondary button and clicks one of its items with the primary one.
    const choose = async (item) => {
      await pointAt(40, 40);
      xdotool('click', 3);
      await waitFor(menuOpen, 'the menu');
      const centre = await inWidget('const r = document.getElementById(args[0]).getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];', [item]);
      await pointAt(...centre.map(Math.round));
      xdotool('click', 1);
    };
    await choose('menu-cancel');
    await waitFor(async () => !(await menuOpen()), 'the menu closed');
    assert.equal(win(WIDGET).viewable, true);
    await choose('menu-hide');
    await viewable(WIDGET, false);
    await viewable(MAIN, true);
  });

  it('brings a saved position that is off screen back into the work area', async () => {
    await shell.useWindow('main');
    await shell.invoke('show_widget_window');
    await viewable(WIDGET, true);
    await inWidget('localStorage.setItem("kova_float_pos", JSON.stringify({ x: 5000, y: -400 })); location.reload(); return true;');
    await widgetPageReady();
    await waitFor(() => win(WIDGET).x === 1920 - 80 && win(WIDGET).y === 0, 'the widget at the top-right corner');
  });

  it('is never closed: Ctrl+W and a close request leave it with its count and its page', async () => {
    await shell.useWindow('main');
    await shell.invoke('update_unread_count', { unreadCount: 3 });
    await waitFor(async () => (await badge()).text === '3', 'the count on the badge');
    await inWidget('window.__kovaSamePage = true; return true;');
    execFileSync('xdotool', ['windowactivate', '--sync', win(WIDGET).id, 'key', '--clearmodifiers', 'ctrl+w']);
    requestClose(win(WIDGET).id);
    // The main window's hide answers its own Ctrl+W; the widget's went by while the main window stayed.
    assert.equal(win(MAIN).viewable, true, 'Ctrl+W on the widget leaves the main window alone');
    await shell.useWindow('main');
    await shell.invoke('update_unread_count', { unreadCount: 4 });
    await waitFor(async () => (await badge()).text === '4', 'the widget still answering');
    assert.equal(win(WIDGET).viewable, true);
    assert.equal(await inWidget('return window.__kovaSamePage === true;'), true, 'the same page, never made anew');
  });

  it('hides the main window on its own Ctrl+W and brings it back where it was', async () => {
    const where = () => {
      const { x, y, width, height } = win(MAIN);
      return { x, y, width, height };
    };
    await viewable(MAIN, true);
    const first = where();
    for (let round = 0; round < 3; round += 1) {
      execFileSync('xdotool', ['windowactivate', '--sync', win(MAIN).id, 'key', '--clearmodifiers', 'ctrl+w']);
      await viewable(MAIN, false);
      assert.equal(win(WIDGET).viewable, true, 'the widget shows while the main window is hidden');
      await pointAt(40, 40);
      xdotool('click', 1);
      await viewable(MAIN, true);
      await waitFor(() => JSON.stringify(where()) === JSON.stringify(first), `the main window back in place (round ${round + 1})`).catch((error) => {
        assert.deepEqual(where(), first, `round ${round + 1}`); // says where it went instead
        throw error;
      });
    }
  });
});
