// The team's administration panel in the real shell with the development backend's `large` team, opened as a
// user opens it, every figure over KOVA_BENCH_ROUNDS rounds (median and p95 beside the target):
// - the reference: the team panel opened from the sidebar → painted;
// - the administration panel opened from the team panel's "團隊主頁" entry, and again from the team room's
//   right-panel button: click → the first tab's frame painted (its tab strip and page, before the backend
//   answered) and click → its members painted (what it read from the backend);
// - each tab chosen → its page painted with what it read (a tab the strip has no room for is first opened
//   once from "全部頁籤", so the strip keeps it);
// - in the robot tab the team's robots, the robot purchase view (its packages and the points balance) and the
//   robot configuration (knowledge and role settings read), in the broadcast tab the new broadcast form, and
//   on the quota page the retention add-on purchase dialog (its plans), each opened → painted.
// Click → painted is timed in the page: the click is given by the page, and a figure ends at the animation
// frame after the one in which its content was first present. Every round starts from a page at rest (no
// frame longer than two frames' time for a few frames), so one round's leftovers do not land in the next.
// Prints figures; asserts nothing.
// Run: tests/e2e/run.sh bench/team_admin_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { readFileSync } from 'node:fs';
import { after, before, it } from 'node:test';
import { BACKEND, control } from '../tests/e2e/lib/dev_backend.mjs';
import { LARGE } from '../tests/fake-backend/lib/workspace/seed.mjs';
import { roomsReady, startSignedIn } from '../tests/e2e/lib/signed_in.mjs';
import { accountDatabase } from '../tests/e2e/lib/account_db.mjs';
import { clickWhenUncovered, makeHome, waitFor } from '../tests/e2e/lib/shell.mjs';
import { ADMIN_PANEL, openAdminTab, openTeamPanel } from '../tests/e2e/lib/team_home.mjs';

const ROUNDS = Number(process.env.KOVA_BENCH_ROUNDS ?? 8);
const TARGET_MS = 300;
// What shows once each tab's page has what it read.
const READY = {
  settings: '[data-testid="tenant-settings-tab"] [data-testid^="tenant-member-"][data-privilege]',
  service: '[data-testid="tenant-service-workTime"]',
  channels: '[data-testid="tenant-channel-line-login"] [data-testid="tenant-channel-action-line-login"]:not([disabled])',
  webchat: '[data-testid="tenant-webchat-tab"]',
  entry: '[data-testid="entry-reasons-tab"] :is([data-testid="entry-empty"], [data-testid="entry-card-name"])',
  robot: '[data-testid="robot-save"]:not([disabled])',
  quota: '[data-testid="quota-tab"]',
  broadcast: '[data-testid="broadcast-tab"] :is([data-testid="broadcast-empty"], [data-testid="broadcast-card-name"])',
  tags: '[data-testid="tags-tab"] [data-testid="tags-cloud-container"]',
};
// What shows once a tab's page has its head and parts, before or with what it read (the tabs not named here
// draw nothing before their answer, or show a kept answer at once: their frame is their READY).
const FRAME = {
  webchat: ':is([data-testid="tenant-webchat-frame"], [data-testid="tenant-webchat-tab"]) [data-testid="tenant-webchat-panel-feature"]',
  robot: '[data-testid="robot-settings-tab"] [data-testid="robot-save"]',
  quota: ':is([data-testid="quota-tab-loading"], [data-testid="quota-tab"])',
  broadcast: '[data-testid="broadcast-tab"] [data-testid="broadcast-refresh"]',
};
// The first tab's frame: the strip and the page with the service number's card, which needs no answer.
const FIRST_TAB_FRAME = [`${ADMIN_PANEL} [data-testid="tenant-management-tab-settings"]`, '[data-testid="tenant-settings-tab"] [data-testid="tenant-service-number-name"]'];
const TAB_LABELS = JSON.parse(readFileSync(new URL('../web/i18n/locales/zh-TW/tenant.json', import.meta.url), 'utf8')).tenantManagement.tabs;
const ROBOT_VIEWS = {
  'my robots': ['[data-testid="robot-choose"]', '[data-testid="robot-my-robots"] [data-testid="robot-card"]'],
  purchase: ['[data-testid="robot-buy"]', ['[data-testid="robot-purchase"] [data-testid="robot-package"]', '[data-testid="robot-purchase-balance"]']],
};
// Opened from the settings view itself, so measured in rounds of its own.
const ROBOT_CONFIGURATION = ['[data-testid="robot-configure"]', '[data-testid="robot-knowledge"]:not(:has([data-testid="knowledge-busy"])) [data-testid="role-save"]:not([disabled])'];
const TEAM_ROOM_PANEL = '[data-testid^="chat-window-"]:has([data-testid="chat-window-panel"] [data-testid="right-panel-own-teamHome"])';

