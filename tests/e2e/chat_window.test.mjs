// The chat window's own frame in the real shell against the development backend: a LINE group the team
// leaves (the backend's dismiss notice) turns read-only with its history kept, the layout lock switches
// between one window and several, and Escape closes the active window only when nothing else is open.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startChatShell } from './lib/chat_shell.mjs';
import { control } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const ESCAPE = '\uE00C';

describe('the chat window frame in the shell', () => {
  let chat;
  let shell;
  let page;
  let has;
  let textOf;
  let windowOf;
  let openWindow;

  before(async () => {
    chat = await startChatShell();
    ({ shell, page, has, textOf, windowOf, openWindow } = chat);
  });
  after(() => chat?.stop());

  it('a LINE group the team left turns read-only and keeps its history', async () => {
    const roomId = 'room-line-group-1';
    await openWindow(roomId);
    const input = `${windowOf(roomId)} [data-testid="composer-input"]`;
    await waitFor(() => has(input), 'the composer');
    assert.equal(await page('return document.querySelector(args[0]).disabled;', [input]), false);
    await waitFor(async () => (await textOf(`${windowOf(roomId)} [data-testid="message-list"]`))?.includes('大家好'), 'the history');

    await control('push-kind', { kind: 'dismiss', tenantId: TENANT, roomId });
    await waitFor(() => has(`${windowOf(roomId)} [data-testid="chat-window-readonly"]`), 'the read-only notice');
    assert.equal(await textOf(`${windowOf(roomId)} [data-testid="chat-window-readonly"]`), '群組已退出，僅可查看歷史消息');
    assert.equal(await page('return document.querySelector(args[0]).disabled;', [input]), true);
    assert.equal(await page('return document.querySelector(args[0]).placeholder;', [input]), '群組已退出，僅可查看歷史消息');
    assert.ok((await textOf(`${windowOf(roomId)} [data-testid="message-list"]`)).includes('大家好'), 'the history is still shown');
  });

  it('the layout lock switches to one window and back', async () => {
    await openWindow('room-svc-1');
    const lock = `${windowOf('room-svc-1')} [data-testid="chat-window-layout-lock"]`;
    await waitFor(() => has(lock), 'the lock button');
    assert.equal(await page('return document.querySelector(args[0]).title;', [lock]), '多视窗模式（点击锁定）');
    await shell.session.click(lock);
    await waitFor(async () => (await page('return s().layoutMode;')) === 'single', 'single mode');
    assert.equal(await page('return s().activeWindowId;'), 'room-svc-1');
    await waitFor(async () => (await page('return document.querySelector(args[0])?.title;', [lock])) === '单视窗模式（点击解锁）', 'the lock reads single');
    await shell.session.click(lock);
    await waitFor(async () => (await page('return s().layoutMode;')) === 'multi', 'multi mode');
  });

  it('Escape closes the active window only when nothing else is open', async () => {
    const roomId = 'room-svc-3';
    await openWindow(roomId);
    await waitFor(() => has(`${windowOf(roomId)} [data-testid="handover-change"]`), 'the handover button');
    await shell.session.click(`${windowOf(roomId)} [data-testid="handover-change"]`);
    await waitFor(() => has('[data-testid="handover-panel"]'), 'the handover panel');
    await shell.session.sendKeys(`${windowOf(roomId)} [data-testid="composer-input"]`, ESCAPE);
    assert.equal(await has(windowOf(roomId)), true, 'an open panel keeps the window');

    await shell.session.click(`${windowOf(roomId)} [data-testid="handover-change"]`);
    await waitFor(async () => !(await has('[data-testid="handover-panel"]')), 'the panel closed');
    await shell.session.sendKeys(`${windowOf(roomId)} [data-testid="composer-input"]`, ESCAPE);
    await waitFor(async () => !(await has(windowOf(roomId))), 'the window closed');
    assert.ok(!(await page('return s().openWindows;')).includes(roomId));
  });
});
