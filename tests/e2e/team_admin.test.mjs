// The team's administration panel in the real program against the development backend: the owner opens it
// from the team panel, renames the service number, invites (the code shown is the one the backend issued)
// and names and revokes a manager; a plain member of the same team sees only the team's home tab.
import { after, afterEach, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { clickWhenUncovered, startShell, waitFor } from './lib/shell.mjs';
import { pageCall, pageQueries, signInByPhone } from './lib/signed_in.mjs';
import { ADMIN_PANEL, openTeamHome } from './lib/team_home.mjs';

const TEAM = 'tenant-demo-1';
const SERVICE_NUMBER = 'sn-demo-1';
const COLLEAGUE = { accountId: 'acc-demo-2', employeeId: 'emp-demo-2' };

async function teamPart(kind) {
  return control(`workspace?tenantId=${TEAM}&kind=${kind}`);
}
const colleagueRow = async () => (await teamPart('serviceMembers'))[SERVICE_NUMBER].find((m) => m.memberId === COLLEAGUE.employeeId);

const tabsOf = (page) => page('return [...document.querySelectorAll(\'[data-testid^="tenant-management-tab-"]\')].map((e) => e.dataset.testid).filter((id) => !id.endsWith("-tabs"));');

describe('team administration', () => {
  let backend;
  let shell;
  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
  });
  // Each test signs in its own program; the one before is stopped whatever happened to it, so no
  // program outlives its test and holds the single-instance lock for the tests after it.
  afterEach(async () => {
    await shell?.stop();
    shell = null;
  });
  after(() => backend?.stop());

  it('lets the owner rename the service number, invite with the backend\'s code and name a manager', async () => {
    shell = await startShell({ keyring: true });
    await signInByPhone(shell);
    const page = pageCall(shell);
    const q = pageQueries(page);
    await openTeamHome(shell);
    await waitFor(async () => (await page(`return document.querySelector('${ADMIN_PANEL}').dataset.privilege;`)) === 'Owner', 'the owner privilege read');

    await waitFor(() => q.has('[data-testid="tenant-service-number-name-edit"]'), 'the service number loaded');
    await clickWhenUncovered(shell, '[data-testid="tenant-service-number-name-edit"]');
    await shell.session.sendKeys('[data-testid="tenant-service-number-name-input"]', '\uE009a\uE009新的服務號\uE007');
    await waitFor(async () => (await q.text('[data-testid="tenant-service-number-name"]')) === '新的服務號', 'the new name shown');
    assert.equal((await teamPart('serviceNumbers'))[SERVICE_NUMBER].name, '新的服務號');

    await shell.session.click('[data-testid="tenant-invite-open"]');
    await waitFor(async () => !!(await q.text('[data-testid="tenant-invite-code"]')) && (await q.has('[data-testid="tenant-invite-qr"]')), 'the invitation code and its QR code');
    const code = await q.text('[data-testid="tenant-invite-code"]');
    const issued = (await teamPart('admin')).invitations;
    assert.ok(issued[code], `the code ${code} is one the backend issued`);
    assert.equal(issued[code].type, 'JoinServiceNumber');
    await shell.session.click('[data-testid="tenant-invite-done"]');

    const row = `[data-testid="tenant-member-${COLLEAGUE.employeeId}"]`;
    await waitFor(() => q.has(`[data-testid="tenant-member-promote-${COLLEAGUE.employeeId}"]`), 'the colleague\'s row');
    await shell.session.click(`[data-testid="tenant-member-promote-${COLLEAGUE.employeeId}"]`);
    await waitFor(async () => (await page('return document.querySelector(args[0])?.dataset.privilege;', [row])) === 'Manager', 'the colleague shown as manager');
    assert.equal((await colleagueRow()).privilege, 'Manager');
    await shell.session.click(`[data-testid="tenant-member-demote-${COLLEAGUE.employeeId}"]`);
    await waitFor(async () => (await page('return document.querySelector(args[0])?.dataset.privilege;', [row])) === 'Common', 'the colleague a member again');
    assert.equal((await colleagueRow()).privilege, 'Common');
  });

  it('shows a plain member only the team\'s home tab, without the owner\'s controls', async () => {
    shell = await startShell({ keyring: true });
    await shell.useWindow('main');
    await waitFor(() => shell.evaluate('return document.querySelector(\'[data-testid="login-qr"]\') !== null;').then((a) => a.value), 'the login page');
    const onceToken = (await control('phone')).last.qr;
    await control('phone', { action: 'Scan', onceToken });
    await control('phone', { action: 'Agree', onceToken, accountId: COLLEAGUE.accountId });
    const page = pageCall(shell);
    const q = pageQueries(page);
    await waitFor(() => q.has('[data-testid="workspace"]'), 'the workspace', 60000);
    await openTeamHome(shell);
    await waitFor(async () => (await page(`return document.querySelector('${ADMIN_PANEL}').dataset.privilege;`)) === 'Common', 'the member privilege read');
    assert.deepEqual(await tabsOf(page), ['tenant-management-tab-settings']);
    assert.equal(await q.has('[data-testid="tenant-service-number-name-edit"]'), false);
    assert.equal(await q.has('[data-testid="tenant-invite-open"]'), false);
    assert.equal(await q.has('[data-testid^="tenant-member-promote-"]'), false);
  });
});