/** The team's first robot attached to its boss service number, as the owner would, so its configuration opens. */
async function attachRobot() {
  const token = `bench-owner-${Date.now()}`;
  await control('tokens', { token, accountId: 'acc-demo-1' });
  const robot = 'robot-tenant-demo-1-1';
  const answer = await fetch(`${BACKEND}/graphql`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', satoken: token, 'x-tenant-id': 'tenant-demo-1' },
    body: JSON.stringify({
      operationName: 'SaveServiceNumberRobot',
      query: 'mutation SaveServiceNumberRobot($request: SaveServiceNumberRobotRequest!) { saveServiceNumberRobot(request: $request) { success msg } }',
      variables: { request: { useRobot: true, robotServiceId: `${robot}-svc`, robotId: `${robot}-core`, robotName: '客服小幫手', robotTimeoutTime: 5 } },
    }),
  });
  const saved = (await answer.json()).data?.saveServiceNumberRobot;
  if (!saved?.success) throw new Error(`attaching the robot failed: ${JSON.stringify(saved)}`);
}

const home = makeHome();
const { count } = accountDatabase(home);
const SYNCHRONISED = `SELECT (SELECT COUNT(*) FROM clients WHERE id LIKE 'bulk-contact-%') = ${LARGE.customers}
  AND (SELECT COUNT(*) FROM tasks WHERE id LIKE 'bulk-task-%') = ${LARGE.tasks} AND (SELECT COUNT(*) FROM todos WHERE id LIKE 'bulk-todo-%') = ${LARGE.todos}`;

let signedIn;
before(async () => {
  signedIn = await startSignedIn({
    home,
    prepare: async () => {
      await control('seed', { name: 'large' });
      await attachRobot();
    },
  });
  // The first synchronisation of the large team writes for a while after the rooms show; the figures are
  // of a signed-in user's ordinary work, not of that.
  await waitFor(async () => !(await signedIn.page('return location.hash.includes("?");')), 'the sign-in\'s own requests taken', 600_000);
  await roomsReady(signedIn.shell);
  await waitFor(() => count(SYNCHRONISED), 'the large team synchronised', 900_000);
  // A busy machine stretches a round well past the usual limit of a page script.
  await signedIn.shell.session.setTimeouts({ script: 120_000 });
});
after(() => signedIn?.stop());

/** Waits until the page has drawn a few frames in a row without a long one: earlier work has ended. */
async function atRest() {
  await signedIn.page(`
    let calm = 0;
    let last = performance.now();
    const limit = last + 10000;
    await new Promise((resolve) => {
      const frame = (now) => {
        calm = now - last < 40 ? calm + 1 : 0;
        last = now;
        if (calm >= 5 || now > limit) resolve();
        else requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
    return true;`);
}

/**
 * Clicks `target` from inside the page and answers, for each named milestone (a selector, or several that must
 * all match), the milliseconds from the click to the frame after the one in which it was first present.
 */
async function clickToPaints(target, milestones) {
  if (!(await signedIn.has(target))) throw new Error(`nothing to click at ${target}`);
  await atRest();
  return signedIn.page(`
    const [target, milestones] = args;
    const seen = new Set();
    const painted = {};
    const start = performance.now();
    document.querySelector(target).click();
    await new Promise((resolve) => {
      const check = () => {
        const now = performance.now();
        for (const name of seen) if (!(name in painted)) painted[name] = now - start;
        for (const [name, ready] of Object.entries(milestones)) if ([].concat(ready).every((selector) => document.querySelector(selector))) seen.add(name);
        if (Object.keys(milestones).every((name) => name in painted)) resolve();
        else requestAnimationFrame(check);
      };
      check();
    });
    return painted;`, [target, milestones]);
}

