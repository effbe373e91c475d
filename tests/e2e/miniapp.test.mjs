// The demo team's mini-apps in the real shell, as the development backend's catalogue offers them, opened
// with the mouse in a service room's window. The header's customer card is the desktop's own packed page:
// its frame, of the workspace's origin, gets the host's API itself as its `KovaAPI` and the session token;
// it shows the room's customer and sends its greeting into that room (stored once). The embed panel and the
// message menu's app are pages the backend serves on its own origin: they talk through the message bridge
// and never get the token. The message menu's app is given the
// message it was opened from. Requests from any other window, or from a bridged frame once it shows a page
// of another origin, get no answer.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startChatShell } from './lib/chat_shell.mjs';
import { BACKEND, control } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';
import { findWindow } from './lib/x11.mjs';

const TENANT = 'tenant-demo-1';
const ROOM = 'room-svc-1';
const CARD = 'nubo-customer-card';
const EMBED = 'nubo-embed-card';
const MESSAGE_APP = 'nubo-message-tools';
const GREETING = '👋 欢迎体验 Nubo 集成！';

describe('the demo catalogue\'s mini-apps in a chat window', () => {
  let chat;
  let shell;
  let page;
  let has;
  let windowOf;
  let roomName;

  before(async () => {
    chat = await startChatShell({ keyring: true });
    ({ shell, page, has, windowOf } = chat);
    await chat.openWindow(ROOM);
    roomName = await page('return s().rooms.find((r) => r.id === args[0]).name;', [ROOM]);
  });
  after(() => chat?.stop());

  const inWindow = (selector) => `${windowOf(ROOM)} ${selector}`;
  const frameOf = (id) => inWindow(`[data-testid="nubo-frame-host"][data-app-id="${id}"] [data-testid="nubo-frame"]`);
  const inFrame = (selector, work) => shell.session.inFrame(selector, work);
  const frameText = (id) => shell.session.execute('return document.getElementById(arguments[0])?.textContent ?? null;', [id]);
  const cardReady = () => waitFor(async () => (await frameText('pill')) === 'Nubo 就绪', 'the card ready');

  /** Opens a header app with the mouse, from the header or its overflow menu. */
  const openFromHeader = async (id) => {
    const button = inWindow(`[data-testid="chat-window-mini-app"][data-app-id="${id}"]`);
    await waitFor(async () => (await has(button)) || has(inWindow('[data-testid="chat-window-mini-app-more"]')), 'the header\'s mini-apps');
    if (await has(button)) return shell.session.click(button);
    await shell.session.click(inWindow('[data-testid="chat-window-mini-app-more"]'));
    const item = `[data-testid="chat-window-mini-app-item"][data-app-id="${id}"]`;
    await waitFor(() => has(item), `${id} in the overflow menu`);
    await shell.session.click(item);
  };

  it('the header\'s customer card, a page of the workspace\'s own, gets the host\'s API and the token, shows the customer and greets into the room once', async () => {
    await openFromHeader(CARD);
    await waitFor(() => has(inWindow(`[data-testid="nubo-frame-host"][data-app-id="${CARD}"][data-attached="true"]`)), 'the card attached');
    const since = (await control('requests')).at(-1)?.seq ?? 0;
    await inFrame(frameOf(CARD), async () => {
      await cardReady();
      assert.equal(await frameText('name'), roomName);
      assert.equal(await frameText('meta'), `房间: ${ROOM} · 来源: roomToolbar`);
      assert.equal(await frameText('token'), '********');
      // Its `KovaAPI` is the host's own API object (the bridge script's has no `getClientType`), and it answers.
      const direct = await shell.session.execute(`
        const profile = KovaAPI.getProfile();
        return { client: KovaAPI.getClientType(), token: typeof profile.authToken, status: await KovaAPI.getRoomStatus(arguments[0]) };`, [ROOM]);
      assert.equal(direct.client, 'kova');
      assert.equal(direct.token, 'string');
      assert.equal(direct.status.code, 'Nubo.OK', JSON.stringify(direct.status));
      await shell.session.click('#greet');
    });
    const sends = async () => (await control(`requests?since=${since}`)).filter((e) => e.kind === 'graphql' && e.operationName === 'SendMessage');
    const stored = async () => (await control(`workspace?tenantId=${TENANT}&roomId=${ROOM}`)).messages.filter((m) => JSON.stringify(m.content).includes(GREETING));
    await waitFor(async () => (await stored()).length === 1, 'the greeting stored');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal((await sends()).length, 1);
    assert.equal((await sends())[0].variables.request.roomId, ROOM);
    assert.equal((await stored()).length, 1);
  });

  it('the embed panel opens its app, of the backend\'s origin: the room\'s customer, and no token', async () => {
    await shell.session.click(inWindow('[data-testid="chat-window-embed-toggle"]'));
    const panel = inWindow('[data-testid="chat-window-embed-panel"]');
    await waitFor(() => has(panel), 'the embed panel');
    const frame = `${panel} [data-testid="nubo-frame-host"][data-app-id="${EMBED}"] [data-testid="nubo-frame"]`;
    await waitFor(() => has(frame), 'the embedded app');
    await inFrame(frame, async () => {
      await cardReady();
      assert.equal(await frameText('name'), roomName);
      assert.equal(await frameText('meta'), `房间: ${ROOM} · 来源: roomToolbar`);
      assert.equal(await frameText('token'), '无');
      // The bridge script's object, answered through the message bridge; the profile it got carries no token.
      const seen = await shell.session.execute('return { origin: location.origin, token: NuboJS.getAuthToken(), raw: document.getElementById("raw").textContent, direct: typeof KovaAPI.getClientType };');
      assert.deepEqual({ origin: seen.origin, token: seen.token, direct: seen.direct }, { origin: BACKEND, token: null, direct: 'undefined' });
      assert.ok(!seen.raw.includes('authToken'), seen.raw);
    });
  });

  it('the message menu\'s app opens with the message it was opened from', async () => {
    const text = `for the message tools ${Date.now()}`;
    await shell.session.sendKeys(inWindow('[data-testid="composer-input"]'), `${text}\uE007`);
    const storedId = async () => (await control(`workspace?tenantId=${TENANT}&roomId=${ROOM}`)).messages.find((m) => JSON.stringify(m.content).includes(text))?.id;
    await waitFor(storedId, 'the text stored');
    const messageId = await storedId();
    const bubble = inWindow(`[data-testid="message-list-bubble"][data-message-id="${messageId}"]`);
    await waitFor(() => has(bubble), 'the sent text in the list');
    // A right click on the text, with the real pointer.
    const point = await page(`
      const host = document.querySelector(args[0]);
      const walker = document.createTreeWalker(host, NodeFilter.SHOW_TEXT);
      let node = walker.nextNode();
      while (node && !node.textContent.includes(args[1])) node = walker.nextNode();
      const r = node.parentElement.getBoundingClientRect();
      return { x: r.left + 6, y: r.top + r.height / 2 };`, [bubble, text]);
    const main = findWindow(shell.pid, 'KovaDesktop');
    execFileSync('xdotool', ['mousemove', '--sync', String(Math.round(main.x + point.x)), String(Math.round(main.y + point.y)), 'click', '3'], { stdio: 'ignore' });
    const entry = `[data-testid="message-menu"] [data-testid="message-menu-nubo-${MESSAGE_APP}"]`;
    await waitFor(() => has(entry), 'the app in the message menu');
    await shell.session.click(entry);
    await waitFor(() => has(inWindow(`[data-testid="right-panel"][data-active-tab="app:${MESSAGE_APP}"]`)), 'the app\'s tab');
    await inFrame(frameOf(MESSAGE_APP), async () => {
      await waitFor(async () => (await frameText('pill')) === 'Nubo 就緒', 'the app ready');
      assert.equal(await frameText('message'), `訊息: ${text}`);
      const opener = await shell.session.execute('return NuboJS.getOpener();');
      assert.deepEqual({ source: opener.openerSource, msg: opener.msg, roomId: opener.roomId, msgId: opener.msgId }, { source: 'message', msg: text, roomId: ROOM, msgId: messageId });
    });
  });

  it('answers no request from another window or another origin', async () => {
    // A frame of the page's own origin beside the mini-apps, and the page itself, ask the host: no answer.
    const asked = await page(`
      const sibling = document.createElement('iframe');
      sibling.srcdoc = '<p>sibling</p>';
      document.body.append(sibling);
      await new Promise((resolve) => sibling.addEventListener('load', resolve, { once: true }));
      const answers = [];
      window.addEventListener('message', (event) => { if (event.data && event.data.type === 'response') answers.push(event.data.callbackId); });
      const timeout = new Promise((resolve) => setTimeout(() => resolve('no answer'), 1500));
      const fromSibling = sibling.contentWindow.KovaAPI.request('getProfile', {}, 'from-sibling');
      window.postMessage({ __kovaNuboBridge: true, type: 'request', callbackId: 'from-page', method: 'getProfile' }, '*');
      const siblingAnswer = await Promise.race([fromSibling, timeout]);
      sibling.remove();
      return { sibling: siblingAnswer, page: answers };
    `);
    assert.deepEqual(asked, { sibling: 'no answer', page: [] });

    // The embedded app's frame, once it shows a page of another origin (here the workspace's own), is not answered.
    const fromOtherOrigin = await page(`
      const frame = document.querySelector(args[0]);
      frame.srcdoc = '<p>another page</p>';
      await new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
      const timeout = new Promise((resolve) => setTimeout(() => resolve('no answer'), 1500));
      return { origin: frame.contentWindow.location.origin, answer: await Promise.race([frame.contentWindow.KovaAPI.request('getProfile', {}, 'other-origin'), timeout]) };
    `, [`${inWindow('[data-testid="chat-window-embed-panel"]')} [data-testid="nubo-frame"]`]);
    assert.notEqual(fromOtherOrigin.origin, BACKEND);
    assert.equal(fromOtherOrigin.answer, 'no answer');
  });
});
