// The team's administration panel in the real shell with the development backend's `large` team: the team
// panel opened from the sidebar (the reference, measured the same way in the same run), the administration
// panel opened from it → its first tab's members painted, and each tab chosen → its page painted with what
// it read from the backend. Click → painted, timed in the page (click given by the page, end at the next
// animation frame after the content shows). Then in the robot tab the team's robots and the robot purchase
// view (its packages and the points balance) each opened → painted, and on the quota page the retention
// add-on purchase dialog opened → its plans painted. Prints figures; asserts nothing.
// Run: tests/e2e/run.sh bench/team_admin_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { after, before, it } from 'node:test';
import { control } from '../tests/e2e/lib/dev_backend.mjs';
import { roomsReady, startSignedIn } from '../tests/e2e/lib/signed_in.mjs';
import { waitFor } from '../tests/e2e/lib/shell.mjs';
import { openAdminTab } from '../tests/e2e/lib/team_home.mjs';

const ROUNDS = Number(process.env.KOVA_BENCH_ROUNDS ?? 5);
// What shows once each tab's page has what it read.
const READY = {
  settings: '[data-testid="tenant-settings-tab"] [data-testid^="tenant-member-"][data-privilege]',
  service: '[data-testid="tenant-service-workTime"]',
  channels: '[data-testid="tenant-channel-line-login"] [data-testid="tenant-channel-action-line-login"]:not([disabled])',
};
const ROBOT_VIEWS = {
  'my robots': ['[data-testid="robot-choose"]', '[data-testid="robot-my-robots"] [data-testid="robot-card"]'],
  purchase: ['[data-testid="robot-buy"]', ['[data-testid="robot-purchase"] [data-testid="robot-package"]', '[data-testid="robot-purchase-balance"]']],
};

let signedIn;
before(async () => {
  signedIn = await startSignedIn({ prepare: () => control('seed', { name: 'large' }) });
  await roomsReady(signedIn.shell);
});
after(() => signedIn?.stop());

/** Clicks `target` from inside the page and answers the milliseconds until `ready` (a selector, or several that must all match) shows and a frame is painted. */
function clickToPaint(target, ready) {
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
  for (let i = 0; i < ROUNDS; i += 1) {
    for (const tab of ['service', 'channels', 'settings']) tabs[tab].push(await clickToPaint(`[data-testid="tenant-management-tab-${tab}"]`, READY[tab]));
  }
  await openAdminTab(signedIn.shell, 'robot', '分身設定');
  await waitFor(() => has('[data-testid="robot-choose"]:not([disabled])'), 'the robot settings read');
  const robotViews = Object.fromEntries(Object.keys(ROBOT_VIEWS).map((view) => [view, []]));
  for (let i = 0; i < ROUNDS; i += 1) {
    for (const [view, [target, ready]] of Object.entries(ROBOT_VIEWS)) robotViews[view].push(await clickToPaint(target, ready));
    await signedIn.page('document.querySelector(\'[data-testid="robot-back"]\').click(); return true;');
    await waitFor(() => has('[data-testid="robot-choose"]'), 'the robot settings again');
  }
  await openAdminTab(signedIn.shell, 'quota', '我的配額');
  const addonBuy = '[data-code="MESSAGE_RETENTION"] [data-testid="quota-retention-buy"]';
  await waitFor(() => has(addonBuy), 'the quota page read');
  const addonDialog = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    addonDialog.push(await clickToPaint(addonBuy, '[data-testid="quota-purchase-dialog"] [data-testid="quota-plan"]'));
    await signedIn.shell.session.sendKeys('[data-testid="quota-purchase-dialog"]', '\uE00C');
    await waitFor(async () => !(await has('[data-testid="quota-purchase-dialog"]')), 'the purchase dialog closed');
  }
  const reference = median(drawer);
  console.log(`reference, team panel opened (sidebar click → panel painted): ${line(drawer)} over ${ROUNDS}`);
  console.log(`administration panel opened → first tab's members painted: ${opened.toFixed(1)} ms (target < 300 ms; ${(opened / reference).toFixed(2)} × reference)`);
  for (const [tab, values] of Object.entries(tabs)) {
    console.log(`tab ${tab} chosen → page painted with its data: ${line(values)} over ${ROUNDS} (target < 300 ms; median ${(median(values) / reference).toFixed(2)} × reference)`);
  }
  for (const [view, values] of Object.entries(robotViews)) {
    console.log(`robot tab, ${view} opened → painted with its data: ${line(values)} over ${ROUNDS} (target < 300 ms; median ${(median(values) / reference).toFixed(2)} × reference)`);
  }
  console.log(`quota page, retention add-on purchase opened → plans painted: ${line(addonDialog)} over ${ROUNDS} (target < 300 ms; median ${(median(addonDialog) / reference).toFixed(2)} × reference)`);
});
