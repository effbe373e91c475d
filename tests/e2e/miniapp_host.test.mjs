// Mini-apps of the team's catalogue in the real shell, driven through the SDK playground the development
// backend serves on its own origin: the sidebar's mini-app opens the mini-app view; in a chat window the
// playground is refused when it names another room, reports its unread count on its tab, ignores an answer
// forged by a sibling frame, and, keeping the close for itself, is asked before its tab goes, and before the
// embed panel showing it is toggled closed (a page there that never started cannot be asked and closes at once).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startChatShell } from './lib/chat_shell.mjs';
import { BACKEND, control } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';

const ROOM = 'room-svc-1';
const OTHER_ROOM = 'room-svc-2';
const PLAYGROUND = 'nubo-sdk-playground';
const WORKBENCH = 'nubo-workbench';
const EMBED_KEEPER = 'nubo-embed-keeper';
const EMBED_QUIET = 'nubo-embed-quiet';

const app = (id, displayType, displayLocation, path, extra = {}) => ({
  id, name: id, displayName: id === PLAYGROUND ? 'SDK 示範' : '工作台', endPointUrl: `${BACKEND}${path}`, supportDevice: 'Desktop', displayType, displayLocation,
  roomType: displayType === 'room' ? ['Services'] : [], serviceNumberIds: [], ...extra,
});
// The catalogue, answered through the catalogue query itself: the keep-the-close flag must be asked for.
const CATALOGUE = [
  app(PLAYGROUND, 'room', 'ChatRoomHeader', '/nubo/playground.html', { preventDefaultClose: true }),
  app(WORKBENCH, 'frame', null, '/nubo/playground.html?panel=workbench'),
  app(EMBED_KEEPER, 'room', 'ObjectTitle', '/nubo/playground.html?panel=embed', { displayName: 'SDK 嵌入', preventDefaultClose: true }),
  // Keeps its close too, but what it shows never starts the SDK.
  app(EMBED_QUIET, 'room', 'ObjectTitle', '/nubo/never-started.html', { displayName: '未啟動', preventDefaultClose: true }),
];

