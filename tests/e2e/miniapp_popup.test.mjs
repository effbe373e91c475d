// Mini-apps of display type "Popup": the sidebar lists them after its frames, and a click opens one as a
// window of its catalogue size in the middle of the workspace, over the view the user is in. The app runs in
// its hosting mode with its own host, as everywhere else: a page on the child webview list in a child webview
// laid over the pop-up's body (seen on the screen), any other in a frame. Opened from the app list, it
// belongs to no room: the SDK says so and sending into a room is refused. The close button, or the app
// itself, closes it, and its child webview goes with it.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startChatShell } from './lib/chat_shell.mjs';
import { childWebviewScreen } from './lib/child_webview_screen.mjs';
import { control } from './lib/dev_backend.mjs';
import { startLoopbackMiniApp } from './lib/loopback_miniapp.mjs';
import { waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const CHILD = 'loopback-popup';
const FRAMED = 'framed-popup';
const LABEL = `nubo-child-${CHILD}`;
const YELLOW = 'FDE68A';  // the loopback page's background

const popupOf = (id) => `[data-testid="nubo-popup"][data-app-id="${id}"]`;
const sidebarEntry = (id) => `[data-testid="sidebar-mini-app"][data-app-id="${id}"]`;

const popupItem = (id, url, popupSize) => ({
  id, tenantId: TENANT, name: id, displayName: id, description: '', endPointUrl: url, supportDevice: 'Desktop', displayType: 'Popup',
  displayLocation: null, roomType: [], serviceNumberIds: [], extraId: '', extraKey: '', pictureId: '', pictureUrl: '', popupSize,
  createTime: 1, updateTime: 1,
});

describe('a pop-up mini-app', () => {
  let child;
  let chat;

  before(async () => {
    child = await startLoopbackMiniApp(CHILD);
    // The SDK playground the development backend serves, of another origin than the workspace.
    const data = [popupItem(CHILD, child.url, { width: 420, height: 520 }), popupItem(FRAMED, '/nubo/playground.html?panel=popup', '360x400')];
    chat = await startChatShell({ keyring: true, prepare: () => control('answer', { operationName: 'NuboListOne', answer: { success: true, msg: '', data } }) });
  });
  after(async () => {
    await chat?.stop();
    await child?.stop();
  });

  /** The pop-up's box and the page's size, in page pixels. */
  const placed = (id) => chat.page(`
    const r = document.querySelector(args[0]).getBoundingClientRect();
    return { width: r.width, height: r.height, dx: r.left + r.width / 2 - innerWidth / 2, dy: r.top + r.height / 2 - innerHeight / 2 };`, [popupOf(id)]);
  const started = (app) => app.run('for (let i = 0; i < 100 && !NuboJS._initSuccessed; i++) await new Promise((r) => setTimeout(r, 100)); return NuboJS.getOpener();');
  const children = async () => (await chat.shell.invoke('plugin:webview|get_all_webviews', {})).value;

  it('opens from the sidebar in a child webview over its body, of its size, and closes with its button', async () => {
    await waitFor(() => chat.has(sidebarEntry(CHILD)), 'the pop-up app in the sidebar');
    await chat.shell.session.click(sidebarEntry(CHILD));
    await waitFor(() => chat.has(`${popupOf(CHILD)} [data-testid="nubo-child-webview-host"][data-state="ready"]`), 'the pop-up with its child webview');
    const box = await placed(CHILD);
    assert.deepEqual([box.width, box.height], [420, 520]);
    assert.ok(Math.abs(box.dx) <= 1 && Math.abs(box.dy) <= 1, `centred: ${JSON.stringify(box)}`);
    // The view the user was in stays under it.
    assert.equal(await chat.has('[data-testid="nubo-view"]'), false);
    const screen = childWebviewScreen({ shell: chat.shell, page: chat.page, selector: `${popupOf(CHILD)} [data-testid="nubo-child-webview-host"]`, label: LABEL, colour: YELLOW });
    await waitFor(screen.onBox, 'the mini-app on the pop-up\'s body');

    const opener = await started(child);
    assert.equal(opener.value?.openerScene, 'AppList', JSON.stringify(opener));
    const sent = await child.run(`return await NuboJS.sendMessage('from a pop-up');`);
    assert.equal(sent.value?.code, 'Nubo.DomainContextMismatch', JSON.stringify(sent));

    await chat.shell.session.click(`${popupOf(CHILD)} [data-testid="nubo-popup-close"]`);
    await waitFor(async () => !(await chat.has(popupOf(CHILD))), 'the pop-up closed');
    await waitFor(async () => !(await children()).includes(LABEL), 'its child webview closed');
  });

  it('runs a page of another origin in a frame, and closes when the app closes itself', async () => {
    await chat.shell.session.click(sidebarEntry(FRAMED));
    const frame = `${popupOf(FRAMED)} [data-testid="nubo-frame"]`;
    await waitFor(() => chat.has(frame), 'the pop-up with its frame');
    const box = await placed(FRAMED);
    assert.deepEqual([box.width, box.height], [360, 400]);
    const text = (id) => chat.shell.session.execute('return document.getElementById(arguments[0])?.textContent ?? null;', [id]);
    await chat.shell.session.inFrame(frame, async () => {
      await waitFor(async () => (await text('pill')) === 'Nubo 就緒', 'the playground ready');
      assert.equal(await text('meta'), '來源: 應用列表 · mainFrame');
      // The playground's own close button asks the agent, then closes it through the SDK.
      await chat.shell.session.click('#close');
      await chat.shell.session.click('#ask-close');
    });
    await waitFor(async () => !(await chat.has(popupOf(FRAMED))), 'the pop-up closed by its app');
  });
});