/** Click → the frame after `ready` showed, in ms. */
const clickToPaint = async (target, ready) => (await clickToPaints(target, { ready })).ready;

const percentile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.ceil(q * values.length) - 1)];
const median = (values) => percentile(values, 0.5);
const shown = (values) => `median ${median(values).toFixed(0)} ms, p95 ${percentile(values, 0.95).toFixed(0)} ms`;
const rounds = (values) => `first ${values[0].toFixed(0)} ms, max ${Math.max(...values).toFixed(0)} ms, n=${values.length}; all: ${values.map((v) => v.toFixed(0)).join(' ')}`;
/** A figure over its rounds beside the target, with the first (cold) round and the ratio to the reference. */
const line = (values, reference) => {
  const met = percentile(values, 0.95) < TARGET_MS ? 'met' : median(values) < TARGET_MS ? 'median met, p95 not' : 'NOT met';
  return `${shown(values)} (target < ${TARGET_MS} ms: ${met}; median ${(median(values) / reference).toFixed(2)} × reference), ${rounds(values)}`;
};

/** The administration panel closed by its own button, the team room staying open. */
async function closeAdminPanel() {
  await clickWhenUncovered(signedIn.shell, '[data-testid="chat-window-panel-close"]');
  await waitFor(async () => !(await signedIn.has(ADMIN_PANEL)), 'the administration panel closed');
}

