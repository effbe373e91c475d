// The message menu of a chat window in the real shell against the development backend: a recall within
// five minutes reaches the backend and one older is not offered, a forward to three rooms of which one
// fails records the two that worked and keeps the failed one chosen, and a message turned into a task
// arrives on the backend due a week from today.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startChatShell } from './lib/chat_shell.mjs';
import { control } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const ME = 'acc-demo-1';
const COLLEAGUE = 'acc-demo-2';
const TEAM_ROOM = 'room-team-1';
const ESCAPE = '\uE00C';

describe('message actions in the shell', () => {
  let chat;
  let shell;
  let page;
  let has;
  let windowOf;
  let openWindow;
  const row = (roomId) => `[data-testid="room-list-row"][data-room-id="${roomId}"]`;
  const bubble = (roomId, messageId) => `${windowOf(roomId)} [data-testid="message-list-bubble"][data-message-id="${messageId}"]`;
  const requestsSince = async (seq, operationName) => (await control(`requests?since=${seq}`)).filter((e) => e.kind === 'graphql' && e.operationName === operationName);
  const lastSeq = async () => (await control('requests')).at(-1)?.seq ?? 0;
  const roomOnBackend = (roomId) => control(`workspace?tenantId=${TENANT}&roomId=${roomId}`);

  const openRoom = async (roomId) => {
    await waitFor(() => has(row(roomId)), `${roomId} in the room list`);
    await shell.session.click(`${row(roomId)} [data-testid="room-list-row-title"]`);
    await waitFor(() => has(windowOf(roomId)), `the window of ${roomId}`);
  };
  /** The context-menu gesture on a bubble's text, as a right click gives it. */
  const openMenu = async (roomId, messageId, text) => {
    await waitFor(() => has(bubble(roomId, messageId)), `the bubble ${messageId}`);
    await page(`const host = document.querySelector(args[0]);
      const walker = document.createTreeWalker(host, NodeFilter.SHOW_TEXT);
      let node = walker.nextNode();
      while (node && !node.textContent.includes(args[1])) node = walker.nextNode();
      const target = (node ? node.parentElement : host);
      const box = target.getBoundingClientRect();
      target.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 4, clientY: box.top + 4, button: 2 }));`, [bubble(roomId, messageId), text]);
    await waitFor(() => has('[data-testid="message-menu"]'), 'the message menu');
  };
  const menuItems = () => page('return [...document.querySelectorAll("[data-testid=message-menu] [data-testid^=message-menu-]")].map((e) => e.dataset.testid.slice("message-menu-".length));');
  /** A message of the team room written by `accountId`, `minutesAgo` before now. */
  const teamMessage = async (text, { accountId = ME, minutesAgo } = {}) => {
    const { message } = await control('colleague-writes', { tenantId: TENANT, roomId: TEAM_ROOM, accountId, text, ...(minutesAgo === undefined ? {} : { minutesAgo }) });
    await waitFor(async () => (await page('return (s().messages[args[0]] ?? []).some((m) => m.id === args[1]);', [TEAM_ROOM, message.id])), `${message.id} in the store`);
    return message;
  };
  /** Types into a text field as the page's own input would change it (the forward dialog's search). */
  const typeInto = (selector, text) => page(`const field = document.querySelector(args[0]);
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, args[1]);
    field.dispatchEvent(new Event('input', { bubbles: true }));`, [selector, text]);

  before(async () => {
    chat = await startChatShell();
    ({ shell, page, has, windowOf, openWindow } = chat);
    await openRoom(TEAM_ROOM);
  });
  after(() => chat?.stop());

  it('recalls an own message within five minutes, and does not offer it for one six minutes old', async () => {
    const old = await teamMessage('六分鐘前說的話', { minutesAgo: 6 });
    const recent = await teamMessage('剛剛說錯的話');

    await openMenu(TEAM_ROOM, old.id, '六分鐘前說的話');
    const offered = await menuItems();
    assert.ok(offered.includes('copy') && offered.includes('forward'), `copy and forward offered: ${offered}`);
    assert.ok(!offered.includes('recall'), `no recall for a six-minute-old message: ${offered}`);
    // Escape closes only the menu: the window stays.
    await shell.session.sendKeys('[data-testid="message-menu"]', ESCAPE);
    await waitFor(async () => !(await has('[data-testid="message-menu"]')), 'the menu closed');
    assert.equal(await has(windowOf(TEAM_ROOM)), true, 'the window is still open');

    const since = await lastSeq();
    await openMenu(TEAM_ROOM, recent.id, '剛剛說錯的話');
    assert.ok((await menuItems()).includes('recall'));
    await shell.session.click('[data-testid="message-menu-recall"]');
    await waitFor(async () => (await requestsSince(since, 'RetractMessage')).length === 1, 'the recall request');
    assert.deepEqual((await requestsSince(since, 'RetractMessage'))[0].variables.request, { roomId: TEAM_ROOM, messageId: recent.id });
    await waitFor(async () => (await page('return s().messages[args[0]].find((m) => m.id === args[1])?.type;', [TEAM_ROOM, recent.id])) === 'recall', 'the bubble recalled');
    assert.equal((await roomOnBackend(TEAM_ROOM)).messages.find((m) => m.id === recent.id).retracted, true);
  });

  it('a reply hands the keyboard to the composer, and a text recalled here can be edited again from its row', async () => {
    const composer = `${windowOf(TEAM_ROOM)} [data-testid="composer-input"]`;
    const focused = () => page('return document.activeElement === document.querySelector(args[0]);', [composer]);
    const question = await teamMessage('誰來接今晚的班？', { accountId: COLLEAGUE });
    await openMenu(TEAM_ROOM, question.id, '誰來接今晚的班？');
    await shell.session.click('[data-testid="message-menu-reply"]');
    await waitFor(() => has(`${windowOf(TEAM_ROOM)} [data-testid="reply-panel"]`), 'the reply panel');
    await waitFor(focused, 'the composer focused for the reply');
    await shell.session.click(`${windowOf(TEAM_ROOM)} [data-testid="reply-panel-close"]`);

    const typo = await teamMessage('我來接今晚的版');
    await openMenu(TEAM_ROOM, typo.id, '我來接今晚的版');
    await shell.session.click('[data-testid="message-menu-recall"]');
    const reedit = `${windowOf(TEAM_ROOM)} [data-message-id="${typo.id}"] [data-testid="message-list-reedit"]`;
    await waitFor(() => has(reedit), 'the recalled row offers to edit it again');
    await shell.session.click(reedit);
    await waitFor(async () => (await page('return document.querySelector(args[0]).value;', [composer])) === '我來接今晚的版', 'the recalled text back in the composer');
    await waitFor(focused, 'the composer focused for the edit');
  });

  it('forwards to three rooms with one refused: two are recorded, the refused one stays chosen', async () => {
    const message = await teamMessage('請大家看這則公告', { accountId: COLLEAGUE });
    const targets = { 'room-svc-1': '王小明', 'room-svc-2': 'Alice', 'room-svc-3': '林美華' };
    await control('fault', { match: { operationName: 'ForwardMessage', variables: { request: { roomId: 'room-svc-3' } } }, envelope: { success: false, code: 'FORWARD_REFUSED', msg: '對方不接受轉發' } });
    await page('localStorage.removeItem("chat.forwardHistory");');

    await openMenu(TEAM_ROOM, message.id, '請大家看這則公告');
    await shell.session.click('[data-testid="message-menu-forward"]');
    await waitFor(() => has('[data-testid="forward-dialog"]'), 'the forward dialog');
    for (const [roomId, name] of Object.entries(targets)) {
      await typeInto('[data-testid="forward-dialog-search"]', name);
      const target = `[data-testid="forward-dialog-target"][data-target-key="chatroom:${roomId}"]`;
      await waitFor(() => has(target), `${name} offered`);
      await shell.session.click(target);
      await waitFor(() => has(`${target}[aria-pressed="true"]`), `${name} chosen`);
    }
    const since = await lastSeq();
    await shell.session.click('[data-testid="forward-dialog-submit"]');
    await waitFor(() => has('[data-testid="forward-dialog-error"]'), 'the refusal shown');

    assert.equal((await requestsSince(since, 'ForwardMessage')).length, 3);
    assert.match(await page('return document.querySelector("[data-testid=forward-dialog-error]").textContent;'), /對方不接受轉發/);
    const chips = await page('return [...document.querySelectorAll("[data-testid=forward-dialog-chip]")].map((e) => e.textContent);');
    assert.equal(chips.length, 1);
    assert.match(chips[0], /林美華/);
    const history = JSON.parse(await page('return localStorage.getItem("chat.forwardHistory");'));
    assert.deepEqual(history.map((e) => e.targetId).sort(), ['room-svc-1', 'room-svc-2']);
    assert.ok(history.every((e) => e.messageId === message.id && e.targetType === 'chatroom'));
    for (const roomId of ['room-svc-1', 'room-svc-2']) {
      assert.ok((await roomOnBackend(roomId)).messages.some((m) => m.content.includes('請大家看這則公告')), `forwarded into ${roomId}`);
    }
    assert.ok(!(await roomOnBackend('room-svc-3')).messages.some((m) => m.content.includes('請大家看這則公告')));
    await shell.session.sendKeys('[data-testid="forward-dialog-search"]', ESCAPE);
    await waitFor(async () => !(await has('[data-testid="forward-dialog"]')), 'the dialog closed');
    assert.equal(await has(windowOf(TEAM_ROOM)), true, 'Escape closed only the dialog');
  });

  it('turns a customer message into a task due a week from today, and opens it on the tasks page', async () => {
    const roomId = 'room-svc-2';
    await openWindow(roomId);
    const messageId = `${roomId}-msg-3`;
    await openMenu(roomId, messageId, '訂單編號是 A1024');
    await shell.session.click('[data-testid="message-menu-createTask"]');
    await waitFor(() => has('[data-testid="create-task-submit"]'), 'the task dialog');
    // The dialog offers a week from today at 18:00; the backend keeps a due day, at 23:59 of that day.
    const now = new Date();
    const dueDay = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 7);
    const pad = (n) => String(n).padStart(2, '0');
    assert.equal(await page('return document.querySelector("[data-testid=create-task-date]").value;'), `${dueDay.getFullYear()}-${pad(dueDay.getMonth() + 1)}-${pad(dueDay.getDate())}`);
    assert.equal(await page('return document.querySelector("[data-testid=create-task-time]").value;'), '18:00');
    const since = await lastSeq();
    const before = new Set(Object.keys(await control(`workspace?tenantId=${TENANT}&kind=tasks`)));
    await shell.session.click('[data-testid="create-task-submit"]');
    const task = await waitFor(async () => Object.values(await control(`workspace?tenantId=${TENANT}&kind=tasks`)).find((t) => !before.has(t.id)), 'the task on the backend');

    assert.equal(task.businessName, '訂單編號是 A1024');
    assert.equal(task.businessEndTime, new Date(dueDay.getFullYear(), dueDay.getMonth(), dueDay.getDate(), 23, 59).getTime());
    assert.equal(task.mainRoomId, roomId);
    assert.equal((await requestsSince(since, 'CreateBusiness')).length, 1);
    // The tasks page shows with the new task's conversation open.
    await waitFor(() => has(`[data-testid="task-window"][data-task-id="${task.id}"] [data-testid="task-summary-card"]`), 'the new task open on the tasks page', 60000);
    assert.equal(await page('return document.querySelector("[data-testid=task-summary-name]").textContent;'), '訂單編號是 A1024');
  });
});
