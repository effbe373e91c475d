// The memos page in the real shell against the development backend: a memo with "+10分鐘" reaches the
// backend ten minutes ahead and shows as upcoming; a memo pushed by the backend whose time has passed shows
// as overdue without a reload; a memo made from a message's menu opens that message; edits and completion
// and reopening are read back from the account database and the backend; a save the backend cannot take
// keeps the text.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { startChatShell } from './lib/chat_shell.mjs';
import { control } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const ME = 'acc-demo-1';
const MINUTE = 60_000;

describe('memos in the shell', () => {
  let chat;
  let shell;
  let page;
  let has;
  let db;
  const rows = (statement) => {
    const out = execFileSync('sqlite3', ['-cmd', '.timeout 5000', '-json', db, statement]).toString().trim();
    return out ? JSON.parse(out) : [];
  };
  const backendTodos = async () => Object.values(await control(`workspace?tenantId=${TENANT}&kind=todos`));
  const card = (id) => `[data-testid="memo-card"][data-memo-id="${id}"]`;
  const attr = (selector, name) => page('return document.querySelector(args[0])?.getAttribute(args[1]) ?? null;', [selector, name]);
  /** Replaces a field's text as typing would (the page's own input handler sees it). */
  const setField = (selector, text) => page(`const field = document.querySelector(args[0]);
    const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, args[1]);
    field.dispatchEvent(new Event('input', { bubbles: true }));`, [selector, text]);
  const openMemos = async () => {
    await shell.session.click('[data-testid="sidebar-nav-todo"]');
    await waitFor(() => has('[data-testid="todos-view"]'), 'the memos page');
  };
  const newMemo = async (text) => {
    await shell.session.click('[data-testid="memo-new"]');
    await waitFor(() => has('[data-testid="memo-dialog"]'), 'the memo dialog');
    await shell.session.sendKeys('[data-testid="memo-dialog-content"]', text);
  };

  before(async () => {
    chat = await startChatShell();
    ({ shell, page, has } = chat);
    db = join(shell.home.env.XDG_DATA_HOME, 'com.kova.desktop', `kova-${ME}.db`);
    await openMemos();
  });
  after(() => chat?.stop());

  it('creates a memo with "+10分鐘": the backend holds a reminder ten minutes ahead and the list shows it upcoming', async () => {
    await newMemo('十分鐘後回電給王小明');
    const earliest = Date.now();
    await shell.session.click('[data-testid="reminder-preset-10min"]');
    const latest = Date.now();
    assert.equal(await attr('[data-testid="reminder-preset-10min"]', 'aria-pressed'), 'true');
    await shell.session.click('[data-testid="memo-dialog-save"]');
    const todo = await waitFor(async () => (await backendTodos()).find((t) => t.title === '十分鐘後回電給王小明'), 'the memo on the backend');
    assert.ok(todo.remindTime >= earliest + 10 * MINUTE - 1000 && todo.remindTime <= latest + 10 * MINUTE + 1000, `reminder ${todo.remindTime - earliest} ms ahead`);
    await waitFor(() => has(card(todo.id)), 'the memo in the list');
    assert.equal(await attr(card(todo.id), 'data-reminder-state'), 'upcoming');
    assert.equal(await has('[data-testid="memo-dialog"]'), false, 'the dialog closed');
    assert.equal(await attr('[data-testid="memo-detail"]', 'data-memo-id'), todo.id, 'the new memo is selected');
  });

  it('shows a memo the backend pushes, overdue when its time has passed, without a reload', async () => {
    const now = Date.now();
    const todo = { id: 'todo-pushed-1', title: '昨天就該回覆的訂單', remindTime: now - 60 * MINUTE, status: 'Progress', createTime: now - 120 * MINUTE, updateTime: now };
    await control('push-kind', { kind: 'todo', tenantId: TENANT, to: ME, event: 'Add', todo });
    await waitFor(() => has(card(todo.id)), 'the pushed memo in the list');
    assert.equal(await attr(card(todo.id), 'data-reminder-state'), 'overdue');
    // Overdue memos come first: reminders in ascending time.
    const order = await page('return [...document.querySelectorAll("[data-testid=memo-rows-pending] [data-testid=memo-card]")].map((e) => e.dataset.memoId);');
    assert.equal(order[0], todo.id);
  });

  it('edits and completes a memo: the account database and the backend both hold the change', async () => {
    const todo = (await backendTodos()).find((t) => t.title === '十分鐘後回電給王小明');
    await shell.session.click(`${card(todo.id)} [data-testid="memo-card-content"]`);
    await waitFor(async () => (await attr('[data-testid="memo-detail"]', 'data-memo-id')) === todo.id, 'the memo selected');
    await shell.session.click('[data-testid="memo-detail-edit"]');
    await waitFor(() => has('[data-testid="memo-dialog"]'), 'the edit dialog');
    assert.equal(await page('return document.querySelector("[data-testid=memo-dialog-content]").value;'), '十分鐘後回電給王小明');
    await setField('[data-testid="memo-dialog-content"]', '下午三點回電給王小明');
    await shell.session.click('[data-testid="memo-dialog-save"]');
    await waitFor(async () => rows(`SELECT title FROM todos WHERE id = '${todo.id}'`)[0]?.title === '下午三點回電給王小明', 'the edit in the database');
    await waitFor(async () => (await backendTodos()).find((t) => t.id === todo.id)?.title === '下午三點回電給王小明', 'the edit on the backend');
    assert.equal(rows(`SELECT remind_time FROM todos WHERE id = '${todo.id}'`)[0].remind_time, todo.remindTime, 'the reminder kept');

    await shell.session.click('[data-testid="memo-detail-complete"]');
    await waitFor(() => has('[data-testid="memo-detail-completed"]'), 'the completed badge');
    await waitFor(async () => rows(`SELECT status FROM todos WHERE id = '${todo.id}'`)[0]?.status === 'Done', 'completed in the database');
    assert.equal((await backendTodos()).find((t) => t.id === todo.id)?.status, 'Done');
    await shell.session.click('[data-testid="memo-section-completed"]');
    await waitFor(() => has(`[data-testid="memo-rows-completed"] ${card(todo.id)}`), 'the memo among the completed');

    // Reopened from the card's context menu: back in progress, on the backend too.
    await page(`const target = document.querySelector(args[0]); const box = target.getBoundingClientRect();
      target.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 20, clientY: box.top + 10, button: 2 }));`, [card(todo.id)]);
    await waitFor(() => has('[data-testid="memo-menu-toggle"]'), 'the memo menu');
    await shell.session.click('[data-testid="memo-menu-toggle"]');
    await waitFor(() => has(`[data-testid="memo-rows-pending"] ${card(todo.id)}`), 'the memo in progress again');
    await waitFor(async () => (await backendTodos()).find((t) => t.id === todo.id)?.status === 'Progress', 'reopened on the backend');
    assert.equal(rows(`SELECT status FROM todos WHERE id = '${todo.id}'`)[0].status, 'Progress');
  });

  it('keeps the text in the dialog when the backend cannot take it, and refuses a reminder chosen in the past', async () => {
    await control('fault', { match: { operationName: 'CreateTodo' }, status: 503, body: 'unavailable', times: 1 });
    await newMemo('後端斷線時寫的備忘');
    await shell.session.click('[data-testid="memo-dialog-save"]');
    await waitFor(() => has('[data-testid="memo-dialog-error"]'), 'the failure shown');
    assert.equal(await page('return document.querySelector("[data-testid=memo-dialog-content]").value;'), '後端斷線時寫的備忘');

    await shell.session.click('[data-testid="reminder-preset-custom"]');
    await waitFor(() => has('[data-testid="reminder-custom"]'), 'the custom reminder');
    // The picker starts an hour ahead, which late in the evening is tomorrow: midnight is past only today.
    await shell.session.click('[data-testid="reminder-custom"] .rdp-day_today');
    await waitFor(async () => (await attr('[data-testid="reminder-custom"] .rdp-day_today', 'aria-selected')) === 'true', 'today chosen');
    await setField('[data-testid="reminder-picker-time"]', '00:00');
    await shell.session.click('[data-testid="reminder-custom-confirm"]');
    await waitFor(() => has('[data-testid="reminder-custom-error"]'), 'the past time refused');
    assert.equal(await page('return document.querySelector("[data-testid=reminder-picker-value]").textContent;'), '不提醒');
    await shell.session.click('[data-testid="reminder-custom-cancel"]');

    await shell.session.click('[data-testid="memo-dialog-save"]');
    const todo = await waitFor(async () => (await backendTodos()).find((t) => t.title === '後端斷線時寫的備忘'), 'the memo saved on the second try');
    await waitFor(() => has(card(todo.id)), 'the memo in the list');
  });

  it('a memo made from a message opens that message, highlighted', async () => {
    const roomId = 'room-svc-2';
    const messageId = `${roomId}-msg-3`;
    await shell.session.click('[data-testid="sidebar-nav-messages"]');
    await waitFor(() => has('[data-testid="messages-view"]'), 'the messages page');
    await chat.openWindow(roomId);
    const bubble = `[data-testid="chat-window-${roomId}"] [data-testid="message-list-bubble"][data-message-id="${messageId}"]`;
    await waitFor(() => has(bubble), 'the bubble');
    // The context gesture on the bubble's text, as a right click gives it.
    await page(`const host = document.querySelector(args[0]);
      const walker = document.createTreeWalker(host, NodeFilter.SHOW_TEXT);
      let node = walker.nextNode();
      while (node && !node.textContent.includes(args[1])) node = walker.nextNode();
      const target = node ? node.parentElement : host;
      const box = target.getBoundingClientRect();
      target.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 4, clientY: box.top + 4, button: 2 }));`, [bubble, 'A1024']);
    await waitFor(() => has('[data-testid="message-menu-createMemo"]'), 'the create-memo item');
    await shell.session.click('[data-testid="message-menu-createMemo"]');
    await waitFor(() => has('[data-testid="memo-dialog"]'), 'the memo dialog');
    assert.match(await page('return document.querySelector("[data-testid=memo-dialog-content]").value;'), /A1024/);
    await shell.session.click('[data-testid="memo-dialog-save"]');
    const todo = await waitFor(async () => (await backendTodos()).find((t) => t.messageId === messageId), 'the memo on the backend');
    assert.equal(todo.roomId, roomId);

    // Away from the room: the memo page shows the memo, and its room's avatar lands on the message.
    await page('await s().closeWindow?.(args[0]); return true;', [roomId]);
    await openMemos();
    await waitFor(() => has(card(todo.id)), 'the memo in the list');
    // Its details name the room with a readable preview of the room's last message.
    await shell.session.click(`${card(todo.id)} [data-testid="memo-card-content"]`);
    await waitFor(() => has('[data-testid="memo-detail-room-preview"]'), 'the linked room in the details');
    assert.doesNotMatch(await page('return document.querySelector("[data-testid=memo-detail-room-preview]").textContent;'), /^\s*[{[]/);
    // The highlight lasts a few seconds: every one the store sets is recorded as it happens.
    await page(`window.__memoHighlights = [];
      window.__kovaAutomation.chatStore().subscribe((state) => {
        const id = state.highlightedMessageByRoom[args[0]];
        if (id && window.__memoHighlights.at(-1) !== id) window.__memoHighlights.push(id);
      });`, [roomId]);
    await shell.session.click(`${card(todo.id)} [data-testid="memo-card-room"]`);
    await waitFor(() => has('[data-testid="messages-view"]'), 'the messages page again');
    await waitFor(async () => (await page('return s().activeWindowId;')) === roomId, 'the room active');
    await waitFor(async () => (await page('return window.__memoHighlights;')).includes(messageId), 'the message highlighted');
    await waitFor(() => has(bubble), 'the message on screen');
  });
});
