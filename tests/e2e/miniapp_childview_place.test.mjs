// Where a mini-app of the catalogue ends up on the screen. One whose address is a "javascript:" url is
// refused in its tab with the refusal text, and its script runs nowhere. One on the child webview list lies in
// a native child webview over its placeholder, read from the X server's own geometry and pixels: it follows the
// window when the window moves; it leaves the screen when the user goes to another view and comes back with the
// chat window, its tab and its page as they were; a text it picks lands in the room's input. Put aside behind
// another tab, it goes with its web process when its tab is closed from the strip.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { catalogueItem, childHost, childLabel, childWebviewScreen, ROOM, screenColours, SDK_STARTED, startCatalogueRoom, YELLOW } from './lib/child_webview_screen.mjs';
import { BACKEND, control } from './lib/dev_backend.mjs';
import { startLoopbackMiniApp } from './lib/loopback_miniapp.mjs';
import { waitFor } from './lib/shell.mjs';
import { findWindow } from './lib/x11.mjs';
import { processTree } from '../../bench/lib/process_memory.mjs';

const APP = 'loopback-place';
const SCRIPTED = 'scripted-url';
const LABEL = childLabel(APP);
const HOST = childHost(APP);
// What the refused address would do if anything ran it: a request the backend records, and a mark on the page.
const RAN_PATH = '/nubo-script-ran';
const SCRIPT_URL = `javascript:fetch('${BACKEND}${RAN_PATH}');top.__scriptRan=1;void 0`;

/** The web processes of the program. */
const webProcesses = (pid) => processTree(pid).filter((row) => row.name.startsWith('WebKitWebProces')).map((row) => row.pid);

