// The workspace frame in the real shell against the development backend: after sign-in the main page
// goes from #/ to #/messages with the sidebar and its badges, and logging out from the team panel
// returns to the login page with an empty chat store.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { startShell, waitFor } from './lib/shell.mjs';
import { pageCall, signInByPhone } from './lib/signed_in.mjs';

const summary = (counts) => ({
  status: 200, success: true, msg: 'success', code: '0', timeCost: 1,
  data: { serviceUnreadCount: 0, lineGroupUnreadCount: 0, businessUnreadCount: 0, commonUnreadCount: 0, systemUnreadCount: 0, tenantUnreadCount: 0, ...counts },
});

describe('the workspace frame', () => {
  let backend;
  let shell;
  let page;
  const has = (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
  const text = (selector) => page('return document.querySelector(args[0])?.textContent ?? null;', [selector]);
  const click = (selector) => page('document.querySelector(args[0]).click(); return true;', [selector]);

  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
    // The service conversations of the team hold 150 unread messages, its task conversations 3.
    await control('answer', { operationName: 'TenantUnreadStatistics', answer: summary({ serviceUnreadCount: 150, businessUnreadCount: 3 }) });
    shell = await startShell({ keyring: true });
    page = pageCall(shell);
    await signInByPhone(shell);
  });
  after(async () => {
    await shell?.stop();
    backend?.stop();
  });

  it('shows the messages view with the sidebar after sign-in', async () => {
    // The owner's team opens its team chat by itself (a query the messages view takes up).
    await waitFor(async () => /^#\/messages(\?|$)/.test(await page('return location.hash;')), 'the messages route');
    await waitFor(() => has('.app-shell [data-testid="sidebar"][data-status="ready"]'), 'the sidebar');
    for (const id of ['messages', 'task', 'customers', 'todo']) assert.equal(await has(`[data-testid="sidebar-nav-${id}"]`), true, id);
    assert.equal(await page('return document.querySelector(\'[data-testid="sidebar-nav-messages"]\').getAttribute("aria-current");'), 'page');
  });

  it('shows a badge above 99 as 99+ and smaller ones as they are', async () => {
    await waitFor(async () => (await text('[data-testid="sidebar-nav-messages-badge"]')) === '99+', 'the messages badge');
    assert.equal(await text('[data-testid="sidebar-nav-task-badge"]'), '3');
    assert.equal(await has('[data-testid="sidebar-nav-customers-badge"]'), false);
  });

  it('navigates to a view from the sidebar', async () => {
    await click('[data-testid="sidebar-nav-task"]');
    await waitFor(async () => (await page('return location.hash;')) === '#/tasks', 'the tasks route');
    await waitFor(() => has('[data-testid="app-shell-main"][data-view="task"]'), 'the task view');
    await click('[data-testid="sidebar-nav-messages"]');
    await waitFor(async () => (await page('return location.hash;')) === '#/messages', 'back to messages');
  });

  it('logs out from the team panel after the confirmation', async () => {
    await page('await window.__kovaAutomation.chatStore().getState().loadRooms(); return true;');
    await waitFor(async () => (await page('return window.__kovaAutomation.chatStore().getState().rooms.length;')) > 0, 'the rooms in the chat store');
    await click('[data-testid="sidebar-team"]');
    await waitFor(() => has('[data-testid="drawer-logout"]'), 'the team panel');
    await click('[data-testid="drawer-logout"]');
    await waitFor(() => has('[data-testid="drawer-logout-dialog"]'), 'the confirmation');
    await click('[data-testid="drawer-logout-confirm"]');
    await waitFor(() => has('[data-testid="login-page"]'), 'the login page');
    assert.equal(await page('return location.hash;'), '#/login');
    assert.equal(await has('[data-testid="workspace"]'), false);
    assert.equal(await page('return window.__kovaAutomation.chatStore().getState().rooms.length;'), 0);
    await waitFor(async () => (await control('requests')).some((entry) => entry.operationName === 'Logout'), 'the backend logout');
  });
});
