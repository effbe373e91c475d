// The team's channels and service settings in the real program against the development backend: the owner
// binds LINE Login and LINE OA with their credentials and unbinds them (LINE OA first), binds Facebook
// through the authorisation page the backend plays (opened in the system's browser, completed or refused
// through the backend's control API), sees a refused save with the backend's own message, and finds a saved
// setting again after the program restarts.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { control } from './lib/dev_backend.mjs';
import { homeWithRecorder } from './lib/opener.mjs';
import { programPerTest } from './lib/program_per_test.mjs';
import { clickWhenUncovered, typeInto, waitFor } from './lib/shell.mjs';
import { pageCall, pageQueries, signInRemembered } from './lib/signed_in.mjs';
import { ADMIN_PANEL, openTeamHome } from './lib/team_home.mjs';

const TEAM = 'tenant-demo-1';
const LINE = { providerId: '1234567890', channelId: '2234567890', channelSecret: '0123456789abcdef0123456789abcdef' };

const channels = async () => (await control(`workspace?tenantId=${TEAM}&kind=admin`)).channels ?? {};

async function openTab(shell, q, tab) {
  await openTeamHome(shell);
  await waitFor(() => q.has(`[data-testid="tenant-management-tab-${tab}"]`), `the ${tab} tab`, 30000);
  await clickWhenUncovered(shell, `[data-testid="tenant-management-tab-${tab}"]`);
  await waitFor(async () => (await q.has(ADMIN_PANEL)) && (await pageCall(shell)(`return document.querySelector('${ADMIN_PANEL}').dataset.activeTab;`)) === tab, `the ${tab} page`);
}

const toasts = (page) => page('return [...document.querySelectorAll("[data-sonner-toast]")].map((t) => t.textContent);');

