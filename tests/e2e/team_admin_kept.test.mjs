// What the administration pages keep between openings, in the real program against the development backend:
// the service tab sends the robot settings back beside its own, so a robot save made after the service tab was
// read must not be undone by the next service save; and what one account read must never show to the account
// signed in after it on the same program (the backend's settings are changed while nobody is signed in, so an
// answer kept from before would show the old value).
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { BACKEND, control, mutationAs } from './lib/dev_backend.mjs';
import { programPerTest } from './lib/program_per_test.mjs';
import { clickWhenUncovered, typeInto, waitFor } from './lib/shell.mjs';
import { signInByPhone } from './lib/signed_in.mjs';
import { ADMIN_PANEL, openAdminTab, openTeamHome, openTeamPanel } from './lib/team_home.mjs';

const TEAM = 'tenant-demo-1';
const SERVICE_NUMBER = 'sn-demo-1';
const OWNER = { token: 'kept-owner-token', tenantId: TEAM };
const COLLEAGUE = { accountId: 'acc-demo-2', employeeId: 'emp-demo-2' };
const WORK_TIME = '[data-testid="tenant-service-workTime"]';

const admin = async () => control(`workspace?tenantId=${TEAM}&kind=admin`);
const storedRobot = async () => (await admin()).robot?.[SERVICE_NUMBER];
const storedConfig = async () => (await admin()).config?.[SERVICE_NUMBER];

// What the page shows of each, looked at on every change of the page (undefined while it is not there).
const SHOWN = {
  workTime: `document.querySelector('${WORK_TIME}')?.value`,
  broadcasts: `(() => {
    const tab = document.querySelector('[data-testid="broadcast-tab"]');
    if (!tab || tab.querySelector('[data-testid="broadcast-loading"]')) return undefined;
    return [...tab.querySelectorAll('[data-testid="broadcast-card-name"]')].map((e) => e.textContent).join('|') || 'none';
  })()`,
};

/** Starts recording every distinct value of SHOWN the page shows, from its next change on. */
const recordShown = (page) =>
  page(`
    const shown = { ${Object.entries(SHOWN).map(([name, value]) => `${name}: () => ${value}`).join(', ')} };
    window.__shown = Object.fromEntries(Object.keys(shown).map((name) => [name, []]));
    const look = () => {
      for (const [name, read] of Object.entries(shown)) {
        const value = read();
        const seen = window.__shown[name];
        if (value !== undefined && seen[seen.length - 1] !== value) seen.push(value);
      }
    };
    window.__shownObserver?.disconnect();
    window.__shownObserver = new MutationObserver(look);
    window.__shownObserver.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    return true;`);

/** A broadcast created through the backend's API as the owner (its request type is named apart from the operation). */
async function createBroadcastAsOwner(name) {
  const response = await fetch(`${BACKEND}/graphql`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', satoken: OWNER.token, 'x-tenant-id': TEAM },
    body: JSON.stringify({
      operationName: 'CreateBroadcast',
      query: 'mutation CreateBroadcast($request: BroadcastCreateRequest!) { createBroadcast(request: $request) { success msg } }',
      variables: { request: { serviceNumberId: SERVICE_NUMBER, name, labelIds: ['label-kept'], content: [{ type: 'Text', text: '新品上市' }], broadcastTime: null } },
    }),
  });
  const body = await response.json();
  assert.equal(body.data?.createBroadcast?.success, true, JSON.stringify(body));
}

