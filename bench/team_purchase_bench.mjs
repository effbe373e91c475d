// The robot purchase in the real shell with the development backend's `large` team: the team panel opened
// from the sidebar (the reference, measured the same way in the same run), then in the robot tab the team's
// robots ("我的機器人") and the purchase view ("購買新的機器人") each opened → painted with what they read
// (the robot cards; the packages and the points balance). Click → painted, timed in the page (click given by
// the page, end at the next animation frame after the content shows). Prints figures; asserts nothing.
// Run: tests/e2e/run.sh bench/team_purchase_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { after, before, it } from 'node:test';
import { control } from '../tests/e2e/lib/dev_backend.mjs';
import { roomsReady, startSignedIn } from '../tests/e2e/lib/signed_in.mjs';
import { waitFor } from '../tests/e2e/lib/shell.mjs';
import { openAdminTab, openTeamHome } from '../tests/e2e/lib/team_home.mjs';

const ROUNDS = Number(process.env.KOVA_BENCH_ROUNDS ?? 5);
const ROBOTS_READY = '[data-testid="robot-my-robots"] [data-testid="robot-card"]';

let signedIn;
before(async () => {
  signedIn = await startSignedIn({ prepare: () => control('seed', { name: 'large' }) });
  await roomsReady(signedIn.shell);
});
after(() => signedIn?.stop());

/** Clicks `target` from inside the page and answers the milliseconds until `ready` holds and a frame is painted. */
function clickToPaint(target, ready) {
  return signedIn.page(`
    const start = performance.now();
    document.querySelector(args[0]).click();
    await new Promise((resolve) => {
      const check = () => (new Function(args[1])() ? resolve() : requestAnimationFrame(check));
      check();
    });
    return (await new Promise(requestAnimationFrame)) - start;`, [target, ready]);
}
const shows = (selector) => `return document.querySelector(${JSON.stringify(selector)}) !== null;`;
const purchaseReady = `return document.querySelectorAll('[data-testid="robot-package"]').length > 0 && document.querySelector('[data-testid="robot-purchase-balance"]')?.textContent === '1000';`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const line = (values) => `median ${median(values).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms`;

it('prints the robot purchase\'s figures', async () => {
  const { has, shell } = signedIn;
  const drawer = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    drawer.push(await clickToPaint('[data-testid="sidebar-team"]', shows('[data-testid="drawer-open-team-home"]')));
    await shell.session.sendKeys('[data-testid="drawer"]', '\uE00C');
    await waitFor(async () => !(await has('[data-testid="drawer"]')), 'the team panel closed');
  }
  await openTeamHome(shell);
  await openAdminTab(shell, 'robot', '分身設定');
  await waitFor(() => has('[data-testid="robot-choose"]:not([disabled])'), 'the robot settings read');
  const robots = [];
  const purchase = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    robots.push(await clickToPaint('[data-testid="robot-choose"]', shows(ROBOTS_READY)));
    purchase.push(await clickToPaint('[data-testid="robot-buy"]', purchaseReady));
    await signedIn.page('document.querySelector(\'[data-testid="robot-back"]\').click(); return true;');
    await waitFor(() => has('[data-testid="robot-choose"]'), 'the settings view again');
  }
  const reference = median(drawer);
  console.log(`reference, team panel opened (sidebar click → panel painted): ${line(drawer)} over ${ROUNDS}`);
  console.log(`my robots opened → robot cards painted: ${line(robots)} over ${ROUNDS} (target < 300 ms; median ${(median(robots) / reference).toFixed(2)} × reference)`);
  console.log(`purchase opened → packages and points painted: ${line(purchase)} over ${ROUNDS} (target < 300 ms; median ${(median(purchase) / reference).toFixed(2)} × reference)`);
});
