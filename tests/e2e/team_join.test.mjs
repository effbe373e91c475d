// Joining a team with an invitation code in the real program: the owner issues the code in the second
// team's administration panel (the code shown is the backend's), and a colleague who is not in that team
// types it into the join-team dialog; the colleague becomes a member and the program switches to the team.
import { after, afterEach, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { startShell, waitFor } from './lib/shell.mjs';
import { pageCall, pageQueries, roomsReady, signInByPhone } from './lib/signed_in.mjs';
import { openTeamHome, openTeamPanel } from './lib/team_home.mjs';

const SECOND_TEAM = 'tenant-demo-2';
const COLLEAGUE = 'acc-demo-2';

describe('joining a team with an invitation code', () => {
  let backend;
  let shell;
  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
  });
  afterEach(async () => {
    await shell?.stop();
    shell = null;
  });
  after(() => backend?.stop());

  it('lets a colleague join the second team with the code its owner was shown', async () => {
    shell = await startShell({ keyring: true });
    await signInByPhone(shell);
    let page = pageCall(shell);
    let q = pageQueries(page);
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
    await shell.stop();

    shell = await startShell({ keyring: true });
    await shell.useWindow('main');
    page = pageCall(shell);
    q = pageQueries(page);
    await waitFor(() => q.has('[data-testid="login-qr"]'), 'the login page');
    const onceToken = (await control('phone')).last.qr;
    await control('phone', { action: 'Scan', onceToken });
    await control('phone', { action: 'Agree', onceToken, accountId: COLLEAGUE });
    await waitFor(() => q.has('[data-testid="workspace"]'), 'the colleague\'s workspace', 60000);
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
    const shownTeam = () => page('return document.querySelector(\'[data-testid="sidebar-team"]\')?.title ?? "";');
    await waitFor(async () => (await shownTeam()).startsWith('第二'), 'the joined team shown').catch(async (error) => {
      throw new Error(`${error.message}; the sidebar names: ${await shownTeam()}`);
    });
  });
});
