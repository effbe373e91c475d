// The team's administration panel in the real shell with the development backend's `large` team: the team
// panel opened from the sidebar (the reference, measured the same way in the same run), the administration
// panel opened from it → its first tab's members painted, and each tab chosen → its page painted with what
// it read from the backend. Click → painted, timed in the page (click given by the page, end at the next
// animation frame after the content shows; a tab the strip has no room for is first opened once from "全部頁籤",
// so the strip keeps it). Then in the robot tab the team's robots, the robot purchase view (its packages and
// the points balance) and the robot configuration (knowledge and role settings read) each opened → painted, in
// the broadcast tab the new broadcast form, and on the quota page the retention add-on purchase dialog (its
// plans). Prints figures; asserts nothing.
// Run: tests/e2e/run.sh bench/team_admin_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { readFileSync } from 'node:fs';
import { after, before, it } from 'node:test';
import { BACKEND, control } from '../tests/e2e/lib/dev_backend.mjs';
import { roomsReady, startSignedIn } from '../tests/e2e/lib/signed_in.mjs';
import { clickWhenUncovered, waitFor } from '../tests/e2e/lib/shell.mjs';
import { openAdminTab } from '../tests/e2e/lib/team_home.mjs';

const ROUNDS = Number(process.env.KOVA_BENCH_ROUNDS ?? 5);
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
const TAB_LABELS = JSON.parse(readFileSync(new URL('../web/i18n/locales/zh-TW/tenant.json', import.meta.url), 'utf8')).tenantManagement.tabs;
const ROBOT_VIEWS = {
  'my robots': ['[data-testid="robot-choose"]', '[data-testid="robot-my-robots"] [data-testid="robot-card"]'],
  purchase: ['[data-testid="robot-buy"]', ['[data-testid="robot-purchase"] [data-testid="robot-package"]', '[data-testid="robot-purchase-balance"]']],
};
// Opened from the settings view itself, so measured in rounds of its own.
const ROBOT_CONFIGURATION = ['[data-testid="robot-configure"]', '[data-testid="robot-knowledge"]:not(:has([data-testid="knowledge-busy"])) [data-testid="role-save"]:not([disabled])'];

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

let signedIn;
before(async () => {
  signedIn = await startSignedIn({
    prepare: async () => {
      await control('seed', { name: 'large' });
      await attachRobot();
    },
  });
  await roomsReady(signedIn.shell);
});
after(() => signedIn?.stop());

