// How the workspace looks and answers the pointer in the real shell: settings opened from the team
// drawer lies over the drawer and stays open when clicked, the hand-over panel's send button keeps its
// own colours, a right-click or a half-second press on a message opens the message menu and never the
// engine's, and emoji are drawn in colour.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startChatShell } from './lib/chat_shell.mjs';
import { waitFor } from './lib/shell.mjs';
import { findWindow, openPopupMenus as nativeMenus } from './lib/x11.mjs';

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { stdio: ['ignore', 'pipe', 'ignore'] }).toString();

/** Whether the element drawn at the centre of the first match of `selector` belongs to it. */
const OWNS_ITS_CENTRE = `
  const box = document.querySelector(args[0]);
  if (!box) return null;
  const r = box.getBoundingClientRect();
  const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return box.contains(top);`;

describe('layers, menus and colours in the shell', () => {
  let chat;
  let shell;
  let page;
  let has;
  let windowOf;
  let openWindow;

  const centreOf = (selector) =>
    page('const r = document.querySelector(args[0]).getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + Math.min(r.height / 2, 12))];', [selector]);
  const pointerAt = async (selector) => {
    const main = findWindow(shell.pid, 'KovaDesktop');
    const [x, y] = await centreOf(selector);
    xdotool('mousemove', '--window', main.id, x, y);
  };

  before(async () => {
    chat = await startChatShell({ keyring: true });
    ({ shell, page, has, windowOf, openWindow } = chat);
  });
  after(() => chat?.stop());

  it('settings opened from the team drawer lies over it and a click inside keeps it open', async () => {
    await shell.session.click('[data-testid="sidebar-team"]');
    await waitFor(() => has('[data-testid="drawer"] [data-testid="desktop-settings-entry"]'), 'the drawer');
    await shell.session.click('[data-testid="desktop-settings-entry"]');
    const dialog = '[data-testid="desktop-settings-modal"]';
    await waitFor(() => has(dialog), 'the settings dialog');
    await waitFor(async () => (await page(OWNS_ITS_CENTRE, [dialog])) === true, 'the dialog on top at its centre');

    // A real click on the dialog's own text, where the drawer's backdrop used to catch it.
    await page('window.__kovaClicks = 0; document.addEventListener("click", () => { window.__kovaClicks += 1; }, true);');
    await pointerAt(`${dialog} h2`);
    xdotool('click', '1');
    await waitFor(async () => (await page('return window.__kovaClicks;')) > 0, 'the click handled');
    assert.equal(await has(dialog), true, 'the dialog stays open');
    assert.equal(await page(OWNS_ITS_CENTRE, [dialog]), true);

    await shell.session.click(`${dialog} button[aria-label]`);
    await waitFor(async () => !(await has(dialog)), 'the dialog closed');
    await shell.session.click('[data-testid="drawer-close"]');
    await waitFor(async () => !(await has('[data-testid="drawer"]')), 'the drawer closed');
  });

  it("the hand-over panel's send button is indigo with white text", async () => {
    const roomId = 'room-svc-3';
    await openWindow(roomId);
    await waitFor(() => has(`${windowOf(roomId)} [data-testid="handover-change"]`), 'the handover button');
    await shell.session.click(`${windowOf(roomId)} [data-testid="handover-change"]`);
    await waitFor(() => has('[data-testid="handover-submit"]'), 'the handover panel');
    const [background, color] = await page('const style = getComputedStyle(document.querySelector(args[0])); return [style.backgroundColor, style.color];', ['[data-testid="handover-submit"]']);
    assert.equal(background, 'rgb(79, 70, 229)');
    assert.equal(color, 'rgb(255, 255, 255)');
    await shell.session.click(`${windowOf(roomId)} [data-testid="handover-change"]`);
    await waitFor(async () => !(await has('[data-testid="handover-panel"]')), 'the panel closed');
  });

  describe('the message menu', () => {
    const roomId = 'room-svc-1';
    const bubble = () => `${windowOf(roomId)} [data-testid="message-list-bubble"] [data-testid="message-list-text"]`;
    const closeMenu = async () => {
      xdotool('key', 'Escape');
      await waitFor(async () => !(await has('[data-testid="message-menu"]')), 'the message menu closed');
    };

    before(async () => {
      await openWindow(roomId);
      await waitFor(() => has(bubble()), 'a text message');
    });

    it('opens on a right-click, with no engine menu over it', async () => {
      await pointerAt(bubble());
      xdotool('click', '3');
      await waitFor(() => has('[data-testid="message-menu"]'), 'the message menu');
      assert.deepEqual(nativeMenus(), []);
      assert.equal(await page(OWNS_ITS_CENTRE, ['[data-testid="message-menu"]']), true);
      await closeMenu();
    });

    it('opens on a press held past half a second', async () => {
      await pointerAt(bubble());
      xdotool('mousedown', '1');
      execFileSync('sleep', ['0.7']);
      xdotool('mouseup', '1');
      await waitFor(() => has('[data-testid="message-menu"]'), 'the message menu');
      assert.deepEqual(nativeMenus(), []);
      await closeMenu();
    });

    it('a right-click in a text field still gets the engine menu', async () => {
      await pointerAt(`${windowOf(roomId)} [data-testid="composer-input"]`);
      xdotool('click', '3');
      await waitFor(() => nativeMenus().length === 1, 'the engine menu');
      xdotool('key', 'Escape');
      await waitFor(() => nativeMenus().length === 0, 'the engine menu closed');
      assert.equal(await has('[data-testid="message-menu"]'), false);
    });
  });

  it('emoji are drawn in colour with the page font', async () => {
    assert.match(execFileSync('fc-match', ['emoji']).toString(), /Color Emoji/);
    // The page's own font list, drawn the way text is: a colour glyph has saturated pixels, an outline
    // glyph only the ink colour.
    const probe = `
      const span = document.createElement('span');
      span.textContent = '\u{1F600}';
      span.style.fontSize = '48px';
      document.body.append(span);
      const family = getComputedStyle(span).fontFamily;
      await document.fonts.load('48px ' + family, span.textContent);
      span.remove();
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 64;
      const g = canvas.getContext('2d');
      g.font = '48px ' + family;
      g.fillStyle = '#000';
      g.textBaseline = 'top';
      g.fillText('\u{1F600}', 4, 4);
      const data = g.getImageData(0, 0, 64, 64).data;
      let coloured = 0;
      for (let i = 0; i < data.length; i += 4) {
        const [r, gr, b, a] = [data[i], data[i + 1], data[i + 2], data[i + 3]];
        if (a > 200 && Math.max(r, gr, b) - Math.min(r, gr, b) > 80) coloured += 1;
      }
      return { family, coloured };`;
    const { family, coloured } = await page(probe);
    assert.match(family, /Kova Emoji/);
    assert.ok(coloured > 100, `coloured pixels: ${coloured}`);
  });
});
