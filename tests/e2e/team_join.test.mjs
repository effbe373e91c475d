// Joining a team with an invitation code in the real program: the owner issues the code in the second
// team's administration panel (the code shown is the backend's), and a colleague who is not in that team
// types it into the join-team dialog; the colleague becomes a member and the program switches to the team.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { control } from './lib/dev_backend.mjs';
import { programPerTest } from './lib/program_per_test.mjs';
import { waitFor } from './lib/shell.mjs';
import { roomsReady } from './lib/signed_in.mjs';
import { openTeamHome, openTeamPanel } from './lib/team_home.mjs';

const SECOND_TEAM = 'tenant-demo-2';
const COLLEAGUE = 'acc-demo-2';

describe('joining a team with an invitation code', () => {
  const program = programPerTest();

  it('lets a colleague join the second team with the code its owner was shown', async () => {
    let { shell, page, q } = await program.start();
    await roomsReady(shell);
    await openTeamPanel(shell);
    await waitFor(() => q.has(`[data-testid="drawer-team-${SECOND_TEAM}"]`), 'the second team listed');
    await shell.session.click(`[data-testid="drawer-team-${SECOND_TEAM}"]`);
    await waitFor(async () => (await control('requests')).some((e) => e.operationName === 'SwitchTenant' && e.variables?.tenantId === SECOND_TEAM), 'the switch to the second team');
    await waitFor(async () => !(await q.has('[data-testid="drawer"]')), 'the panel closed');
    await openTeamHome(shell);
    await waitFor(() => q.has('[data-testid="tenant-invite-open"]'), 'the owner\'s invitation button', 30000);
    await shell.session.click('[data-testid="tenant-invite-open"]');
    await waitFor(async () => !!(await q.text('[data-testid="tenant-invite-code"]')), 'the invitation code');
    const code = await q.text('[data-testid="tenant-invite-code"]');
    assert.ok((await control(`workspace?tenantId=${SECOND_TEAM}&kind=admin`)).invitations[code], `the code ${code} was issued for the second team`);

    ({ shell, page, q } = await program.start({ reset: false, accountId: COLLEAGUE }));
    await roomsReady(shell);
    await openTeamPanel(shell);
    assert.equal(await q.has(`[data-testid="drawer-team-${SECOND_TEAM}"]`), false, 'not yet in the second team');
    const since = (await control('requests')).at(-1)?.seq ?? 0;
    await shell.session.click('[data-testid="drawer-join"]');
    await waitFor(() => q.has('[data-testid="join-team-code"]'), 'the join-team dialog');
    await shell.session.sendKeys('[data-testid="join-team-code"]', code);
    await shell.session.click('[data-testid="join-team-submit"]');
    await waitFor(async () => !(await q.has('[data-testid="drawer-join-dialog"]')), 'the dialog closed on success');
    await waitFor(async () => (await control(`requests?since=${since}`)).some((e) => e.operationName === 'SwitchTenant' && e.variables?.tenantId === SECOND_TEAM), 'the switch to the joined team');
    const { accounts } = await control('workspace');
    assert.ok(accounts[COLLEAGUE].tenantIds.includes(SECOND_TEAM), 'the colleague is a member of the second team');
    // The sidebar's team button names the team now shown.
    const shownTeam = () => page('return document.querySelector(\'[data-testid="sidebar-team"]\')?.getAttribute("aria-label") ?? "";');
    await waitFor(async () => (await shownTeam()).startsWith('第二'), 'the joined team shown').catch(async (error) => {
      throw new Error(`${error.message}; the sidebar names: ${await shownTeam()}`);
    });
  });
});
