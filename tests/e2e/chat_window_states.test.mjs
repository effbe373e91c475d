// A chat window's first page in the real shell against the development backend: a page the backend holds
// shows "消息載入中..." until it comes, a failing page shows the failure with a retry that loads it, a room
// without messages says so; and a system room's two menu items open what they name.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startChatShell } from './lib/chat_shell.mjs';
import { control } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';
import { startWideDisplay } from './lib/wide_display.mjs';
import { findWindow } from './lib/x11.mjs';

const FIRST_PAGE = 'getLessThanSquenceMessages';

describe("a chat window's states in the shell", () => {
  let chat;
  let shell;
  let page;
  let has;
  let textOf;
  let windowOf;
  let openWindow;

  let screen;

  before(async () => {
    // Three windows side by side need more than the shared display's width.
    screen = await startWideDisplay({ width: 2800, height: 1200 });
    process.env.DISPLAY = screen.display;
    // Without the sign-in's prefetch no room holds messages locally, so a room's first page is what its
    // window waits for.
    const prepare = () => control('fault', { match: { operationName: 'RoomsMessageBatch' }, envelope: { success: false, msg: 'busy', code: '500' } });
    chat = await startChatShell({ prepare, env: { DISPLAY: screen.display } });
    ({ shell, page, has, textOf, windowOf, openWindow } = chat);
  });
  after(async () => {
    await chat?.stop();
    screen?.stop();
  });

  const listOf = (roomId) => `${windowOf(roomId)} [data-testid="message-list"]`;
  // Opens a room's window without waiting for its first page, which the backend may hold.
  const openUnwaited = async (roomId) => {
    await page('void s().openWindow(args[0]); s().setActiveWindow(args[0]); return true;', [roomId]);
    await waitFor(() => has(windowOf(roomId)), `the window of ${roomId}`);
  };
  const stateOf = (roomId) => page('return JSON.stringify([s().messageLoadStatus[args[0]], (s().messages[args[0]] ?? []).length, s().messageErrorByRoom[args[0]]]);', [roomId]);
  const closeAll = () => page('for (const id of [...s().openWindows]) s().closeWindow(id); return true;');

  it('a first page the backend holds shows the loading text, then the messages', async () => {
    const roomId = 'room-svc-2';
    await control('hold', { operationName: FIRST_PAGE });
    try {
      await openUnwaited(roomId);
      await waitFor(() => has(`${windowOf(roomId)} [data-testid="message-list-loading"]`), 'the loading text');
      assert.equal((await textOf(`${windowOf(roomId)} [data-testid="message-list-loading"]`)).trim(), '消息載入中...');
    } finally {
      await control('release', { operationName: FIRST_PAGE });
    }
    await waitFor(async () => (await page('return document.querySelectorAll(args[0]).length;', [`${listOf(roomId)} [data-testid="message-list-bubble"]`])) > 0, 'the messages');
    assert.equal(await has(`${windowOf(roomId)} [data-testid="message-list-loading"]`), false);
  });

  it('a failing first page shows the failure, and its retry loads the messages', async () => {
    const roomId = 'room-svc-3';
    await control('fault', { match: { operationName: FIRST_PAGE }, envelope: { success: false, msg: '伺服器忙碌', code: '500' }, times: 1 });
    await openUnwaited(roomId);
    const error = `${windowOf(roomId)} [data-testid="message-list-error"]`;
    await waitFor(() => has(error), 'the failure').catch(async (e) => assert.fail(`${e.message}: ${await stateOf(roomId)}`));
    assert.match(await textOf(error), /載入聊天室消息失敗/);
    await shell.session.click(`${windowOf(roomId)} [data-testid="message-list-retry"]`);
    await waitFor(async () => (await page('return document.querySelectorAll(args[0]).length;', [`${listOf(roomId)} [data-testid="message-list-bubble"]`])) > 0, 'the messages after the retry');
    assert.equal(await has(error), false);
  });

  it('a room without messages says so', async () => {
    const roomId = 'room-person-2';
    await openWindow(roomId);
    const empty = `${windowOf(roomId)} [data-testid="message-list-empty"]`;
    await waitFor(() => has(empty), 'the empty text');
    assert.equal((await textOf(empty)).trim(), '暫無消息');
  });

  describe("a system room's menu", () => {
    const roomId = 'room-system-1';
    const item = (name) => `[data-testid="chat-window-more-${name}"]`;
    const openMenu = async () => {
      await shell.session.click(`${windowOf(roomId)} [data-testid="chat-window-more"]`);
      await waitFor(() => has('[data-testid="chat-window-more-menu"]'), 'the menu');
    };

    before(async () => {
      await closeAll();
      execFileSync('xdotool', ['windowsize', '--sync', findWindow(shell.pid, 'KovaDesktop').id, '2600', '1000']);
      await waitFor(async () => (await page('return innerWidth;')) === 2600, 'the wide window');
      // A window among three is compact: its switches fold into the one menu.
      for (const id of ['room-svc-1', 'room-svc-4', roomId]) await openWindow(id);
      await waitFor(() => has(`${windowOf(roomId)} [data-testid="chat-window-more"]`), 'the compact menu button')
        .catch(async (e) => assert.fail(`${e.message}: ${await page('return JSON.stringify([s().openWindows, document.querySelectorAll("[data-compact]").length, s().roomSnapshotsById[args[0]]?.roomType]);', [roomId])}`));
      assert.equal(await page('return s().roomSnapshotsById[args[0]]?.roomType ?? s().rooms.find((r) => r.id === args[0])?.roomType;', [roomId]), 'SYSTEM');
    });

    it('"系統通知" opens the notification settings', async () => {
      await openMenu();
      assert.equal((await textOf(item('systemNotice'))).trim(), '系統通知');
      await shell.session.click(item('systemNotice'));
      await waitFor(() => has('[data-testid="desktop-settings-modal"]'), 'the settings');
      assert.match(await textOf('[data-testid="desktop-settings-modal"]'), /新消息系統通知/);
      await shell.session.click('[data-testid="desktop-settings-close"]');
      await waitFor(async () => !(await has('[data-testid="desktop-settings-modal"]')), 'the settings closed');
    });

    it('"權限設定" opens the screen-capture settings', async () => {
      await openMenu();
      assert.equal((await textOf(item('permissionSettings'))).trim(), '權限設定');
      await shell.session.click(item('permissionSettings'));
      await waitFor(() => has('[data-testid="screenshot-settings"]'), 'the screen-capture settings');
      await shell.session.click('[data-testid="screenshot-settings-close"]');
      await waitFor(async () => !(await has('[data-testid="screenshot-settings"]')), 'the settings closed');
      // Closed, the item opens it again.
      await openMenu();
      await shell.session.click(item('permissionSettings'));
      await waitFor(() => has('[data-testid="screenshot-settings"]'), 'the settings again');
      await shell.session.click('[data-testid="screenshot-settings-close"]');
    });
  });
});
