// The conversation as an agent meets it in the real shell, driven with clicks and keys against the development
// backend, which plays the customers and a colleague: whose bubble is whose, what the room list credits a message
// to, replies, forwarding, recall and what opening a room does to the list.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { startChatShell } from './lib/chat_shell.mjs';
import { control } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const AGENT_NAME = '示範客服';
const ENTER = '\uE007';

describe('the conversation as an agent meets it', () => {
  let chat;
  let shell;
  let page;
  let has;
  let windowOf;
  const row = (roomId) => `[data-testid="room-list-row"][data-room-id="${roomId}"]`;
  const input = (roomId) => `${windowOf(roomId)} [data-testid="composer-input"]`;
  const roomOnBackend = (roomId) => control(`workspace?tenantId=${TENANT}&roomId=${roomId}`);
  const customerWrites = async (roomId, text) => (await control('customer-writes', { tenantId: TENANT, roomId, text })).message;

  const showTab = async (tab) => {
    await shell.session.click(`[data-testid="room-list-tab-${tab}"]`);
    await waitFor(() => has(`[data-testid="room-list-tab-${tab}"][aria-selected="true"]`), `the ${tab} tab`);
  };
  /** Clicks the room's row in the list, as the agent opens a room (in the tab that lists it). */
  const openRoom = async (roomId, tab = 'processing') => {
    await showTab(tab);
    await waitFor(() => has(row(roomId)), `${roomId} in the room list`);
    await shell.session.click(`${row(roomId)} [data-testid="room-list-row-title"]`);
    await waitFor(() => has(windowOf(roomId)), `the window of ${roomId}`);
  };
  const closeRoom = async (roomId) => {
    await shell.session.click(`${windowOf(roomId)} [data-testid="chat-window-close"]`);
    await waitFor(async () => !(await has(windowOf(roomId))), `the window of ${roomId} closed`);
  };
  /** The bubbles of a window as drawn: text, which half of the window they sit in, and the name above them. */
  const bubbles = (roomId) => page(`const host = document.querySelector(args[0]);
    if (!host) return [];
    const frame = host.getBoundingClientRect();
    return [...host.querySelectorAll('[data-testid="message-list-bubble"]')].map((el) => {
      const column = el.querySelector(':scope > div.flex-col');
      const box = column.getBoundingClientRect();
      return {
        id: el.dataset.messageId,
        text: column.textContent,
        side: (box.left + box.right) / 2 < (frame.left + frame.right) / 2 ? 'left' : 'right',
        name: column.querySelector(':scope > span')?.textContent ?? null,
      };
    });`, [windowOf(roomId)]);
  const bubbleWith = async (roomId, text) => waitFor(async () => (await bubbles(roomId)).find((b) => b.text.includes(text)), `the bubble "${text}" in ${roomId}`);
  const previewOf = (roomId) => page('return document.querySelector(args[0])?.textContent ?? null;', [`${row(roomId)} [data-testid="room-list-row-preview"]`]);
  /** The context-menu gesture on a bubble's text, as a right click gives it. */
  const openMenu = async (roomId, text) => {
    await page(`const host = [...document.querySelectorAll(args[0])].find((el) => el.textContent.includes(args[1]));
      const walker = document.createTreeWalker(host, NodeFilter.SHOW_TEXT);
      let node = walker.nextNode();
      while (node && !node.textContent.includes(args[1])) node = walker.nextNode();
      const box = node.parentElement.getBoundingClientRect();
      node.parentElement.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 4, clientY: box.top + 4, button: 2 }));`,
    [`${windowOf(roomId)} [data-testid="message-list-bubble"]`, text]);
    await waitFor(() => has('[data-testid="message-menu"]'), 'the message menu');
  };
  /** Every row of a window as drawn (bubbles and the centred lines), top to bottom. */
  const rowTexts = (roomId) => page('return [...document.querySelectorAll(args[0])].map((el) => el.textContent.trim());', [`${windowOf(roomId)} [data-message-id]`]);
  /** The agent types a message and presses Enter; resolves once the backend holds it. */
  const agentSends = async (roomId, text) => {
    await shell.session.sendKeys(input(roomId), text);
    await shell.session.sendKeys(input(roomId), ENTER);
    return waitFor(async () => (await roomOnBackend(roomId)).messages.find((m) => m.content.includes(text)), `"${text}" on the backend`);
  };

  before(async () => {
    chat = await startChatShell({ language: 'en' });
    ({ shell, page, has, windowOf } = chat);
    // The owner's team chat opens by itself; a room opened before it lands would be closed by it.
    await waitFor(() => has(windowOf('room-team-1')), 'the team chat opened by itself', 60000);
  });
  after(() => chat?.stop());

  it('draws a customer\'s messages on the left with the customer\'s name, the agent\'s on the right with the agent\'s', async () => {
    for (const [roomId, customer, tab] of [['room-svc-2', /Alice/, 'processing'], ['room-svc-4', /陳大文/, 'robot']]) {
      await openRoom(roomId, tab);
      const seeded = await bubbleWith(roomId, '我想詢問訂單進度');
      assert.equal(seeded.side, 'left', `${roomId}: the seeded customer message`);
      const written = await customerWrites(roomId, `請問可以改地址嗎 ${roomId}`);
      const shown = await bubbleWith(roomId, `請問可以改地址嗎 ${roomId}`);
      assert.equal(shown.id, written.id);
      assert.equal(shown.side, 'left', `${roomId}: the customer's new message`);
      assert.match(shown.name, customer);
      assert.notEqual(shown.name, AGENT_NAME);
      await closeRoom(roomId);
    }
    await openRoom('room-svc-2');
    await agentSends('room-svc-2', '可以的，請提供新地址');
    const reply = await bubbleWith('room-svc-2', '可以的，請提供新地址');
    assert.equal(reply.side, 'right');
    assert.equal((await bubbleWith('room-svc-2', '您好，請提供訂單編號')).side, 'right', 'the agent\'s seeded answer');
  });

  it('credits the agent\'s own last message to the agent after the room is opened again', async () => {
    // The interface is in English here: the user's own last message is shown after "Me".
    const own = 'Me: Anything else?';
    await agentSends('room-svc-2', 'Anything else?');
    await waitFor(async () => (await previewOf('room-svc-2')) === own, 'the preview of the agent\'s message');
    await closeRoom('room-svc-2');
    const since = (await control('requests')).at(-1)?.seq ?? 0;
    await openRoom('room-svc-2');
    // The room as the backend describes it again: the preview follows that description.
    await waitFor(async () => (await control(`requests?since=${since}`)).some((e) => e.operationName === 'RoomItem' && e.variables?.request?.roomId === 'room-svc-2'), 'the room read again');
    await page('await s().refreshRoom(args[0]);', ['room-svc-2']);
    assert.equal(await previewOf('room-svc-2'), own);
  });

  it('keeps the reply bar after a reply while the team keeps it (an owner\'s default), and closes it after a reply once the team says so', async () => {
    const bar = `${windowOf('room-svc-2')} [data-testid="reply-panel"]`;
    const replyTo = async (text) => {
      await openMenu('room-svc-2', text);
      await shell.session.click('[data-testid="message-menu-reply"]');
      await waitFor(() => has(bar), 'the reply bar');
    };
    await openRoom('room-svc-2');
    const quoted = await customerWrites('room-svc-2', '地址改成台中市北區');
    await bubbleWith('room-svc-2', '地址改成台中市北區');
    await replyTo('地址改成台中市北區');
    assert.equal((await agentSends('room-svc-2', '好的，已改為台中市')).nearMessageId, quoted.id);
    // The owner's team keeps the bar: the next message answers the same message.
    assert.ok(await has(bar), 'the reply bar kept after the send');
    assert.equal((await agentSends('room-svc-2', '明天寄出')).nearMessageId, quoted.id);
    await shell.session.click(`${bar} [data-testid="reply-panel-close"]`);
    await waitFor(async () => !(await has(bar)), 'the reply bar closed by hand');
    assert.equal((await agentSends('room-svc-2', '還有其他問題嗎')).nearMessageId, null);

    // The team set to close the bar after a reply: the reply goes out and the bar closes with it.
    await page('localStorage.setItem(args[0], JSON.stringify({ autoCloseReplyWindow: true }));', [`tenant-settings-${TENANT}`]);
    await replyTo('地址改成台中市北區');
    assert.equal((await agentSends('room-svc-2', '已確認新地址')).nearMessageId, quoted.id);
    await waitFor(async () => !(await has(bar)), 'the reply bar closed after the reply');
    assert.equal((await agentSends('room-svc-2', '祝您有美好的一天')).nearMessageId, null);
    await page('localStorage.removeItem(args[0]);', [`tenant-settings-${TENANT}`]);
  });

  it('recalls a message as one row in the interface language, and the list and the backend show it recalled', async () => {
    await openRoom('room-team-1');
    const sent = await agentSends('room-team-1', 'The meeting moves to Friday');
    await bubbleWith('room-team-1', 'The meeting moves to Friday');
    const rowsBefore = (await rowTexts('room-team-1')).length;
    await openMenu('room-team-1', 'The meeting moves to Friday');
    await shell.session.click('[data-testid="message-menu-recall"]');
    await waitFor(async () => (await roomOnBackend('room-team-1')).messages.find((m) => m.id === sent.id)?.retracted, 'the recall on the backend');
    // The agent's own recall offers its text back for editing beside the line.
    await waitFor(async () => (await rowTexts('room-team-1')).includes('Message recalledEdit again'), 'the recalled row');
    // The backend's notice of the recall comes back to this device too; the row stays one.
    await waitFor(async () => {
      const log = await control('socket');
      const pushes = log.filter((e) => e.kind === 'push' && e.accountId === 'acc-demo-1' && e.data?.event === 'Retract').map((e) => e.pushId);
      return log.some((e) => e.kind === 'ack' && pushes.includes(e.pushId));
    }, 'the recall notice acknowledged');
    await page('const repo = await window.__kovaAutomation.chatRepository(); await repo.realtime.whenIdle(); return true;');
    const texts = await rowTexts('room-team-1');
    assert.equal(texts.length, rowsBefore, `one row for the recalled message: ${JSON.stringify(texts)}`);
    assert.equal(texts.filter((t) => /recall|收回/.test(t)).length, 1, JSON.stringify(texts));
    assert.ok(!texts.some((t) => t.includes('The meeting moves to Friday')));
    await waitFor(async () => /recalled/.test(await previewOf('room-team-1')), 'the list preview recalled');
    assert.ok(!(await previewOf('room-team-1')).includes('Friday'));
    const last = (await roomOnBackend('room-team-1')).room.lastMessage;
    assert.equal(JSON.parse(last.content).event, 'MessageRetract');
  });

  it('shows a forwarded message in the target room\'s window, also when that room was opened and closed before', async () => {
    await openRoom('room-svc-3');
    await bubbleWith('room-svc-3', '訂單編號是 A1024');
    await closeRoom('room-svc-3');
    await openRoom('room-team-1');
    const { message } = await control('colleague-writes', { tenantId: TENANT, roomId: 'room-team-1', accountId: 'acc-demo-2', text: '倉庫明天盤點，出貨延後一天' });
    await bubbleWith('room-team-1', '倉庫明天盤點');
    await openMenu('room-team-1', '倉庫明天盤點');
    await shell.session.click('[data-testid="message-menu-forward"]');
    await waitFor(() => has('[data-testid="forward-dialog"]'), 'the forward dialog');
    const target = '[data-testid="forward-dialog-target"][data-target-key="chatroom:room-svc-3"]';
    await page(`const field = document.querySelector('[data-testid="forward-dialog-search"]');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '林美華');
      field.dispatchEvent(new Event('input', { bubbles: true }));`);
    await waitFor(() => has(target), 'the room offered');
    const submitTop = () => page('return document.querySelector(\'[data-testid="forward-dialog-submit"]\').getBoundingClientRect().top;');
    const before = await submitTop();
    await shell.session.click(target);
    await waitFor(async () => (await page('return document.querySelectorAll(\'[data-testid="forward-dialog-chip"]\').length;')) === 1, 'the picked room as a chip');
    assert.equal(await submitTop(), before, 'the first pick keeps the forward button where it was');
    await shell.session.click('[data-testid="forward-dialog-submit"]');
    const copy = await waitFor(async () => (await roomOnBackend('room-svc-3')).messages.find((m) => m.content.includes('倉庫明天盤點')), 'the copy on the backend');
    assert.notEqual(copy.id, message.id);
    await waitFor(() => has(windowOf('room-svc-3')), 'the target room\'s window');
    const shown = await bubbleWith('room-svc-3', '倉庫明天盤點');
    assert.equal(shown.id, copy.id);
    assert.equal(shown.side, 'right');
  });

  it('keeps a room\'s time and place in the list when opening it changes nothing but its service', async () => {
    await showTab('processing');
    const timeOf = (roomId) => page('return document.querySelector(args[0])?.textContent ?? null;', [`${row(roomId)} [data-testid="room-list-row-time"]`]);
    const order = () => page('return [...document.querySelectorAll(\'[data-testid="room-list-row"]\')].sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top).map((r) => r.dataset.roomId);');
    const before = { time: await timeOf('room-svc-1'), order: await order() };
    assert.ok(before.time);
    const since = (await control('requests')).at(-1)?.seq ?? 0;
    // A waiting customer's room is claimed by opening it: the backend records the change.
    await openRoom('room-svc-1');
    await waitFor(async () => (await roomOnBackend('room-svc-1')).room.agentId === 'acc-demo-1', 'the room claimed');
    await waitFor(async () => (await control(`requests?since=${since}`)).some((e) => e.operationName === 'RoomItem'), 'the room read again');
    await page('await s().refreshRoom(args[0]);', ['room-svc-1']);
    assert.equal(await timeOf('room-svc-1'), before.time);
    assert.deepEqual(await order(), before.order);
  });
});