/** Clicks `target` from inside the page and answers the milliseconds until `ready` (a selector, or several that must all match) shows and a frame is painted. */
async function clickToPaint(target, ready) {
  if (!(await signedIn.has(target))) throw new Error(`nothing to click at ${target}`);
  return signedIn.page(`
    const start = performance.now();
    document.querySelector(args[0]).click();
    await new Promise((resolve) => {
      const check = () => ([].concat(args[1]).every((selector) => document.querySelector(selector)) ? resolve() : requestAnimationFrame(check));
      check();
    });
    return (await new Promise(requestAnimationFrame)) - start;`, [target, ready]);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const line = (values) => `median ${median(values).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms`;

it('prints the administration panel\'s figures', async () => {
  const { has } = signedIn;
  const drawer = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    drawer.push(await clickToPaint('[data-testid="sidebar-team"]', '[data-testid="drawer-open-team-home"]'));
    await signedIn.shell.session.sendKeys('[data-testid="drawer"]', '\uE00C');
    await waitFor(async () => !(await has('[data-testid="drawer"]')), 'the team panel closed');
  }
  await signedIn.page('document.querySelector(\'[data-testid="sidebar-team"]\').click(); return true;');
  await waitFor(() => has('[data-testid="drawer-open-team-home"]'), 'the team panel');
  const opened = await clickToPaint('[data-testid="drawer-open-team-home"]', READY.settings);
  const tabs = Object.fromEntries(Object.keys(READY).map((tab) => [tab, []]));
  /** Tab chosen → painted: from the strip, or from the "全部頁籤" menu (opened untimed) when the strip has no room for it. */
  const tabToPaint = async (tab) => {
    const strip = `[data-testid="tenant-management-tab-${tab}"]`;
    if (await has(strip)) return clickToPaint(strip, READY[tab]);
    await clickWhenUncovered(signedIn.shell, '[data-testid="tenant-management-tabs-overflow"]');
    const find = 'return [...document.querySelectorAll(\'[role="menu"] [role="menuitem"]\')].findIndex((e) => e.textContent.trim() === args[0]);';
    await waitFor(async () => (await signedIn.page(find, [TAB_LABELS[tab]])) >= 0, `"${TAB_LABELS[tab]}" in the tab overflow`);
    return clickToPaint(`[role="menu"] [role="menuitem"]:nth-child(${(await signedIn.page(find, [TAB_LABELS[tab]])) + 1})`, READY[tab]);
  };
  for (let i = 0; i < ROUNDS; i += 1) {
    for (const tab of [...Object.keys(READY).filter((t) => t !== 'settings'), 'settings']) tabs[tab].push(await tabToPaint(tab));
  }
  const reference = median(drawer);
  const against = (values) => `${line(values)} over ${ROUNDS} (target < 300 ms; median ${(median(values) / reference).toFixed(2)} × reference)`;
  console.log(`reference, team panel opened (sidebar click → panel painted): ${line(drawer)} over ${ROUNDS}`);
  console.log(`administration panel opened → first tab's members painted: ${opened.toFixed(1)} ms (target < 300 ms; ${(opened / reference).toFixed(2)} × reference)`);
  for (const [tab, values] of Object.entries(tabs)) console.log(`tab ${tab} chosen → page painted with its data: ${against(values)}`);

  // Each view's figures are printed as soon as they are measured.
  await openAdminTab(signedIn.shell, 'broadcast', TAB_LABELS.broadcast);
  await waitFor(() => has(READY.broadcast), 'the broadcasts read');
  const broadcastForm = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    broadcastForm.push(await clickToPaint('[data-testid="broadcast-create"]', '[data-testid="broadcast-form"]'));
    await signedIn.page('document.querySelector(\'[data-testid="broadcast-form-cancel"]\').click(); return true;');
    await waitFor(() => has('[data-testid="broadcast-create"]'), 'the broadcast list again');
  }
  console.log(`broadcast tab, new broadcast form opened → painted: ${against(broadcastForm)}`);

  await openAdminTab(signedIn.shell, 'robot', TAB_LABELS.robot);
  await waitFor(() => has('[data-testid="robot-choose"]:not([disabled])'), 'the robot settings read');
  const configuration = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    configuration.push(await clickToPaint(...ROBOT_CONFIGURATION));
    await signedIn.page('document.querySelector(\'[data-testid="robot-back"]\').click(); return true;');
    await waitFor(() => has('[data-testid="robot-configure"]'), 'the robot settings again');
  }
  console.log(`robot tab, configuration opened → painted with its knowledge and role: ${against(configuration)}`);
  const robotViews = Object.fromEntries(Object.keys(ROBOT_VIEWS).map((view) => [view, []]));
  for (let i = 0; i < ROUNDS; i += 1) {
    for (const [view, [target, ready]] of Object.entries(ROBOT_VIEWS)) robotViews[view].push(await clickToPaint(target, ready));
    await signedIn.page('document.querySelector(\'[data-testid="robot-back"]\').click(); return true;');
    await waitFor(() => has('[data-testid="robot-choose"]'), 'the robot settings again');
  }
  for (const [view, values] of Object.entries(robotViews)) console.log(`robot tab, ${view} opened → painted with its data: ${against(values)}`);

  await openAdminTab(signedIn.shell, 'quota', TAB_LABELS.quota);
  const addonBuy = '[data-code="MESSAGE_RETENTION"] [data-testid="quota-retention-buy"]';
  await waitFor(() => has(addonBuy), 'the quota page read');
  const addonDialog = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    addonDialog.push(await clickToPaint(addonBuy, '[data-testid="quota-purchase-dialog"] [data-testid="quota-plan"]'));
    await signedIn.shell.session.sendKeys('[data-testid="quota-purchase-dialog"]', '\uE00C');
    await waitFor(async () => !(await has('[data-testid="quota-purchase-dialog"]')), 'the purchase dialog closed');
  }
  console.log(`quota page, retention add-on purchase opened → plans painted: ${against(addonDialog)}`);
});
