// The workspace frame in the real shell against the development backend, signed in as the demo owner,
// who belongs to two teams: after sign-in the main page goes from #/ to #/messages with the sidebar and
// its badges; a switch the backend refuses stays in the first team, a switch while the page reports no
// network asks nothing, a switch goes over and back (cleaning the offline caches of a team whose
// clean-up is due); an issue report carries the log; and logging out
// from the team panel returns to the login page with an empty chat store.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { control } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';
import { startSignedIn } from './lib/signed_in.mjs';

const FIRST = 'tenant-demo-1';
const SECOND = 'tenant-demo-2';

const summary = (counts) => ({
  status: 200, success: true, msg: 'success', code: '0', timeCost: 1,
  data: { serviceUnreadCount: 0, lineGroupUnreadCount: 0, businessUnreadCount: 0, commonUnreadCount: 0, systemUnreadCount: 0, tenantUnreadCount: 0, ...counts },
});

describe('the workspace frame and its team panel', () => {
  let signedIn;
  let page;
  const has = (selector) => signedIn.has(selector);
  const text = (selector) => signedIn.text(selector);
  const click = (selector) => signedIn.click(selector);
  const toastShows = (words) => page('return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.includes(args[0]));', [words]);
  const switchRequests = async () => (await control('requests')).filter((e) => e.operationName === 'SwitchTenant').map((e) => e.variables.tenantId);
  const fill = (selector, value) =>
    page(`const el = document.querySelector(args[0]);
      Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, args[1]);
      el.dispatchEvent(new Event('input', { bubbles: true })); return true;`, [selector, value]);
  /** The panel open, showing the other team's row (so the current team is the one not listed). */
  const openPanelShowing = async (otherTeam) => {
    await waitFor(() => has('[data-testid="sidebar"][data-status="ready"]'), 'the sidebar');
    if (!(await has('[data-testid="drawer"]'))) await click('[data-testid="sidebar-team"]');
    await waitFor(() => has(`[data-testid="drawer-team-${otherTeam}"]`), `the panel listing ${otherTeam} as the other team`);
  };
  const panelClosed = () => waitFor(async () => !(await has('[data-testid="drawer"]')), 'the panel closed');
  const closePanel = async () => {
    await click('[data-testid="drawer-close"]');
    await panelClosed();
  };
  /** Picks a team in the panel; the panel closes once the attempt is over, whatever came of it. */
  const pickTeam = async (teamId) => {
    await click(`[data-testid="drawer-team-${teamId}"]`);
    await panelClosed();
  };


  before(async () => {
    signedIn = await startSignedIn({
      // The service conversations of the team hold 150 unread messages, its task conversations 3.
      prepare: () => control('answer', { operationName: 'TenantUnreadStatistics', answer: summary({ serviceUnreadCount: 150, businessUnreadCount: 3 }) }),
    });
    page = signedIn.page;
  });
  after(() => signedIn?.stop());

  it('shows the messages view with the sidebar after sign-in', async () => {
    // The owner's team opens its team chat by itself: a query the messages view takes up and then
    // takes off the address.
    await waitFor(() => has('[data-testid="chat-window-room-team-1"]'), 'the team chat');
    await waitFor(async () => (await page('return location.hash;')) === '#/messages', 'the messages route without its query');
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

  it("opens the room a messages address names, with its panel, and takes the keys off the address", async () => {
    await page('location.hash = "#/messages?chatRoomId=room-svc-2&expandPanel=1"; return true;');
    await waitFor(() => has('[data-testid="chat-window-room-svc-2"][data-panel-open="true"]'), 'the room with its panel');
    await waitFor(async () => (await page('return location.hash;')) === '#/messages', 'the keys gone');
    await waitFor(async () => JSON.stringify(await page('return window.__kovaAutomation.chatStore().getState().openWindows;')) === '["room-svc-2"]', 'the room alone');
  });

  it('stays in the first team when the backend refuses the switch', async () => {
    await control('fault', { match: { operationName: 'SwitchTenant' }, envelope: { success: false, msg: '團隊暫時無法切換', code: 'SWITCH_REFUSED' }, times: 1 });
    await openPanelShowing(SECOND);
    await pickTeam(SECOND);
    await waitFor(() => toastShows('切換團隊失敗，請稍後再試'), 'the failure toast');
    await waitFor(() => has('[data-testid="sidebar-error"]'), 'the sidebar error');
    assert.deepEqual(await switchRequests(), [SECOND]);
    await click('[data-testid="sidebar-retry"]');
    await openPanelShowing(SECOND);
    await closePanel();
  });

  it('asks nothing while the page reports no network', async () => {
    await page(`Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => false });
      window.dispatchEvent(new Event('offline')); return true;`);
    await waitFor(() => has('.app-shell-main > .app-shell-offline-banner'), 'the offline banner');
    await openPanelShowing(SECOND);
    await pickTeam(SECOND);
    await waitFor(() => toastShows('目前網路不可用，請恢復連線後再切換團隊'), 'the offline toast');
    await page(`delete navigator.onLine; window.dispatchEvent(new Event('online')); return true;`);
    await waitFor(async () => !(await has('.app-shell-offline-banner')), 'the banner gone');
    assert.deepEqual(await switchRequests(), [SECOND]);
    await click('[data-testid="sidebar-retry"]');
    await openPanelShowing(SECOND);
    await closePanel();
  });

  it('switches to the other team and back, cleaning the offline caches of a team whose clean-up is due', async () => {
    // The other team was never cleaned on this device: arriving there deletes the program's own
    // caches (never another page's) and notes the time for that team.
    const cleanedAt = `tenant-settings-${SECOND}-last-auto-clean-at`;
    assert.equal(await page('return localStorage.getItem(args[0]);', [cleanedAt]), null);
    await page("await caches.open('kova-media-cache'); await caches.open('kept-by-another-page'); return true;");
    await openPanelShowing(SECOND);
    await pickTeam(SECOND);
    await waitFor(async () => (await page('return localStorage.getItem(args[0]);', [cleanedAt])) !== null, "the other team's clean-up");
    assert.deepEqual(await page('return await caches.keys();'), ['kept-by-another-page']);
    await openPanelShowing(FIRST);
    assert.deepEqual(await switchRequests(), [SECOND, SECOND]);
    await pickTeam(FIRST);
    await openPanelShowing(SECOND);
    assert.deepEqual(await switchRequests(), [SECOND, SECOND, FIRST]);
    assert.match(await page('return location.hash;'), /^#\/messages/);
    await closePanel();
  });

  it('sends an issue report with the desktop log attached', async () => {
    await openPanelShowing(SECOND);
    await click('[data-testid="drawer-report-issue"]');
    await waitFor(() => has('[data-testid="report-issue-dialog"]'), 'the report dialog');
    await fill('[data-testid="report-issue-title"]', '訊息送不出去');
    await fill('[data-testid="report-issue-description"]', '按下送出後一直轉圈');
    await page('const s = document.querySelector(\'[data-testid="report-issue-category"]\'); Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(s, "message"); s.dispatchEvent(new Event("change", { bubbles: true })); return true;');
    await click('[data-testid="report-issue-submit"]');
    await waitFor(() => toastShows('問題回報已送出'), 'the sent toast');
    await waitFor(async () => !(await has('[data-testid="report-issue-dialog"]')), 'the dialog closed');
    const [report] = (await control('repairs')).slice(-1);
    assert.deepEqual([report.name, report.type, report.explain], ['訊息送不出去', 'Message', '按下送出後一直轉圈']);
    const log = report.files.find((f) => /^desktop-log-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}Z\.txt$/.test(f.filename));
    assert.ok(log, JSON.stringify(report.files.map((f) => f.filename)));
    assert.match(log.text, /=== Backend Logs ===/);
    assert.match(log.text.split('=== Backend Logs ===')[1], /\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]/);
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
