// The tasks page in the real shell against the development backend, with a colleague played through the
// backend's API: the board and its owner filter, two task conversations side by side that come back after
// a restart without being read, a colleague's completion locking the open edit form, completing and
// archiving, a new member made owner (backend and database agree), the details panel at the smallest window,
// and the sidebar's task badge.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { BACKEND, control, startDevBackend } from './lib/dev_backend.mjs';
import { signInByPhone, signInRemembered } from './lib/signed_in.mjs';
import { makeHome, startShell, waitFor } from './lib/shell.mjs';
import { startWideDisplay } from './lib/wide_display.mjs';
import { findWindow } from './lib/x11.mjs';

const TENANT = 'tenant-demo-1';
const OWN_TASK = 'room-task-1';
const COLLEAGUE = 'acc-demo-2';
const COLLEAGUE_EMPLOYEE = 'emp-demo-2';
const OWN_EMPLOYEE = 'emp-demo-1';
const COLLEAGUE_TOKEN = 'tasks-colleague-token';

/** A GraphQL call as the colleague (the backend's own API, as a colleague's client would call it). */
async function asColleague(query, variables) {
  const response = await fetch(`${BACKEND}/graphql`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', satoken: COLLEAGUE_TOKEN, 'x-tenant-id': TENANT },
    body: JSON.stringify({ query, variables }),
  });
  const body = await response.json();
  assert.equal(body.errors, undefined, JSON.stringify(body.errors));
  return Object.values(body.data)[0];
}

const storedTasks = async () => (await control(`workspace?tenantId=${TENANT}&kind=tasks`));
const storedTask = async (id) => (await storedTasks())[id];
const roomMembers = async (roomId) => (await control(`workspace?tenantId=${TENANT}&roomId=${roomId}`)).members;