describe('mini-apps of the catalogue', () => {
  let chat;
  let shell;
  let page;
  let has;
  let windowOf;
  let openWindow;

  before(async () => {
    chat = await startChatShell({
      prepare: () => control('answer', { operationName: 'NuboListOne', answer: { success: true, msg: '', code: '0', data: CATALOGUE } }),
    });
    ({ shell, page, has, windowOf, openWindow } = chat);
  });
  after(() => chat?.stop());

  const inFrame = (selector, work) => shell.session.inFrame(selector, work);
  const frameText = (id) => shell.session.execute('return document.getElementById(arguments[0])?.textContent ?? null;', [id]);
  const frameClass = (id) => shell.session.execute('return document.getElementById(arguments[0])?.className ?? null;', [id]);
  const ready = () => waitFor(async () => (await frameText('pill')) === 'Nubo 就緒', 'the playground ready');
  const sends = async (since) => (await control(`requests?since=${since}`)).filter((e) => e.kind === 'graphql' && e.operationName === 'SendMessage');

  it('the sidebar\'s mini-app opens the mini-app view, opened from the app list', async () => {
    const item = `[data-testid="sidebar-mini-app"][data-app-id="${WORKBENCH}"]`;
    await waitFor(() => has(item), 'the sidebar\'s mini-app');
    await shell.session.click(item);
    const view = `[data-testid="nubo-view"][data-app-id="${WORKBENCH}"]`;
    await waitFor(() => has(view), 'the mini-app view');
    assert.equal(await page('return location.hash;'), `#/nubo?nuboId=${WORKBENCH}`);
    assert.equal(await page('return document.querySelector(args[0]).getAttribute("aria-current");', [item]), 'page');
    await inFrame(`${view} [data-testid="nubo-frame"]`, async () => {
      await ready();
      assert.equal(await frameText('meta'), '來源: 應用列表 · mainFrame');
      // Opened from the app list, it belongs to no room: a send is refused.
      const answer = await shell.session.execute('return await NuboJS.sendMessage("hi", "Text");');
      assert.deepEqual(answer, { code: 'Nubo.DomainContextMismatch', msg: 'sendMessage requires chat room context' });
    });
    await shell.session.click('[data-testid="sidebar-nav-messages"]');
    await waitFor(async () => !(await has(view)), 'the messages view again');
  });

  it('in a chat window: another room is refused, unread shows on the tab, a forged answer is ignored, the close is asked first', async () => {
    await openWindow(ROOM);
    const button = `${windowOf(ROOM)} [data-testid="chat-window-mini-app"][data-app-id="${PLAYGROUND}"]`;
    await waitFor(() => has(button), 'the playground\'s button');
    await shell.session.click(button);
    const frame = `${windowOf(ROOM)} [data-testid="nubo-frame"]`;
    await waitFor(() => has(frame), 'the playground\'s frame');
    const tab = `${windowOf(ROOM)} [data-testid="right-panel-tab-app:${PLAYGROUND}"]`;

    const since = (await control('requests')).at(-1)?.seq ?? 0;
    await inFrame(frame, async () => {
      await ready();
      await shell.session.execute('document.getElementById("room").value = arguments[0];', [OTHER_ROOM]);
      await shell.session.click('#send-other');
      await waitFor(async () => (await frameText('result'))?.includes('"code": "Nubo.DomainContextMismatch"'), 'the refusal of the other room');
      await shell.session.click('#unread');
      await shell.session.click('#unread');
    });
    await waitFor(async () => (await page('return document.querySelector(args[0])?.textContent;', [`${tab} [data-testid="right-panel-tab-unread"]`])) === '2', 'the tab\'s unread count');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.deepEqual(await sends(since), [], 'nothing was sent anywhere');

    // A frame beside the mini-app answers the mini-app's pending request first: the answer is not taken.
    await control('fault', { match: { operationName: 'RoomItem' }, delayMs: 2500, times: 1 });
    await inFrame(frame, () => shell.session.execute(`
      window.__answer = null;
      KovaAPI.request('openRoom', { roomId: 'room-slow' }, 'cb-forge').then((answer) => { window.__answer = answer; });
    `));
    await page(`
      const sibling = document.createElement('iframe');
      sibling.srcdoc = '<p>sibling</p>';
      sibling.dataset.testid = 'forger';
      document.body.append(sibling);
      await new Promise((resolve) => sibling.addEventListener('load', resolve, { once: true }));
    `);
    await inFrame('[data-testid="forger"]', () => shell.session.execute(
      'parent.document.querySelector(arguments[0]).contentWindow.postMessage({ __kovaNuboBridge: true, type: "response", callbackId: "cb-forge", response: { code: "Nubo.OK", data: "forged" } }, "*");',
      [frame],
    ));
    await page('document.querySelector(\'[data-testid="forger"]\').remove();');
    const answer = () => inFrame(frame, () => shell.session.execute('return window.__answer;'));
    assert.equal(await answer(), null, 'the forged answer was not taken');
    await waitFor(async () => (await answer()) !== null, 'the host\'s answer');
    assert.deepEqual(await answer(), { code: 'Nubo.NotExistUser', data: false });

    // The app keeps the close for itself: it is asked, and the tab stays until it agrees.
    const close = `${windowOf(ROOM)} [data-testid="right-panel-tab-app:${PLAYGROUND}-close"]`;
    await shell.session.click(close);
    await inFrame(frame, async () => {
      await waitFor(async () => (await frameClass('ask')) === 'shown', 'the app asking');
      await shell.session.click('#ask-stay');
    });
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.ok(await has(tab), 'the tab stays when the app says stay');
    await shell.session.click(close);
    await inFrame(frame, async () => {
      await waitFor(async () => (await frameClass('ask')) === 'shown', 'the app asking again');
      await shell.session.click('#ask-close');
    });
    await waitFor(async () => !(await has(tab)), 'the tab gone once the app agreed');
    assert.equal(await has(frame), false, 'and its frame with it');
  });

  it('the embed panel of an app that keeps its close asks it before toggling closed; one that never started closes at once', async () => {
    await openWindow(ROOM);
    const toggle = `${windowOf(ROOM)} [data-testid="chat-window-embed-toggle"]`;
    const panel = `${windowOf(ROOM)} [data-testid="chat-window-embed-panel"]`;
    const frame = `${panel} [data-testid="nubo-frame"]`;
    await waitFor(() => has(toggle), 'the embed toggle');
    await shell.session.click(toggle);
    await waitFor(() => has(`${panel} [data-testid="nubo-frame-host"][data-app-id="${EMBED_KEEPER}"]`), 'the first embedded app shown');
    await inFrame(frame, ready);

    await shell.session.click(toggle);
    await inFrame(frame, async () => {
      await waitFor(async () => (await frameClass('ask')) === 'shown', 'the app asking');
      await shell.session.click('#ask-stay');
      await waitFor(async () => (await frameClass('ask')) === '', 'the answer given');
    });
    assert.ok(await has(panel), 'the panel stays when the app says stay');
    // Asked again, the page is still there to answer: it was not closed behind the first answer.
    await shell.session.click(toggle);
    await inFrame(frame, async () => {
      await waitFor(async () => (await frameClass('ask')) === 'shown', 'the app asking again');
      await shell.session.click('#ask-close');
    });
    await waitFor(async () => !(await has(panel)), 'the panel closed once the app agreed');

    await shell.session.click(toggle);
    await waitFor(() => has(panel), 'the panel open again');
    await shell.session.click(`${panel} [data-testid="chat-window-embed-tab"][data-app-id="${EMBED_QUIET}"]`);
    await waitFor(() => has(`${panel} [data-testid="nubo-frame-host"][data-app-id="${EMBED_QUIET}"]`), 'the app that never starts shown');
    await shell.session.click(toggle);
    await waitFor(async () => !(await has(panel)), 'the panel closed at once');
  });
});
