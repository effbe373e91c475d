// Where a mini-app of the catalogue ends up on the screen. One whose address is a "javascript:" url is
// refused in its tab with the refusal text, and its script runs nowhere. One on the child webview list lies in
// a native child webview over its placeholder, read from the X server's own geometry and pixels: it follows the
// window when the window moves, and leaves the screen when the user goes to another view.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startChatShell } from './lib/chat_shell.mjs';
import { childWebviewScreen, screenColours } from './lib/child_webview_screen.mjs';
import { BACKEND, control } from './lib/dev_backend.mjs';
import { startLoopbackMiniApp } from './lib/loopback_miniapp.mjs';
import { waitFor } from './lib/shell.mjs';
import { findWindow } from './lib/x11.mjs';

const TENANT = 'tenant-demo-1';
const ROOM = 'room-svc-1';
const APP = 'loopback-place';
const SCRIPTED = 'scripted-url';
const LABEL = `nubo-child-${APP}`;
const HOST = `[data-testid="nubo-child-webview-host"][data-app-id="${APP}"]`;
const YELLOW = 'FDE68A';  // the loopback page's background
// What the refused address would do if anything ran it: a request the backend records, and a mark on the page.
const RAN_PATH = '/nubo-script-ran';
const SCRIPT_URL = `javascript:fetch('${BACKEND}${RAN_PATH}');top.__scriptRan=1;void 0`;

const item = (id, displayName, url) => ({
  id, tenantId: TENANT, name: id, displayName, description: '', endPointUrl: url, supportDevice: 'Desktop', displayType: 'room',
  displayLocation: 'Toolbar', roomType: ['Services'], serviceNumberIds: [], extraId: '', extraKey: '', pictureId: '', pictureUrl: '', popupSize: null,
  createTime: 1, updateTime: 1,
});

describe('a catalogue mini-app on the screen', () => {
  let app;
  let chat;
  let screen;

  before(async () => {
    app = await startLoopbackMiniApp(APP);
    const data = [item(APP, 'Loopback', app.url), item(SCRIPTED, 'Scripted', SCRIPT_URL)];
    chat = await startChatShell({ keyring: true, prepare: () => control('answer', { operationName: 'NuboListOne', answer: { success: true, msg: '', data } }) });
    await chat.openWindow(ROOM);
    screen = childWebviewScreen({ shell: chat.shell, page: chat.page, selector: HOST, label: LABEL, colour: YELLOW });
  });
  after(async () => {
    await chat?.stop();
    await app?.stop();
  });

  const inWindow = (selector) => `${chat.windowOf(ROOM)} ${selector}`;
  const openFromHeader = async (id) => {
    const button = inWindow(`[data-testid="chat-window-mini-app"][data-app-id="${id}"]`);
    await waitFor(() => chat.has(button), `${id}'s button`);
    await chat.shell.session.click(button);
    await waitFor(() => chat.has(inWindow(`[data-testid="right-panel"][data-active-tab="app:${id}"]`)), `${id}'s tab`);
  };
  const children = async () => (await chat.shell.invoke('plugin:webview|get_all_webviews', {})).value;

  it('refuses a "javascript:" address with its text, and runs nothing', async () => {
    const since = (await control('requests')).at(-1)?.seq ?? 0;
    await openFromHeader(SCRIPTED);
    const refused = inWindow('[data-testid="nubo-frame-refused"]');
    await waitFor(() => chat.has(refused), 'the refusal');
    assert.equal(await chat.textOf(refused), '此小程式的網址無法開啟');
    assert.equal(await chat.has(inWindow('[data-testid="nubo-frame"]')), false, 'no frame');
    assert.ok(!(await children()).includes(`nubo-child-${SCRIPTED}`), 'no child webview');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await chat.page('return window.__scriptRan ?? null;'), null);
    assert.deepEqual((await control(`requests?since=${since}`)).filter((e) => e.path === RAN_PATH), []);
    await chat.shell.session.click(inWindow(`[data-testid="right-panel-tab-app:${SCRIPTED}-close"]`));
  });

  it('follows the window when it moves, by the X server\'s geometry', async () => {
    await openFromHeader(APP);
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

  it('leaves the screen when the user goes to another view', async () => {
    await waitFor(screen.onBox, 'the child webview on its placeholder');
    const before = await screen.box();
    const main = findWindow(chat.shell.pid, 'KovaDesktop');
    const inside = [[main.x + Math.round(before.x) + 6, main.y + Math.round(before.y) + 6], [main.x + Math.round(before.x + before.width) - 6, main.y + Math.round(before.y + before.height) - 6]];
    await chat.shell.session.click('[data-testid="sidebar-nav-customers"]');
    await waitFor(async () => !(await chat.has(HOST)), 'the customers view');
    await waitFor(async () => {
      const shown = (await children()).includes(LABEL) ? (await chat.shell.invoke('plugin:webview|webview_position', { label: LABEL })).value?.visible : false;
      return !shown && screenColours(inside).every((c) => c !== YELLOW);
    }, 'the child webview off the screen');
  });
});