describe('team channels and settings', () => {
  const program = programPerTest();

  it('binds LINE Login and LINE OA with checked credentials, and unbinds LINE OA before LINE Login', async () => {
    const { shell, page, q } = await program.start();
    await openTab(shell, q, 'channels');
    const action = (id) => `[data-testid="tenant-channel-action-${id}"]`;
    await waitFor(() => q.has(action('line-login')), 'the channel cards');
    assert.equal(await page('return document.querySelector(args[0]).disabled;', [action('line')]), true, 'LINE OA waits for LINE Login');

    await shell.session.click(action('line-login'));
    await waitFor(() => q.has('[data-testid="tenant-channel-line-dialog"]'), 'the binding dialog');
    await typeInto(shell, '[data-testid="tenant-channel-line-providerId"]', LINE.providerId);
    await typeInto(shell, '[data-testid="tenant-channel-line-channelId"]', '22345 67890');
    await typeInto(shell, '[data-testid="tenant-channel-line-channelSecret"]', LINE.channelSecret);
    await shell.session.click('[data-testid="tenant-channel-line-confirm"]');
    await waitFor(() => q.has('[data-testid="tenant-channel-line-channelId-problem"]'), 'the problem with the channel id');
    assert.equal((await channels()).lineLogin, undefined, 'nothing sent with a bad credential');
    await typeInto(shell, '[data-testid="tenant-channel-line-channelId"]', LINE.channelId);
    await shell.session.click('[data-testid="tenant-channel-line-confirm"]');
    await waitFor(async () => (await page('return document.querySelector(\'[data-testid="tenant-channel-line-login"]\')?.dataset.bound;')) === 'true', 'LINE Login shown bound');
    assert.equal((await channels()).lineLogin.channelId, LINE.channelId);
    assert.ok((await q.text('[data-testid="tenant-channel-line-login"]')).includes(LINE.channelId));

    await waitFor(async () => !(await page('return document.querySelector(args[0]).disabled;', [action('line')])), 'LINE OA open to binding');
    await shell.session.click(action('line'));
    await waitFor(() => q.has('[data-testid="tenant-channel-line-dialog"]'), 'the LINE OA dialog');
    for (const [field, value] of Object.entries(LINE)) await typeInto(shell, `[data-testid="tenant-channel-line-${field}"]`, value);
    await shell.session.click('[data-testid="tenant-channel-line-confirm"]');
    await waitFor(async () => (await page('return document.querySelector(\'[data-testid="tenant-channel-line"]\')?.dataset.bound;')) === 'true', 'LINE OA shown bound');
    assert.equal((await channels()).line.channelId, LINE.channelId);

    await shell.session.click(action('line-login'));
    const step = () => page('return document.querySelector(\'[data-testid="tenant-channel-unbind-step"]\')?.dataset.step ?? null;');
    await waitFor(async () => (await step()) === 'line-first', 'the LINE OA step first');
    await shell.session.click('[data-testid="tenant-channel-unbind-confirm"]');
    await waitFor(async () => (await step()) === 'confirm', 'the LINE Login step');
    assert.equal((await channels()).line, undefined, 'LINE OA unbound first');
    assert.ok((await channels()).lineLogin, 'LINE Login still bound');
    await shell.session.click('[data-testid="tenant-channel-unbind-confirm"]');
    await waitFor(async () => (await page('return document.querySelector(\'[data-testid="tenant-channel-line-login"]\')?.dataset.bound;')) === 'false', 'LINE Login shown unbound');
    assert.deepEqual(Object.keys(await channels()), []);
  });

  it('binds Facebook once the authorisation opened in the browser completes, and shows a refused one', async () => {
    const recorder = homeWithRecorder();
    const { shell, page, q } = await program.start({ home: recorder.home });
    await openTab(shell, q, 'channels');
    const metaStep = () => page('return document.querySelector(\'[data-testid="tenant-channel-meta-step"]\')?.dataset.step ?? null;');

    const authorise = async (card) => {
      const before = recorder.opened().split('\n').filter(Boolean).length;
      await shell.session.click(`[data-testid="tenant-channel-action-${card}"]`);
      await waitFor(async () => (await metaStep()) === 'ready', 'the authorisation dialog');
      await shell.session.click('[data-testid="tenant-channel-meta-open"]');
      await waitFor(async () => (await metaStep()) === 'waiting', 'waiting for the authorisation');
      await waitFor(() => recorder.opened().split('\n').filter(Boolean).length > before, 'the authorisation page opened in the browser');
      const opened = new URL(recorder.opened().trim().split('\n').at(-1));
      assert.equal(opened.pathname, '/meta/oauth/authorize');
      return opened.searchParams.get('state');
    };

    await control('meta-oauth', { state: await authorise('instagram'), action: 'Reject', errorMessage: '使用者拒絕授權' });
    await waitFor(async () => (await metaStep()) === 'failed', 'the refusal shown');
    assert.equal(await q.text('[data-testid="tenant-channel-meta-status"]'), '使用者拒絕授權');
    assert.equal((await channels()).instagram, undefined);
    await shell.session.click('[data-testid="tenant-channel-meta-back"]');
    await waitFor(async () => (await metaStep()) === 'ready', 'back to the start');
    await shell.session.sendKeys('[data-testid="tenant-channel-meta-open"]', '\uE00C');
    await waitFor(async () => (await metaStep()) === null, 'the dialog closed');

    const state = await authorise('facebook');
    await control('meta-oauth', { state, action: 'Complete' });
    await waitFor(async () => (await page('return document.querySelector(\'[data-testid="tenant-channel-facebook"]\')?.dataset.bound;')) === 'true', 'Facebook shown bound');
    assert.equal((await channels()).facebook.name, 'Kova 示範粉專');
    const bind = (await control('requests')).findLast((e) => e.operationName === 'BindFacebookChannel').variables.request;
    assert.deepEqual([bind.channelType, bind.facebookDto.code, bind.facebookDto.serviceNumberId], ['Facebook', 'fb-page-demo-1', 'sn-demo-1'], 'the page sent in its own part');
    assert.equal((await channels()).facebook.accessToken, undefined, 'the page token is not kept in the channel list');
    assert.ok((await toasts(page)).some((text) => text.includes('綁定成功')));
  });

  it('shows the backend\'s reason for a refused save and keeps the input; a saved setting is read back after a restart', async () => {
    let { shell, page, q } = await program.start();
    await openTab(shell, q, 'service');
    const workTime = '[data-testid="tenant-service-workTime"]';
    await waitFor(() => q.has(workTime), 'the service settings');
    await typeInto(shell, workTime, '08:30-17:30');
    await typeInto(shell, '[data-testid="tenant-service-nonWorkTimeGreetings"]', '非服務時段，明天回覆您');

    const saveEnabled = () => page('return !document.querySelector(\'[data-testid="tenant-service-save"]\').disabled;');
    await waitFor(saveEnabled, 'the save enabled').catch(async (error) => {
      const seen = await page('return [document.querySelector(args[0]).value, ...[...document.querySelectorAll("[data-testid=tenant-service-tab] .text-red-600")].map((e) => e.textContent)].join(" | ");', [workTime]);
      throw new Error(`${error.message}; on screen: ${seen}`);
    });
    await control('fault', { match: { operationName: 'SaveServiceNumberConfig' }, envelope: { success: false, msg: '服務時段與排班衝突', code: 'CONFLICT' }, times: 1 });
    await shell.session.click('[data-testid="tenant-service-save"]');
    await waitFor(async () => (await q.text('[data-testid="tenant-service-message"]')) === '服務時段與排班衝突', 'the backend\'s reason shown');
    assert.equal(await page('return document.querySelector(args[0]).value;', [workTime]), '08:30-17:30', 'the input kept');

    await shell.session.click('[data-testid="tenant-service-save"]');
    await waitFor(async () => (await page('return document.querySelector(\'[data-testid="tenant-service-message"]\')?.getAttribute("role");')) === 'status', 'the save confirmed');
    const config = (await control(`workspace?tenantId=${TEAM}&kind=admin`)).config;
    assert.equal(Object.values(config)[0].workTime, '08:30-17:30');

    shell = await program.launch({ home: shell.home });
    await signInRemembered(shell);
    page = pageCall(shell);
    q = pageQueries(page);
    await openTab(shell, q, 'service');
    await waitFor(() => q.has(workTime), 'the service settings after the restart');
    assert.equal(await page('return document.querySelector(args[0]).value;', [workTime]), '08:30-17:30');
  });
});
