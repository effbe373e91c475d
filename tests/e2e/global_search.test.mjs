// The global search in the real shell against the development backend: Ctrl+K opens it; a word of a message a
// customer wrote in another room finds it, and Enter opens that room at the message, highlighted; a customer
// found opens the profile beside the customer's room; "%" and "_" are matched literally; the recent keywords
// are still there after a restart.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { accountDatabase } from './lib/account_db.mjs';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { pageCall, roomsReady, signInByPhone } from './lib/signed_in.mjs';
import { makeHome, startShell, waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';

describe('the global search in the shell', () => {
  let backend;
  let shell;
  const home = makeHome();
  const { rows } = accountDatabase(home);
  const page = (body, args = []) => pageCall(shell)(body, args);
  const has = (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
  const text = (selector) => page('return document.querySelector(args[0])?.textContent ?? null;', [selector]);
  const texts = (selector) => page('return [...document.querySelectorAll(args[0])].map((e) => e.textContent);', [selector]);
  const click = (selector) => page('document.querySelector(args[0]).click(); return true;', [selector]);
  const key = (selector, init) => page('document.querySelector(args[0]).dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...args[1] })); return true;', [selector, init]);
  const type = (selector, value) =>
    page(
      `const field = document.querySelector(args[0]);
       field.focus();
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, args[1]);
       field.dispatchEvent(new Event('input', { bubbles: true }));
       return true;`,
      [selector, value],
    );
  const openSearch = async () => {
    await key('body', { key: 'k', ctrlKey: true });
    await waitFor(() => has('[data-testid="search-input"]'), 'the search panel');
  };
  const customerWrites = async (roomId, words) => {
    await control('customer-writes', { tenantId: TENANT, roomId, text: words });
    await waitFor(() => rows(`SELECT id FROM messages WHERE room_id = '${roomId}'`).some(() => true) && rows('SELECT content FROM messages').some((r) => String(r.content).includes(words)), 'the message stored');
  };

  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
    shell = await startShell({ home, keyring: true });
    await signInByPhone(shell);
    await roomsReady(shell);
    await waitFor(async () => (await page('return window.__kovaAutomation.chatStore().getState().openWindows;')).includes('room-team-1'), 'the team chat opened by itself', 60000);
    await waitFor(() => rows("SELECT id FROM clients WHERE id = 'contact-3'").length === 1, 'the customers synchronised', 60000);
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
  });

  it('Ctrl+K opens the panel; a message of another room is found, and Enter opens that room at it, highlighted', async () => {
    await customerWrites('room-svc-3', '請查詢退貨流程 XQ42');
    await openSearch();
    await type('[data-testid="search-input"]', 'xq42');
    await waitFor(() => has('[data-testid="search-result-row-message-room-svc-3"]'), 'the room among the results');
    assert.equal(await text('[data-testid="search-tab-messages"]'), '訊息 (1)');
    await key('[data-testid="search-input"]', { key: 'Enter' });
    await waitFor(async () => (await texts('[data-testid="search-result-list"] mark.search-keyword-highlight')).includes('XQ42'), 'the message with the keyword marked');
    const [message] = rows("SELECT id FROM messages WHERE room_id = 'room-svc-3' AND content LIKE '%XQ42%'");
    await key('[data-testid="search-input"]', { key: 'Enter' });
    await waitFor(() => has(`[data-testid="chat-window-room-svc-3"] .message-list-highlight[data-message-id="${message.id}"], [data-testid="chat-window-room-svc-3"] [data-message-id="${message.id}"].message-list-highlight`), 'the message highlighted in its room');
    assert.equal(await has('[data-testid="global-search"]'), false, 'the panel closed');
  });

  it('a customer found opens the profile beside the customer\'s room', async () => {
    await openSearch();
    await type('[data-testid="search-input"]', '林美');
    await waitFor(() => has('[data-testid="search-result-row-customer-contact-3"]'), 'the customer among the results');
    await click('[data-testid="search-result-row-customer-contact-3"] [data-testid="search-customer-avatar"]');
    await waitFor(async () => (await text('[data-testid="chat-window-room-svc-3"] [data-testid="crm-profile-name"]')) === '林美華', 'the profile in the room\'s right panel');
  });

  it('matches "%" and "_" literally', async () => {
    await customerWrites('room-svc-4', '限時優惠 50%_OFF');
    await openSearch();
    await type('[data-testid="search-input"]', '%_');
    await waitFor(() => has('[data-testid="search-result-row-message-room-svc-4"]'), 'the message with the characters');
    assert.equal(await text('[data-testid="search-tab-messages"]'), '訊息 (1)');
    await type('[data-testid="search-input"]', '_');
    await waitFor(async () => (await text('[data-testid="search-tab-all"]')) === '全部 (0)' && !(await has('[data-testid="search-loading"]')), 'one "_" finds no customer, task or memo');
    await click('[data-testid="search-close"]');
  });

  it('the recent keywords are still there after a restart', async () => {
    await shell.stop({ keepHome: true });
    shell = await startShell({ home, keyring: true });
    await shell.useWindow('main');
    await waitFor(() => has('[data-testid="remembered-login"]'), 'the remembered login');
    await shell.session.click('[data-testid="remembered-login"] button');
    await waitFor(async () => (await text('[data-testid="remembered-status"]')) === '等待手機端確認', 'waiting for the phone');
    await control('phone', { kind: 'remember', action: 'Agree' });
    await waitFor(() => has('[data-testid="workspace"]'), 'the workspace after the restart', 60000);
    await openSearch();
    await waitFor(async () => {
      const recent = await texts('[data-testid="search-history-item"]');
      // Only searches that led somewhere are recorded: the last one was closed without choosing a result.
      return ['林美', 'xq42'].every((word) => recent.includes(word)) && !recent.includes('%_');
    }, 'the recent keywords');
  });
});