describe('administration pages: what is kept', () => {
  const program = programPerTest();

  it('a robot save is not undone by a service save made after it', async () => {
    const { shell, page, q } = await program.start();
    const click = (selector) => clickWhenUncovered(shell, selector);
    await openTeamHome(shell);
    // The service tab reads its settings and the robot settings beside them, and keeps both.
    await openAdminTab(shell, 'service', '服務設定');
    await waitFor(() => q.has(WORK_TIME), 'the service settings');

    await openAdminTab(shell, 'robot', '分身設定');
    await waitFor(() => q.has('[data-testid="robot-save"]:not([disabled])'), 'the robot settings read');
    await click('[data-testid="robot-useConsultAI"]');
    await typeInto(shell, '[data-testid="robot-timeout"]', '17');
    await click('[data-testid="robot-save"]');
    await waitFor(async () => (await storedRobot())?.robotTimeoutTime === 17, 'the robot settings saved');
    assert.equal((await storedRobot()).useConsultAI, true);

    const since = (await control('requests')).length;
    await openAdminTab(shell, 'service', '服務設定');
    await waitFor(() => q.has(WORK_TIME), 'the service settings again');
    await typeInto(shell, WORK_TIME, '07:00-19:00');
    await typeInto(shell, '[data-testid="tenant-service-nonWorkTimeGreetings"]', '下班了，明天回覆您');
    await waitFor(() => page('return !document.querySelector(\'[data-testid="tenant-service-save"]\').disabled;'), 'the save enabled');
    await click('[data-testid="tenant-service-save"]');
    await waitFor(async () => (await page('return document.querySelector(\'[data-testid="tenant-service-message"]\')?.getAttribute("role");')) === 'status', 'the save confirmed');

    assert.equal((await storedConfig()).workTime, '07:00-19:00');
    // Both were saved together, and the robot settings went back as the robot tab left them.
    const saves = (await control('requests')).slice(since).filter((e) => e.operationName === 'SaveServiceNumberRobot');
    assert.equal(saves.length, 1, 'the robot settings saved beside the service settings');
    assert.deepEqual([saves[0].variables.request.robotTimeoutTime, saves[0].variables.request.useConsultAI], [17, true]);
    const robot = await storedRobot();
    assert.deepEqual([robot.robotTimeoutTime, robot.useConsultAI], [17, true]);

    await openAdminTab(shell, 'robot', '分身設定');
    await waitFor(() => q.has('[data-testid="robot-save"]:not([disabled])'), 'the robot settings read again');
    assert.equal(await page('return document.querySelector(args[0]).value;', ['[data-testid="robot-timeout"]']), '17');
    assert.equal(await page('return document.querySelector(args[0]).checked;', ['[data-testid="robot-useConsultAI"]']), true);
  });

  it('after sign-out, the next account sees only what it read itself', async () => {
    const prepare = async () => {
      await control('tokens', { token: OWNER.token, accountId: 'acc-demo-1' });
      // The colleague administers the team too, so both see the service and broadcast tabs.
      const promoted = await mutationAs(OWNER, 'SetMemberPrivilege', 'setMemberPrivilege', { serviceNumberId: SERVICE_NUMBER, memberId: COLLEAGUE.employeeId, privilege: 'Manager' });
      assert.equal(promoted.success, true, JSON.stringify(promoted));
    };
    const { shell, page, q } = await program.start({ prepare });
    const workTime = () => page('return document.querySelector(args[0])?.value;', [WORK_TIME]);
    await openTeamHome(shell);
    await openAdminTab(shell, 'service', '服務設定');
    await waitFor(async () => !!(await workTime()), 'the owner\'s service settings');
    assert.notEqual(await workTime(), '10:00-16:00');
    await openAdminTab(shell, 'broadcast', '群發');
    await waitFor(() => q.has('[data-testid="broadcast-tab"] :is([data-testid="broadcast-empty"], [data-testid="broadcast-card-name"])'), 'the owner\'s broadcasts');

    await openTeamPanel(shell);
    await clickWhenUncovered(shell, '[data-testid="drawer-logout"]');
    await clickWhenUncovered(shell, '[data-testid="drawer-logout-confirm"]');
    await waitFor(() => q.has('[data-testid="login-page"]'), 'the login page');

    // Changed while nobody is signed in on the program.
    const saved = await mutationAs(OWNER, 'SaveServiceNumberConfig', 'saveServiceNumberConfig', { ...(await storedConfig()), serviceNumberId: SERVICE_NUMBER, workTime: '10:00-16:00' });
    assert.equal(saved.success, true, JSON.stringify(saved));
    await createBroadcastAsOwner('保留測試群發');

    await signInByPhone(shell, { accountId: COLLEAGUE.accountId });
    await openTeamHome(shell);
    await waitFor(async () => (await page(`return document.querySelector('${ADMIN_PANEL}').dataset.privilege;`)) === 'Manager', 'the colleague\'s privilege read');
    await recordShown(page);
    await openAdminTab(shell, 'service', '服務設定');
    await waitFor(async () => (await workTime()) === '10:00-16:00', 'the colleague\'s own read of the service settings');
    await openAdminTab(shell, 'broadcast', '群發');
    await waitFor(async () => (await q.text('[data-testid="broadcast-card-name"]')) === '保留測試群發', 'the colleague\'s own read of the broadcasts');
    const shown = await page('return window.__shown;');
    assert.deepEqual(shown.workTime, ['10:00-16:00'], 'the old working hours never shown');
    assert.ok(shown.broadcasts.length > 0 && shown.broadcasts.every((names) => names.includes('保留測試群發')), `the old broadcast list never shown: ${JSON.stringify(shown.broadcasts)}`);
  });
});