describe('a catalogue mini-app on the screen', () => {
  let app;
  let chat;
  let screen;

  before(async () => {
    app = await startLoopbackMiniApp(APP);
    chat = await startCatalogueRoom([catalogueItem(APP, app.url, { displayName: 'Loopback' }), catalogueItem(SCRIPTED, SCRIPT_URL, { displayName: 'Scripted' })]);
    screen = childWebviewScreen({ shell: chat.shell, page: chat.page, selector: HOST, label: LABEL, colour: YELLOW });
  });
  after(async () => {
    await chat?.stop();
    await app?.stop();
  });

  const inWindow = (selector) => chat.inWindow(selector);
  const shownVisible = async () => (await chat.children()).includes(LABEL) && (await chat.shell.invoke('plugin:webview|webview_position', { label: LABEL })).value?.visible;

  it('refuses a "javascript:" address with its text, and runs nothing', async () => {
    const since = (await control('requests')).at(-1)?.seq ?? 0;
    await chat.openFromHeader(SCRIPTED);
    const refused = inWindow('[data-testid="nubo-frame-refused"]');
    await waitFor(() => chat.has(refused), 'the refusal');
    assert.equal(await chat.textOf(refused), '此小程式的網址無法開啟');
    assert.equal(await chat.has(inWindow('[data-testid="nubo-frame"]')), false, 'no frame');
    assert.ok(!(await chat.children()).includes(childLabel(SCRIPTED)), 'no child webview');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await chat.page('return window.__scriptRan ?? null;'), null);
    assert.deepEqual((await control(`requests?since=${since}`)).filter((e) => e.path === RAN_PATH), []);
    await chat.shell.session.click(inWindow(`[data-testid="right-panel-tab-app:${SCRIPTED}-close"]`));
  });

  it('follows the window when it moves, by the X server\'s geometry', async () => {
    await chat.openFromHeader(APP);
    await waitFor(() => chat.has(`${HOST}[data-state="ready"]`), 'the child webview ready');
    await waitFor(screen.onBox, 'the child webview on its placeholder');
    const main = findWindow(chat.shell.pid, 'KovaDesktop');
    const box = await screen.box();
    execFileSync('xdotool', ['windowmove', '--sync', main.id, String(main.x + 200), String(main.y + 120)], { stdio: 'ignore' });
    await waitFor(() => {
      const moved = findWindow(chat.shell.pid, 'KovaDesktop');
      return moved.x !== main.x || moved.y !== main.y;
    }, 'the window moved');
    await waitFor(screen.onBox, 'the child webview on its placeholder where the window now is');
    // Nothing of it is left where its top left corner was before the move.
    assert.notEqual(screenColours([[main.x + Math.round(box.x) + 4, main.y + Math.round(box.y) + 4]])[0], YELLOW);
  });

  it('leaves the screen for another view, and comes back with its tab and its page as they were', async () => {
    await waitFor(screen.onBox, 'the child webview on its placeholder');
    const before = await screen.box();
    const main = findWindow(chat.shell.pid, 'KovaDesktop');
    const inside = [[main.x + Math.round(before.x) + 6, main.y + Math.round(before.y) + 6], [main.x + Math.round(before.x + before.width) - 6, main.y + Math.round(before.y + before.height) - 6]];
    // Something of the page's own that only this very page holds.
    assert.deepEqual(await app.run(`${SDK_STARTED} window.__typed = 'kept'; return window.__typed;`), { value: 'kept' });
    const painted = app.painted.length;
    const processes = webProcesses(chat.shell.pid);

    await chat.shell.session.click('[data-testid="sidebar-nav-customers"]');
    await waitFor(async () => !(await chat.has(HOST)), 'the customers view');
    await waitFor(async () => !(await shownVisible()) && screenColours(inside).every((c) => c !== YELLOW), 'the child webview off the screen');

    await chat.shell.session.click('[data-testid="sidebar-nav-messages"]');
    await waitFor(() => chat.has(inWindow(`[data-testid="right-panel"][data-active-tab="app:${APP}"]`)), 'the window back on its mini-app tab');
    assert.ok(await chat.has(inWindow(`[data-testid="right-panel-tab-app:${SCRIPTED}"]`)) === false, 'the tab closed before stays closed');
    await waitFor(() => chat.has(`${HOST}[data-state="ready"]`), 'the child webview ready');
    await waitFor(screen.onBox, 'the child webview back on its placeholder');
    assert.deepEqual(await app.run('return window.__typed ?? null;'), { value: 'kept' }, 'the same page, not loaded again');
    assert.equal(app.painted.length, painted, 'no new page painted');
    // The shell may meanwhile make a child webview ahead for the next mini-app: a web process may start, none ends.
    assert.ok(processes.every((pid) => webProcesses(chat.shell.pid).includes(pid)), 'no web process ended');
  });

  it('puts a text it picks into the room\'s input, and the agent sends it', async () => {
    const input = inWindow('[data-testid="composer-input"]');
    const picked = await app.run(`${SDK_STARTED} return await NuboJS.selectMessage('您好，這是您要的報價單');`);
    assert.deepEqual(picked.value, { code: 'Nubo.OK', data: true }, JSON.stringify(picked));
    await waitFor(async () => (await chat.page('return document.querySelector(args[0]).value;', [input])) === '您好，這是您要的報價單', 'the picked text in the input');
    const blank = await app.run('return await NuboJS.selectMessage("   ");');
    assert.equal(blank.value?.code, 'Nubo.InvalidParams', JSON.stringify(blank));
    await chat.shell.session.sendKeys(input, '\uE007');
    await waitFor(async () => (await chat.page(`return (s().messages[args[0]] ?? []).some((m) => m.text === args[1] && m.status === 'sent');`, [ROOM, '您好，這是您要的報價單'])), 'the picked text sent');
    assert.equal(await chat.page('return document.querySelector(args[0]).value;', [input]), '');
  });

  it('put aside behind another tab, goes with its web process when its tab is closed from the strip', async () => {
    await waitFor(screen.onBox, 'the child webview on its placeholder');
    const before = webProcesses(chat.shell.pid);
    await chat.chooseTab(ROOM, 'customer');
    await waitFor(async () => !(await shownVisible()), 'the child webview put aside');
    assert.ok((await chat.children()).includes(LABEL), 'kept while its tab stays open');
    await chat.shell.session.click(inWindow(`[data-testid="right-panel-tab-app:${APP}-close"]`));
    await waitFor(async () => !(await chat.has(inWindow(`[data-testid="right-panel-tab-app:${APP}"]`))), 'the tab closed');
    await waitFor(async () => !(await chat.children()).includes(LABEL), 'the child webview closed');
    await waitFor(() => before.some((pid) => !webProcesses(chat.shell.pid).includes(pid)), 'its web process ended');
  });
});
