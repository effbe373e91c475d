// The team's administration panel in the real program against the development backend: the owner opens it
// from the team panel, renames the service number, invites (the code shown is the one the backend issued)
// and names and revokes a manager; a plain member of the same team sees only the team's home tab.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { control } from './lib/dev_backend.mjs';
import { programPerTest } from './lib/program_per_test.mjs';
import { clickWhenUncovered, waitFor } from './lib/shell.mjs';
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
  const program = programPerTest();

  it('lets the owner rename the service number, invite with the backend\'s code and name a manager', async () => {
    const { shell, page, q } = await program.start();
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
    const { shell, page, q } = await program.start({ accountId: COLLEAGUE.accountId });
    await openTeamHome(shell);
    await waitFor(async () => (await page(`return document.querySelector('${ADMIN_PANEL}').dataset.privilege;`)) === 'Common', 'the member privilege read');
    assert.deepEqual(await tabsOf(page), ['tenant-management-tab-settings']);
    assert.equal(await q.has('[data-testid="tenant-service-number-name-edit"]'), false);
    assert.equal(await q.has('[data-testid="tenant-invite-open"]'), false);
    assert.equal(await q.has('[data-testid^="tenant-member-promote-"]'), false);
  });
});