describe('the tasks page in the shell', () => {
  const home = makeHome();
  const db = join(home.env.XDG_DATA_HOME, 'com.kova.desktop', 'kova-acc-demo-1.db');
  const sql = (statement) => execFileSync('sqlite3', ['-cmd', '.timeout 5000', db, statement]).toString().trim();
  let backend;
  let shell;
  let screen;
  let sharedTaskId;
  const page = async (body, args = []) => {
    const answer = await shell.evaluate(`const tasks = () => window.__kovaAutomation.taskStore().getState(); const chat = () => window.__kovaAutomation.chatStore().getState(); ${body}`, args);
    assert.equal(answer.rejected, undefined, answer.rejected);
    return answer.value;
  };
  const has = (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
  const text = (selector) => page('return document.querySelector(args[0])?.textContent ?? null;', [selector]);
  const boardIds = () => page('return [...document.querySelectorAll("[data-testid=task-card]")].map((e) => e.dataset.taskId);');
  const shownTasks = () => page('return [...document.querySelectorAll("[data-testid=task-window]")].map((e) => e.dataset.taskId);');
  const card = (taskId) => `[data-testid="task-card"][data-task-id="${taskId}"]`;
  const windowOf = (taskId) => `[data-testid="task-window"][data-task-id="${taskId}"]`;
  const launch = () => startShell({ home, keyring: true, env: { DISPLAY: screen.display } });
  // Two task windows of 520 px beside the board need a window wider than the shell opens.
  const widen = async () => {
    execFileSync('xdotool', ['windowsize', '--sync', findWindow(shell.pid, 'KovaDesktop').id, '2200', '1000']);
    await waitFor(async () => (await page('return window.innerWidth;')) >= 2100, 'the wide window');
  };
  const openTasksPage = async () => {
    await widen();
    await waitFor(() => has('[data-testid="sidebar-nav-task"]'), 'the tasks entry');
    await shell.session.click('[data-testid="sidebar-nav-task"]');
    await waitFor(() => has('[data-testid="task-board"]'), 'the task board', 60000);
    await waitFor(async () => (await page('return tasks().status;')) === 'success', 'the tasks loaded', 60000);
  };
  const waitForTask = async (taskId) => {
    await waitFor(async () => (await boardIds()).includes(taskId), `${taskId} on the board`, 60000);
  };

  before(async () => {
    screen = await startWideDisplay({ width: 2400, height: 1200 });
    process.env.DISPLAY = screen.display;
    backend = await startDevBackend();
    await control('reset', {});
    await control('tokens', { token: COLLEAGUE_TOKEN, accountId: COLLEAGUE });
    // A task the colleague owns and the agent is a member of.
    const created = await asColleague(
      'mutation CreateBusiness($request: CreateBusinessRequest!) { createBusiness(request: $request) { success msg code data { id businessId } } }',
      { request: { name: '協作任務', description: '同事負責', mainRoomId: 'room-svc-2', endTime: Date.now() + 2 * 86_400_000 } },
    );
    assert.equal(created.success, true, JSON.stringify(created));
    sharedTaskId = created.data.id;
    const added = await asColleague('mutation AddRoomMembers($request: RoomMembersRequest!) { addRoomMembers(request: $request) { success msg } }', { request: { roomId: sharedTaskId, memberIds: [OWN_EMPLOYEE] } });
    assert.equal(added.success, true, JSON.stringify(added));
    shell = await launch();
    await signInByPhone(shell);
    await waitFor(async () => (await shell.evaluate('return typeof window.__kovaAutomation?.chatStore;')).value === 'function', 'the automation hooks');
    await openTasksPage();
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
    screen?.stop();
  });

  it('lists the tasks with the owner filter', async () => {
    await waitForTask(OWN_TASK);
    await waitForTask(sharedTaskId);
    const filter = async (value) => {
      await page('const el = document.querySelector("[data-testid=task-board-owner-filter]"); const set = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set; set.call(el, args[0]); el.dispatchEvent(new Event("change", { bubbles: true })); return true;', [value]);
    };
    await filter('mine');
    await waitFor(async () => JSON.stringify(await boardIds()) === JSON.stringify([OWN_TASK]), 'only my task');
    await filter('others');
    await waitFor(async () => JSON.stringify(await boardIds()) === JSON.stringify([sharedTaskId]), "only the colleague's task");
    await filter('all');
    await waitFor(async () => (await boardIds()).length === 2, 'both tasks');
    // The global search takes the board's place while it is open.
    await shell.session.click('[data-testid="task-board-search"]');
    await waitFor(() => has('[data-testid="search-input"]'), 'the global search in the left column');
    assert.equal(await has('[data-testid="task-board"]'), false);
    await shell.session.click('[aria-label="關閉搜尋"]');
    await waitFor(() => has('[data-testid="task-board"]'), 'the board back');
  });

  it('opens two tasks side by side, sends in one, and brings both back after a restart without reading them', async () => {
    await shell.session.click(card(OWN_TASK));
    await shell.session.click(card(sharedTaskId));
    await waitFor(async () => JSON.stringify(await shownTasks()) === JSON.stringify([OWN_TASK, sharedTaskId]), 'two task windows');
    assert.equal(await has(`${windowOf(OWN_TASK)} [data-testid="task-summary-card"]`), true);
    await waitFor(() => has(`${windowOf(OWN_TASK)} [data-testid="composer-input"]`), 'the composer');
    await shell.session.sendKeys(`${windowOf(OWN_TASK)} [data-testid="composer-input"]`, '退貨單已寄出\uE007');
    await waitFor(async () => (await control(`workspace?tenantId=${TENANT}&roomId=${OWN_TASK}`)).messages.some((m) => String(m.content).includes('退貨單已寄出')), 'the message at the backend');

    // A colleague writes into the shared task while the shell is away: it must come back unread.
    await shell.stop({ keepHome: true });
    await control('colleague-writes', { tenantId: TENANT, roomId: sharedTaskId, accountId: COLLEAGUE, text: '請看一下' });
    const since = (await control('requests')).at(-1)?.seq ?? 0;
    shell = await launch();
    await signInRemembered(shell);
    await waitFor(async () => (await shell.evaluate('return typeof window.__kovaAutomation?.chatStore;')).value === 'function', 'the automation hooks');
    await openTasksPage();
    await waitFor(async () => JSON.stringify(await shownTasks()) === JSON.stringify([OWN_TASK, sharedTaskId]), 'both windows back');
    // Nothing asked the backend to read the restored rooms.
    await new Promise((resolve) => setTimeout(resolve, 2500));
    const reads = (await control(`requests?since=${since}`)).filter((e) => e.kind === 'graphql' && e.operationName === 'ReadMessage' && JSON.stringify(e.variables).includes(sharedTaskId));
    assert.deepEqual(reads, []);
  });

  it("locks the edit form when a colleague completes the task", async () => {
    // The card's "more" button shows while the pointer is over the card.
    await page('document.querySelector(args[0]).dispatchEvent(new PointerEvent("pointerover", { bubbles: true })); return true;', [card(sharedTaskId)]);
    await waitFor(() => has(`${card(sharedTaskId)} [data-testid="task-card-more"]`), 'the card menu button');
    await shell.session.click(`${card(sharedTaskId)} [data-testid="task-card-more"]`);
    await waitFor(() => has('[role="menuitem"]'), 'the card menu');
    await page('[...document.querySelectorAll("[role=menuitem]")].find((e) => e.textContent === "編輯任務").click(); return true;');
    await waitFor(() => has('[data-testid="task-form-dialog"]'), 'the edit form');
    assert.equal(await page('return document.querySelector("[data-testid=task-form-name]").value;'), '協作任務');
    const businessId = (await storedTask(sharedTaskId)).businessId;
    const done = await asColleague('mutation CompleteBusiness($id: String!) { completeBusiness(id: $id) { success msg } }', { id: businessId });
    assert.equal(done.success, true, JSON.stringify(done));
    await waitFor(() => has('[data-testid="task-form-notice"][data-kind="completed"]'), 'the completed notice');
    assert.equal(await text('[data-testid="task-form-notice"]'), '此任務已由遠端完成，無法繼續編輯。');
    assert.equal(await page('return document.querySelector("[data-testid=task-form-name]").disabled && document.querySelector("[data-testid=task-form-submit]").disabled;'), true);
    await page('[...document.querySelectorAll("[data-testid=task-form-dialog] button")].find((b) => b.textContent === "取消").click(); return true;');
    await waitFor(async () => !(await has('[data-testid="task-form-dialog"]')), 'the form closed');
  });

  it('at the smallest window the chosen task is in sight, its details panel widens the window to hold it, its people\'s initials on one line in their circles', async () => {
    const main = () => findWindow(shell.pid, 'KovaDesktop');
    execFileSync('xdotool', ['windowsize', '--sync', main().id, '892', '800']);
    await waitFor(async () => (await page('return window.innerWidth;')) === 892, 'the smallest window');
    // Two tasks are open and one window fits: the task chosen on the board is the one in sight.
    await shell.session.click(card(OWN_TASK));
    await waitFor(async () => JSON.stringify(await shownTasks()) === JSON.stringify([OWN_TASK]), 'the chosen task\'s window');
    await shell.session.click(`${windowOf(OWN_TASK)} [data-testid="task-summary-card"]`);
    await waitFor(() => main()?.minSize?.width === 1256, 'the 1256 px minimum');
    // The panel lies inside the window, not beyond its right edge.
    const panel = `${windowOf(OWN_TASK)} [data-testid="task-details-panel"]`;
    await waitFor(() => page('const r = document.querySelector(args[0])?.getBoundingClientRect(); return !!r && r.width >= 300 && r.right <= window.innerWidth;', [panel]), 'the details panel in sight');
    // The owner's and the customer's initials (two characters each) in their small circles.
    const initials = await page(`return [...document.querySelectorAll(args[0] + ' [data-testid="head-avatar-initials"]')].map((el) => {
      const range = document.createRange(); range.selectNodeContents(el);
      const lines = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top))).size;
      return { text: el.textContent, lines, fits: range.getBoundingClientRect().width <= el.getBoundingClientRect().width };
    });`, [panel]);
    assert.equal(initials.length, 2, JSON.stringify(initials));
    assert.deepEqual(initials.filter((i) => i.lines !== 1 || !i.fits), [], 'initials broken over lines or wider than their circle');
    await shell.session.click(`${windowOf(OWN_TASK)} [data-testid="chat-window-panel-toggle"]`);
    await waitFor(() => main()?.minSize?.width === 892, 'the 892 px minimum');
    await widen();
  });

  it('completes a task and archives it: gone from the board, and the backend agrees', async () => {
    await shell.session.click(card(OWN_TASK));
    await shell.session.click(`${windowOf(OWN_TASK)} [data-testid="task-summary-card"]`);
    await waitFor(() => has(`${windowOf(OWN_TASK)} [data-testid="task-details-complete"]`), 'the details');
    await shell.session.click(`${windowOf(OWN_TASK)} [data-testid="task-details-complete"]`);
    await shell.session.click('[data-testid="task-complete-dialog-confirm"]');
    // The confirmation holds the page (modal) until the completion is also written here, a moment after
    // the backend has it: the person waits for the dialog to close and the details to say so.
    await waitFor(async () => !(await has('[data-testid="task-complete-dialog"]')), 'the confirmation closed');
    await waitFor(async () => (await text(`${windowOf(OWN_TASK)} [data-testid="task-details-status"]`))?.startsWith('已完成'), 'the details say completed');
    assert.equal((await storedTask(OWN_TASK)).businessStatus, 'Complete');
    await shell.session.click(`${windowOf(OWN_TASK)} [data-testid="task-details-tab-members"]`);
    await waitFor(() => has(`${windowOf(OWN_TASK)} [data-testid="task-archive"]`), 'the archive button');
    await shell.session.click(`${windowOf(OWN_TASK)} [data-testid="task-archive"]`);
    await shell.session.click('[data-testid="task-archive-dialog-confirm"]');
    await waitFor(async () => (await storedTask(OWN_TASK)).status === 'Delete', 'archived at the backend');
    await waitFor(async () => !(await boardIds()).includes(OWN_TASK) && !(await shownTasks()).includes(OWN_TASK), 'gone from the board and the windows');
  });

  it('adds a member and makes them the owner: the backend and the database agree', async () => {
    // A fresh task of the agent's own, through the backend, seen by the page after its next load.
    const mine = await page('return (await window.__kovaAutomation.taskStore().getState().addTask({ taskName: "交接任務", customerRoomId: "room-svc-1", relatedChatRoomId: "room-svc-1" })).id;');
    await waitForTask(mine);
    await shell.session.click(card(mine));
    await shell.session.click(`${windowOf(mine)} [data-testid="task-summary-card"]`);
    await shell.session.click(`${windowOf(mine)} [data-testid="task-details-tab-members"]`);
    await shell.session.click(`${windowOf(mine)} [data-testid="task-members-add"]`);

    const row = `[data-testid="task-member-picker-row"][data-member-id="${COLLEAGUE_EMPLOYEE}"]`;
    await waitFor(() => has(row), 'the colleague among the candidates');
    await shell.session.click(`${row} input`);
    await shell.session.click('[data-testid="task-member-picker-join"]');
    await waitFor(async () => (await roomMembers(mine)).some((m) => m.memberId === COLLEAGUE_EMPLOYEE && m.status === 'Enable'), 'the colleague in the task room');
    const transfer = `${windowOf(mine)} [data-testid="task-member-row"][data-member-id="${COLLEAGUE_EMPLOYEE}"] [data-testid="task-member-transfer"]`;
    await waitFor(() => has(transfer), 'the transfer button');
    await shell.session.click(transfer);
    await shell.session.click('[data-testid="task-member-confirm-confirm"]');
    await waitFor(async () => (await storedTask(mine)).ownerId === COLLEAGUE, 'the colleague owns it at the backend');
    await waitFor(() => sql(`SELECT owner_id FROM tasks WHERE id = '${mine}'`) !== '' && sql(`SELECT member_id FROM task_members WHERE task_id = '${mine}' AND role = 'owner'`) === COLLEAGUE_EMPLOYEE, 'the database names the new owner');
    // Once handed over, the agent can no longer hand it on.
    await waitFor(async () => !(await has(`${windowOf(mine)} [data-testid="task-member-transfer"]`)), 'no transfer for a member');
  });

  it('follows the sidebar task badge from a pushed task message', async () => {
    await control('push', { envelope: { name: 'Kova.Message', code: 'Message', event: 'Create', tenantId: TENANT, content: { roomId: sharedTaskId, message: { id: 'pushed-task-msg-1', roomId: sharedTaskId, type: 'Text', content: '{"text":"新進度"}', sendTime: Date.now(), unreadCount: 4 }, unread: { businessUnreadCount: 7 } } } });
    await waitFor(async () => (await text('[data-testid="sidebar-nav-task-badge"]')) === '7', 'the task badge at 7');
    await waitFor(async () => (await page('return tasks().tasks.find((t) => t.id === args[0])?.unreadCount;', [sharedTaskId])) === 4, 'the task unread count');
  });
});