it('prints the administration panel\'s figures', async () => {
  const { has } = signedIn;
  const drawer = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    drawer.push(await clickToPaint('[data-testid="sidebar-team"]', '[data-testid="drawer-open-team-home"]'));
    await signedIn.shell.session.sendKeys('[data-testid="drawer"]', '\uE00C');
    await waitFor(async () => !(await has('[data-testid="drawer"]')), 'the team panel closed');
  }
  const reference = median(drawer);
  console.log(`reference, team panel opened (sidebar click → panel painted): ${shown(drawer)}, ${rounds(drawer)}`);

  // Each round: from the team panel's "團隊主頁" (the panel at rest, as a person clicks it), then closed and
  // opened again from the team room's right-panel button.
  const opened = { drawer: { frame: [], members: [] }, panel: { frame: [], members: [] } };
  const record = (entry, { frame, members }) => {
    opened[entry].frame.push(frame);
    opened[entry].members.push(members);
  };
  const milestones = { frame: FIRST_TAB_FRAME, members: READY.settings };
  for (let i = 0; i < ROUNDS; i += 1) {
    await openTeamPanel(signedIn.shell);
    await waitFor(() => has('[data-testid="drawer-open-team-home"]'), 'the team panel');
    record('drawer', await clickToPaints('[data-testid="drawer-open-team-home"]', milestones));
    await waitFor(async () => !(await has('[data-testid="drawer"]')), 'the team panel closed');
    await closeAdminPanel();
    record('panel', await clickToPaints(`[data-testid^="chat-window-"][data-panel-open="false"] [data-testid="chat-window-panel-toggle"]`, milestones));
    await waitFor(() => has(TEAM_ROOM_PANEL), 'the team room\'s panel');
    if (i < ROUNDS - 1) await closeAdminPanel();
  }
  for (const [entry, name] of [['drawer', 'team panel\'s "團隊主頁"'], ['panel', 'team room\'s right-panel button']]) {
    console.log(`administration opened from the ${name} → first tab's frame painted: ${line(opened[entry].frame, reference)}`);
    console.log(`administration opened from the ${name} → first tab's members painted: ${line(opened[entry].members, reference)}`);
  }

  const tabs = Object.fromEntries(Object.keys(READY).map((tab) => [tab, []]));
  const frames = Object.fromEntries(Object.keys(FRAME).map((tab) => [tab, []]));
  /** Tab chosen → its frame and its data painted: from the strip, or from the "全部頁籤" menu (opened untimed) when the strip has no room for it. */
  const tabToPaint = async (tab) => {
    const milestones = { frame: FRAME[tab] ?? READY[tab], ready: READY[tab] };
    const strip = `[data-testid="tenant-management-tab-${tab}"]`;
    if (await has(strip)) return clickToPaints(strip, milestones);
    await clickWhenUncovered(signedIn.shell, '[data-testid="tenant-management-tabs-overflow"]');
    const find = 'return [...document.querySelectorAll(\'[role="menu"] [role="menuitem"]\')].findIndex((e) => e.textContent.trim() === args[0]);';
    await waitFor(async () => (await signedIn.page(find, [TAB_LABELS[tab]])) >= 0, `"${TAB_LABELS[tab]}" in the tab overflow`);
    return clickToPaints(`[role="menu"] [role="menuitem"]:nth-child(${(await signedIn.page(find, [TAB_LABELS[tab]])) + 1})`, milestones);
  };
  for (let i = 0; i < ROUNDS; i += 1) {
    for (const tab of [...Object.keys(READY).filter((t) => t !== 'settings'), 'settings']) {
      const { frame, ready } = await tabToPaint(tab);
      tabs[tab].push(ready);
      frames[tab]?.push(frame);
    }
  }
  for (const [tab, values] of Object.entries(frames)) console.log(`tab ${tab} chosen → its frame painted: ${line(values, reference)}`);
  for (const [tab, values] of Object.entries(tabs)) console.log(`tab ${tab} chosen → page painted with its data: ${line(values, reference)}`);

  // Each view's figures are printed as soon as they are measured.
  await openAdminTab(signedIn.shell, 'broadcast', TAB_LABELS.broadcast);
  await waitFor(() => has(READY.broadcast), 'the broadcasts read');
  const broadcastForm = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    broadcastForm.push(await clickToPaint('[data-testid="broadcast-create"]', '[data-testid="broadcast-form"]'));
    await signedIn.page('document.querySelector(\'[data-testid="broadcast-form-cancel"]\').click(); return true;');
    await waitFor(() => has('[data-testid="broadcast-create"]'), 'the broadcast list again');
  }
  console.log(`broadcast tab, new broadcast form opened → painted: ${line(broadcastForm, reference)}`);

  await openAdminTab(signedIn.shell, 'robot', TAB_LABELS.robot);
  await waitFor(() => has('[data-testid="robot-choose"]:not([disabled])'), 'the robot settings read');
  const configuration = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    configuration.push(await clickToPaint(...ROBOT_CONFIGURATION));
    await signedIn.page('document.querySelector(\'[data-testid="robot-back"]\').click(); return true;');
    await waitFor(() => has('[data-testid="robot-configure"]'), 'the robot settings again');
  }
  console.log(`robot tab, configuration opened → painted with its knowledge and role: ${line(configuration, reference)}`);
  const robotViews = Object.fromEntries(Object.keys(ROBOT_VIEWS).map((view) => [view, []]));
  for (let i = 0; i < ROUNDS; i += 1) {
    for (const [view, [target, ready]] of Object.entries(ROBOT_VIEWS)) robotViews[view].push(await clickToPaint(target, ready));
    await signedIn.page('document.querySelector(\'[data-testid="robot-back"]\').click(); return true;');
    await waitFor(() => has('[data-testid="robot-choose"]'), 'the robot settings again');
  }
  for (const [view, values] of Object.entries(robotViews)) console.log(`robot tab, ${view} opened → painted with its data: ${line(values, reference)}`);

  await openAdminTab(signedIn.shell, 'quota', TAB_LABELS.quota);
  const addonBuy = '[data-code="MESSAGE_RETENTION"] [data-testid="quota-retention-buy"]';
  await waitFor(() => has(addonBuy), 'the quota page read');
  const addonDialog = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    addonDialog.push(await clickToPaint(addonBuy, '[data-testid="quota-purchase-dialog"] [data-testid="quota-plan"]'));
    await signedIn.shell.session.sendKeys('[data-testid="quota-purchase-dialog"]', '\uE00C');
    await waitFor(async () => !(await has('[data-testid="quota-purchase-dialog"]')), 'the purchase dialog closed');
  }
  console.log(`quota page, retention add-on purchase opened → plans painted: ${line(addonDialog, reference)}`);
});
