// A mini-app in the real shell against the development backend: the demonstration customer card, served by
// the backend on its own origin, opens from a service room's header into a panel tab, shows the room's
// customer from the host's init answer, and sends its greeting into that room (stored once). Requests from
// any other window, or from the frame once it shows a page of another origin, get no answer.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startChatShell } from './lib/chat_shell.mjs';
import { BACKEND_PORT, control } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const ROOM = 'room-svc-1';
const APP = 'nubo-customer-card';
const GREETING = '👋 欢迎体验 Nubo 集成！';

describe('a mini-app hosted in a chat window', () => {
  let chat;
  let shell;
  let page;
  let has;
  let windowOf;
  let openWindow;

  before(async () => {
    chat = await startChatShell();
    ({ shell, page, has, windowOf, openWindow } = chat);
  });
  after(() => chat?.stop());

  const inFrame = (work) => shell.session.inFrame('[data-testid="nubo-frame"]', work);
  const frameText = (id) => shell.session.execute('return document.getElementById(arguments[0])?.textContent ?? null;', [id]);

  it('opens from the header, shows the room\'s customer and sends its greeting into the room once', async () => {
    await openWindow(ROOM);
    const button = `${windowOf(ROOM)} [data-testid="chat-window-mini-app"][data-app-id="${APP}"]`;
    await waitFor(() => has(button), 'the mini-app button');
    await shell.session.click(button);
    await waitFor(() => has(`${windowOf(ROOM)} [data-testid="nubo-frame"]`), 'the mini-app frame');
    const roomName = await page('return s().rooms.find((r) => r.id === args[0]).name;', [ROOM]);

    const since = (await control('requests')).at(-1)?.seq ?? 0;
    await inFrame(async () => {
      await waitFor(async () => (await frameText('pill')) === 'Nubo 就绪', 'the card ready');
      assert.equal(await frameText('name'), roomName);
      assert.equal(await frameText('meta'), `房间: ${ROOM} · 来源: roomToolbar`);
      // A page of another origin is not given the session token.
      assert.equal(await frameText('token'), '无');
      await shell.session.click('#greet');
    });
    const sends = async () => (await control(`requests?since=${since}`)).filter((e) => e.kind === 'graphql' && e.operationName === 'SendMessage');
    await waitFor(async () => (await sends()).length > 0, 'the greeting sent');
    const stored = async () => (await control(`workspace?tenantId=${TENANT}&roomId=${ROOM}`)).messages.filter((m) => JSON.stringify(m.content).includes(GREETING));
    await waitFor(async () => (await stored()).length === 1, 'the greeting stored');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal((await sends()).length, 1);
    assert.equal((await sends())[0].variables.request.roomId, ROOM);
    assert.equal((await stored()).length, 1);
  });

  it('answers no request from another window or another origin', async () => {
    // A frame of the page's own origin beside the mini-app, and the page itself, ask the host: no answer.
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

    // The mini-app's own frame, once it shows a page of another origin (here the page's own), is not answered.
    const fromOtherOrigin = await page(`
      const frame = document.querySelector('[data-testid="nubo-frame"]');
      frame.srcdoc = '<p>another page</p>';
      await new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
      const timeout = new Promise((resolve) => setTimeout(() => resolve('no answer'), 1500));
      return { origin: frame.contentWindow.location.origin, answer: await Promise.race([frame.contentWindow.KovaAPI.request('getProfile', {}, 'other-origin'), timeout]) };
    `);
    assert.notEqual(fromOtherOrigin.origin, `http://127.0.0.1:${BACKEND_PORT}`);
    assert.equal(fromOtherOrigin.answer, 'no answer');
  });
});
