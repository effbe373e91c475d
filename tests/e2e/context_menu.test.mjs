// The workspace page's right-click menu is a native menu: its editing items act on the page, and
// "開啟 Console" reaches the page as its own item and opens the developer tools.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startShell, waitFor } from './lib/shell.mjs';
import { findWindow, openPopupMenus as openMenus } from './lib/x11.mjs';
import { recordEvents, seenEvents } from './lib/page_events.mjs';

const MAIN = 'KovaDesktop';
const MENU_EVENT = 'kova://menu';

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { stdio: ['ignore', 'pipe', 'ignore'] }).toString();

function windowsNamed(pid, pattern) {
  try {
    return xdotool('search', '--all', '--onlyvisible', '--pid', pid, '--name', pattern).trim().split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

describe('native context menu', () => {
  let shell;

  async function rightClick(x, y) {
    const main = findWindow(shell.pid, MAIN);
    xdotool('mousemove', '--window', main.id, x, y);
    xdotool('click', '3');
    await waitFor(() => openMenus().length === 1, 'the context menu');
  }

  before(async () => {
    shell = await startShell();
    await waitFor(() => findWindow(shell.pid, MAIN)?.viewable, 'main shown');
    await shell.useWindow('main');
    await waitFor(async () => (await shell.evaluate('return document.readyState')).value === 'complete', 'page loaded');
    await recordEvents(shell, 'main', MENU_EVENT);
  });
  after(() => shell?.stop());

  it('selects all text of the field it was opened on', async () => {
    await shell.evaluate(`
      const field = document.createElement('textarea');
      field.id = 'menu-probe';
      field.value = 'select me please';
      Object.assign(field.style, { position: 'fixed', left: '40px', top: '40px', width: '300px', height: '80px', zIndex: 99999 });
      document.body.append(field);
      field.focus();
      field.setSelectionRange(0, 0);`);
    await rightClick(100, 70);
    // Cut, Copy, Paste, Select All: the fourth item.
    xdotool('key', 'Down', 'Down', 'Down', 'Down', 'Return');
    await waitFor(() => openMenus().length === 0, 'the menu closed');
    await waitFor(async () => {
      const { value } = await shell.evaluate(`const f = document.getElementById('menu-probe'); return [f.selectionStart, f.selectionEnd];`);
      return value[0] === 0 && value[1] === 'select me please'.length;
    }, 'all text selected');
  });

  // The inspector opens docked in the window (the page's viewport shrinks) or in a window of its own.
  it('reports the page its own item and opens the developer tools', async () => {
    const viewport = async () => (await shell.evaluate('return [innerWidth, innerHeight];')).value;
    const [width, height] = await viewport();
    await rightClick(600, 400);
    xdotool('key', 'End', 'Return');
    await waitFor(async () => (await seenEvents(shell, 'main', MENU_EVENT)).length === 1, 'the item reported');
    const [choice] = await seenEvents(shell, 'main', MENU_EVENT);
    assert.equal(choice.id, 'open_console');
    assert.equal(typeof choice.menu, 'number');
    await waitFor(async () => {
      const [w, h] = await viewport();
      return w < width || h < height || windowsNamed(shell.pid, 'Inspector').length > 0;
    }, 'the developer tools');
    // The menu took its pointer grab as if from the click that asked for it.
    assert.doesNotMatch(shell.output, /no trigger event/);
  });

  it("lets a page's menus go when the window shows a new page, and the new page builds its own", async () => {
    const [{ menu: old }] = await seenEvents(shell, 'main', MENU_EVENT);
    await shell.evaluate('location.reload();').catch(() => {});
    await waitFor(async () => {
      const { value } = await shell.evaluate('return document.readyState === "complete" && window.__kovaSeen === undefined;').catch(() => ({}));
      return value === true;
    }, 'the new page');
    const answer = await shell.invoke('plugin:menu|popup', { menu: old, x: 10, y: 10 });
    assert.deepEqual(answer, { rejected: `menu ${old} not found` });
    await rightClick(600, 400);
    xdotool('key', 'Escape');
    await waitFor(() => openMenus().length === 0, 'the menu closed');
  });
});
