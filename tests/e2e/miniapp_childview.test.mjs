// A mini-app of another site in a native child webview: the loopback test host is on the child webview list,
// so the chat window's header app opens laid over its panel tab in a web process of its own. It starts through
// the SDK, sends a text into the room it was opened from (stored once), and its X window stays on the
// placeholder's box (as the shell places it and as the X server shows it) through a panel drag and a window resize, steps aside while the team panel is open, and
// comes back. It cannot leave the web for local files or the program's own pages, and nothing but the shell
// can speak for it. Closed with its tab, it goes with its web process; one that keeps its close is asked first
// and may stay, while a page that never started the SDK (and so cannot answer) closes at once.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { catalogueItem, childHost, childLabel, childWebviewScreen, ROOM, SDK_STARTED, startCatalogueRoom, TENANT, YELLOW } from './lib/child_webview_screen.mjs';
import { control } from './lib/dev_backend.mjs';
import { startLoopbackMiniApp } from './lib/loopback_miniapp.mjs';
import { waitFor } from './lib/shell.mjs';
import { findWindow } from './lib/x11.mjs';
import { processTree } from '../../bench/lib/process_memory.mjs';

const APP = 'loopback-card';
const KEEPER = 'loopback-keeper';  // keeps its close for itself
const QUIET = 'loopback-quiet';  // keeps its close too, but its page never starts the SDK
const LABEL = childLabel(APP);
const hostOf = childHost;
const HOST = hostOf(APP);

