// What the user sees of a mini-app in a child webview, read from the screen. What the page opens over it stays
// visible: the child webview is a native view drawn above the whole page, so while a menu or a dialog of the
// page lies over its place it steps aside, and it comes back when that closes (where the menu and the mini-app
// overlap, the menu shows). The zoom keys pressed in the mini-app zoom its page and leave the workspace alone.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { catalogueItem, childHost, childLabel, childWebviewScreen, ROOM, screenColours, SDK_STARTED, startCatalogueRoom, YELLOW } from './lib/child_webview_screen.mjs';
import { startLoopbackMiniApp } from './lib/loopback_miniapp.mjs';
import { waitFor } from './lib/shell.mjs';

const APP = 'loopback-card';
const LABEL = childLabel(APP);
const HOST = childHost(APP);
const WHITE = 'FFFFFF';   // a menu's background

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { stdio: 'ignore' });

describe('a mini-app in a child webview on the screen', () => {
  let app;
  let chat;
  let screen;

  before(async () => {
    app = await startLoopbackMiniApp(APP);
    // Apps in the header's overflow menu, so the header has a menu to open, long enough to reach over the panel.
    chat = await startCatalogueRoom([catalogueItem(APP, app.url), ...[1, 2, 3, 4, 5, 6].map((n) => catalogueItem(`overflow-${n}`, `${app.url}?n=${n}`, { displayLocation: 'ExtMenu' }))]);
    await chat.openFromHeader(APP);
    await waitFor(() => chat.has(`${HOST}[data-state="ready"]`), 'the child webview ready');
    screen = childWebviewScreen({ shell: chat.shell, page: chat.page, selector: HOST, label: LABEL, colour: YELLOW });
    // One message of the agent's own, beside the panel, for the message menu.
    const sent = await app.run(`${SDK_STARTED} return await NuboJS.sendMessage('for the message menu');`);
    assert.equal(sent.value?.code, 'Nubo.OK', JSON.stringify(sent));
    await waitFor(screen.onBox, 'the child webview on its placeholder');
  });
  after(async () => {
    await chat?.stop();
    await app?.stop();
  });

  /** The part of the element `selector` that lies over the placeholder, in page pixels; null when none does. */
  const overlapWith = (selector) => chat.page(`
    const a = document.querySelector(args[0])?.getBoundingClientRect();
    const b = document.querySelector(args[1]).getBoundingClientRect();
    if (!a) return null;
    const left = Math.max(a.left, b.left), top = Math.max(a.top, b.top), right = Math.min(a.right, b.right), bottom = Math.min(a.bottom, b.bottom);
    return right - left > 8 && bottom - top > 8 ? { x: (left + right) / 2, y: (top + bottom) / 2 } : null;`, [selector, HOST]);

  /**
   * Opens an overlay with `open` and checks the screen where the element `over` (the overlay itself, or the
   * placeholder when a veil dims the whole page) lies over the mini-app's place: `colour` shows there, or at
   * least not the mini-app. Then closes it with Escape, and the mini-app comes back.
   */
  async function overlayShows(open, selector, { over = selector, colour } = {}) {
    await open();
    await waitFor(() => chat.has(selector), selector);
    await waitFor(async () => (await overlapWith(over)) !== null, `${over} over the mini-app's place`);
    await waitFor(screen.hidden, 'the child webview out of the way');
    const at = await overlapWith(over);
    const [shown] = screenColours([screen.toScreen(at.x, at.y)]);
    assert.ok(colour ? shown === colour : shown !== YELLOW, `the screen shows ${shown} where ${over} lies over the mini-app`);
    await chat.shell.session.sendKeys(selector, '\uE00C');
    await waitFor(async () => !(await chat.has(selector)), `${selector} closed`);
    await waitFor(screen.onBox, 'the child webview back on its placeholder');
  }

  it('steps aside for the header\'s overflow menu', async () => {
    await overlayShows(() => chat.shell.session.click(`${chat.windowOf(ROOM)} [data-testid="chat-window-mini-app-more"]`), '[data-testid="chat-window-mini-app-menu"]', { colour: WHITE });
  });

  it('steps aside for a message\'s menu opened beside it', async () => {
    // A right click near the right edge of the agent's last bubble: the menu opens to its right, over the panel.
    const point = await chat.page(`
      const rows = [...document.querySelectorAll(args[0] + ' [data-testid="message-list-bubble"].flex-row-reverse')];
      const bubble = rows.at(-1).querySelector(':scope > div > div.flex.flex-col').getBoundingClientRect();
      return { x: bubble.right - 4, y: bubble.top + bubble.height / 2 };`, [chat.windowOf(ROOM)]);
    await overlayShows(() => {
      const [sx, sy] = screen.toScreen(point.x, point.y);
      xdotool('mousemove', '--sync', sx, sy, 'click', 3);
    }, '[data-testid="message-menu"]', { colour: WHITE });
  });

  it('steps aside for a dialog and its veil', async () => {
    await overlayShows(() => chat.shell.session.click(`${chat.windowOf(ROOM)} [data-testid="service-bar-end"]`), '[data-testid="end-service-dialog"]', { over: HOST });
  });

  it('zooms its own page with the zoom keys, and only its page', async () => {
    const widths = () => app.run('return window.innerWidth;');
    const workspace = () => chat.page('return window.innerWidth;');
    const [own, around] = [(await widths()).value, await workspace()];
    // The keyboard goes where the user clicks: into the mini-app.
    const b = await screen.box();
    const [sx, sy] = screen.toScreen(b.x + b.width / 2, b.y + b.height / 2);
    xdotool('mousemove', '--sync', sx, sy, 'click', 1);
    const zoomed = async (keys, check, what) => {
      xdotool('key', '--clearmodifiers', ...keys);
      await waitFor(async () => check((await widths()).value), what);
    };
    await zoomed(['ctrl+equal', 'ctrl+plus'], (width) => width < own / 1.2, 'the page zoomed in two steps');
    await zoomed(['ctrl+minus', 'ctrl+minus', 'ctrl+minus', 'ctrl+minus'], (width) => width > own * 1.15, 'the page zoomed out below its size');
    await zoomed(['ctrl+0'], (width) => width === own, 'the page back at its size');
    assert.equal(await workspace(), around, 'the workspace keeps its size');
    await waitFor(screen.onBox, 'the child webview still on its placeholder');
  });
});