const x = (tool, args) => execFileSync(tool, args, { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** The web processes of the program. */
const webProcesses = (pid) => new Set(processTree(pid).filter((row) => row.name.startsWith('WebKitWebProces')).map((row) => row.pid));

describe('a mini-app in a child webview', () => {
  let app;
  let keeper;
  let chat;
  let shell;
  let page;
  let mainWindow;
  let screen;
  let appProcesses;

  const button = (id) => `${chat.windowOf(ROOM)} [data-testid="chat-window-mini-app"][data-app-id="${id}"]`;
  const tabClose = (id) => `${chat.windowOf(ROOM)} [data-testid="right-panel-tab-app:${id}-close"]`;
  const children = async () => (await shell.invoke('plugin:webview|get_all_webviews', {})).value;
  /** Opens the app with the mouse from the header (or its overflow menu); the web processes running while it is
   * open: the main page's, its own, and the one the shell makes ahead for the next child webview. */
  const open = async (id, server) => {
    const painted = server.painted.length;
    if (!(await chat.has(button(id)))) {
      await shell.session.click(`${chat.windowOf(ROOM)} [data-testid="chat-window-mini-app-more"]`);
      await waitFor(() => chat.has(`[data-testid="chat-window-mini-app-item"][data-app-id="${id}"]`), `${id} in the overflow menu`);
      await shell.session.click(`[data-testid="chat-window-mini-app-item"][data-app-id="${id}"]`);
    } else {
      await shell.session.click(button(id));
    }
    await waitFor(() => chat.has(`${hostOf(id)}[data-state="ready"]`), `${id}'s child webview ready`);
    await waitFor(() => server.painted.length > painted, `${id}'s page painted`);
    return webProcesses(shell.pid);
  };
  /** The tab, its placeholder, the child webview (as the shell reports it) and its own web process are gone: one
   * of those running while it was open ends, and the main page's goes on (the tests after use it). */
  const gone = async (id, running) => {
    await waitFor(async () => !(await chat.has(tabClose(id))) && !(await chat.has(hostOf(id))), `${id}'s tab closed`);
    await waitFor(async () => !(await children()).includes(`nubo-child-${id}`), `${id}'s child webview closed`);
    await waitFor(() => [...running].some((pid) => !webProcesses(shell.pid).has(pid)), `${id}'s own web process ended`);
  };

  before(async () => {
    app = await startLoopbackMiniApp(APP);
    keeper = await startLoopbackMiniApp(KEEPER);
    // Through the catalogue query itself, so the flag that keeps the close must be asked for and answered.
    chat = await startCatalogueRoom([
      catalogueItem(APP, app.url, { displayName: 'Loopback card' }),
      catalogueItem(KEEPER, keeper.url, { displayName: 'Keeper', preventDefaultClose: true }),
      catalogueItem(QUIET, `${keeper.url}?quiet`, { displayName: 'Quiet', preventDefaultClose: true }),
    ]);
    ({ shell, page } = chat);
    await waitFor(() => chat.has(button(APP)), 'the mini-app button');
    appProcesses = await open(APP, app);
    mainWindow = findWindow(shell.pid, 'KovaDesktop');
    assert.ok(mainWindow, 'the main window');
    screen = childWebviewScreen({ shell, page, selector: HOST, label: LABEL, colour: YELLOW });
  });
  after(async () => {
    await chat?.stop();
    await app?.stop();
    await keeper?.stop();
  });

  const box = () => screen.box();
  const onBox = () => screen.onBox();
  const hidden = () => screen.hidden();

  it('starts through the SDK and sends a text into its opener room once', async () => {
    const opener = await app.run(`
      ${SDK_STARTED}
      return NuboJS.getOpener();`);
    assert.equal(opener.value?.roomId, ROOM, JSON.stringify(opener));
    const text = `from the child webview ${Date.now()}`;
    const sent = await app.run(`return await NuboJS.sendMessage(${JSON.stringify(text)});`);
    assert.equal(sent.value?.code, 'Nubo.OK', JSON.stringify(sent));
    const stored = async () => (await control(`workspace?tenantId=${TENANT}&roomId=${ROOM}`)).messages.filter((m) => JSON.stringify(m.content).includes(text));
    await waitFor(async () => (await stored()).length === 1, 'the text stored');
    await sleep(500);
    assert.equal((await stored()).length, 1);
  });

  it('lies on its placeholder, through a panel drag and a window resize', async () => {
    await waitFor(onBox, 'the child webview on the placeholder');
    const before = await box();
    const divider = await page(`const r = document.querySelector(args[0]).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
      [`${chat.windowOf(ROOM)} [data-testid="chat-window-panel-divider"]`]);
    const main = findWindow(shell.pid, 'KovaDesktop');
    const [sx, sy] = [Math.round(main.x + divider.x), Math.round(main.y + divider.y)];
    x('xdotool', ['mousemove', '--sync', String(sx), String(sy), 'mousedown', '1']);
    for (let step = 1; step <= 6; step++) x('xdotool', ['mousemove', '--sync', String(sx - step * 25), String(sy)]);
    x('xdotool', ['mouseup', '1']);
    await waitFor(async () => (await box()).width !== before.width, 'the panel dragged wider');
    await waitFor(onBox, 'the child webview on the dragged placeholder');

    const dragged = await box();
    x('xdotool', ['windowsize', '--sync', main.id, String(main.width + 160), String(main.height)]);
    await waitFor(async () => (await box()).x !== dragged.x || (await box()).width !== dragged.width, 'the placeholder moved with the window');
    await waitFor(onBox, 'the child webview on the placeholder after the resize');
  });

  it('steps aside while the team panel is open and comes back', async () => {
    await waitFor(onBox, 'the child webview on the placeholder');
    await shell.session.click('[data-testid="sidebar-team"]');
    await waitFor(() => chat.has('[data-testid="drawer"]'), 'the team panel');
    await waitFor(hidden, 'the child webview hidden');
    await shell.session.click('[data-testid="drawer-close"]');
    await waitFor(async () => !(await chat.has('[data-testid="drawer"]')), 'the team panel closed');
    await waitFor(onBox, 'the child webview back on the placeholder');
  });

  it('stays on the web: local files and the program\'s pages are refused', async () => {
    for (const target of ['file:///etc/hostname', 'kova://localhost/index.html']) {
      await app.run(`setTimeout(() => { location.href = ${JSON.stringify(target)}; }, 0); return true;`);
      await sleep(1500);
      const where = await app.run('return location.href;');
      assert.equal(where.value, app.url, `after asking for ${target}`);
    }
  });

  it('cannot be spoken for: only the shell sends the bridge event, and a child reaches nothing else', async () => {
    const forged = { __kovaNuboBridge: true, type: 'request', callbackId: 'forged', method: 'sendMessage', params: { msg: 'forged text', type: 'text' } };
    // The workspace page itself cannot send a request in the child webview's name.
    const fromPage = await shell.invoke('plugin:event|emit', { event: 'nubo-bridge-request', payload: { label: LABEL, request: forged } });
    assert.match(fromPage.rejected ?? '', /sent by the shell only/);
    const fromPageTo = await shell.invoke('plugin:event|emit_to', { target: 'main', event: 'nubo-bridge-request', payload: { label: LABEL, request: forged } });
    assert.match(fromPageTo.rejected ?? '', /sent by the shell only/);
    // The child can send its requests to the main window only, and answers to no one.
    const answer = { __kovaNuboBridge: true, type: 'response', callbackId: 'x', response: { code: '200' } };
    const refused = await app.run(`
      const out = [];
      for (const [target, event] of [['main', 'nubo-bridge-response'], ['nubo-child-other', 'nubo-bridge-response'], ['widget', 'nubo-bridge-request']]) {
        try { await window.__KOVA_INTERNALS__.invoke('plugin:event|emit_to', { target, event, payload: ${JSON.stringify(answer)} }); out.push('sent'); }
        catch (error) { out.push(String(error)); }
      }
      try { await window.__KOVA_INTERNALS__.invoke('plugin:app|version', {}); out.push('answered'); } catch (error) { out.push(String(error)); }
      return out;`);
    assert.equal(refused.value.length, 4);
    for (const outcome of refused.value) assert.notEqual(outcome, 'sent'), assert.notEqual(outcome, 'answered');
    await sleep(500);
    const stored = (await control(`workspace?tenantId=${TENANT}&roomId=${ROOM}`)).messages.filter((m) => JSON.stringify(m.content).includes('forged text'));
    assert.equal(stored.length, 0);
  });

  it('closes with its tab: the child webview and its web process go with it', async () => {
    assert.ok((await children()).includes(LABEL));
    await shell.session.click(tabClose(APP));
    await gone(APP, appProcesses);
  });

  it('keeping its close, it is asked first: it may stay, and goes once it agrees', async () => {
    const processes = await open(KEEPER, keeper);
    const setUp = await keeper.run(`
      ${SDK_STARTED}
      window.__asked = 0;
      window.__stay = true;
      NuboJS.onCloseWindow = (cancel) => { window.__asked += 1; cancel(window.__stay); };
      return NuboJS._initSuccessed;`);
    assert.equal(setUp.value, true, JSON.stringify(setUp));
    const asked = async () => (await keeper.run('return window.__asked;')).value;

    await shell.session.click(tabClose(KEEPER));
    await waitFor(async () => (await asked()) === 1, 'the page asked');
    // A request the page sends after refusing is answered after anything it sent before: a close would have landed.
    assert.equal((await keeper.run('return (await KovaAPI.request("getNuboConfig")).id;')).value, KEEPER);
    assert.ok(await chat.has(tabClose(KEEPER)), 'the tab stays when the page says stay');
    assert.ok((await children()).includes(`nubo-child-${KEEPER}`), 'and so does its child webview');
    assert.ok([...processes].every((pid) => webProcesses(shell.pid).has(pid)), 'and its web process');

    await keeper.run('window.__stay = false; return true;');
    await shell.session.click(tabClose(KEEPER));
    await waitFor(async () => (await asked()) === 2, 'the page asked again');
    await gone(KEEPER, processes);
  });

  it('keeping its close but never started, it cannot answer and closes at once', async () => {
    const processes = await open(QUIET, keeper);
    await shell.session.click(tabClose(QUIET));
    await gone(QUIET, processes);
  });
});
