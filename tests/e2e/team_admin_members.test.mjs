// The team's home in the real program against the development backend, driven with clicks and keys: the
// owner changes the service number's avatar (a file that is not a picture is refused before anything is
// sent), reads the invitation's and the WebChat share link's QR codes back with zbarimg, copies the
// invitation code (read back with xclip) and removes a member; a plain member who opens the team's home by
// its address sees only the home tab, and the backend hears no administration request from them; a
// customer of a label opens that customer's chat room; the robot's knowledge stops polling once its view
// is closed.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createDecipheriv } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { QR_KEY, control, mutationAs } from './lib/dev_backend.mjs';
import { chooseInFileDialog, withoutRecentFiles } from './lib/file_dialog.mjs';
import { programPerTest } from './lib/program_per_test.mjs';
import { clickWhenUncovered, makeHome, waitFor } from './lib/shell.mjs';
import { roomsReady } from './lib/signed_in.mjs';
import { ADMIN_PANEL, openAdminTab, openTeamHome } from './lib/team_home.mjs';

const TEAM = 'tenant-demo-1';
const SERVICE_NUMBER = 'sn-demo-1';
const COLLEAGUE = { accountId: 'acc-demo-2', employeeId: 'emp-demo-2' };
// A picture other than the backend's default avatar, so that what the page shows can be told from it.
const PICTURE = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64');
// Reads that only the pages a plain member may not open make.
const ADMIN_OPERATIONS = new Set([
  'ServiceNumberConfigItem', 'ServiceNumberWebchatItem', 'InboundReasonList', 'ServiceNumberRobotItem', 'MyRobotList', 'TenantQuotaUsageDetail', 'BroadcastList',
]);

const teamPart = (kind) => control(`workspace?tenantId=${TEAM}&kind=${kind}`);
const clipboard = () => execFileSync('xclip', ['-selection', 'clipboard', '-o'], { timeout: 10000 }).toString();
const lastSeq = async () => (await control('requests')).at(-1)?.seq ?? 0;
const operationsSince = async (seq) => (await control(`requests?since=${seq}`)).filter((e) => e.kind === 'graphql').map((e) => e.operationName);

/** What the QR code in a data URL says, read by zbarimg from the picture. */
function decodeQr(dataUrl, folder, name) {
  const file = join(folder, `${name}.png`);
  writeFileSync(file, Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64'));
  return execFileSync('zbarimg', ['--raw', '-q', file], { timeout: 20000 }).toString().trim();
}

/** The invitation an invitation link carries, deciphered with the deployment's QR key. */
function invitationOf(link) {
  const decipher = createDecipheriv('aes-128-ecb', Buffer.from(QR_KEY, 'utf8'), null);
  const data = new URL(link).searchParams.get('data');
  return JSON.parse(Buffer.concat([decipher.update(Buffer.from(data, 'base64')), decipher.final()]).toString('utf8'));
}

describe('team home: avatar, invitation, share link and members', () => {
  const program = programPerTest();

  it('changes the avatar, reads both QR codes back, copies the invitation code and removes a member', async () => {
    const home = withoutRecentFiles(makeHome());
    const { shell, page, q } = await program.start({ home });
    const click = (selector) => clickWhenUncovered(shell, selector);
    const src = (selector) => page('return document.querySelector(args[0])?.getAttribute("src") ?? "";', [selector]);
    const folder = home.env.HOME;
    await openTeamHome(shell);
    await waitFor(async () => (await page(`return document.querySelector('${ADMIN_PANEL}').dataset.privilege;`)) === 'Owner', 'the owner privilege read');
    await waitFor(() => q.has('[data-testid="tenant-service-number-avatar-edit"]'), 'the service number card');

    // Text named as a picture is refused with its message, and nothing is sent.
    const notes = join(folder, 'notes.png');
    const picture = join(folder, 'logo.png');
    writeFileSync(notes, 'not a picture');
    writeFileSync(picture, PICTURE);
    const beforeText = await lastSeq();
    await chooseInFileDialog(shell.pid, () => click('[data-testid="tenant-service-number-avatar-edit"]'), notes, () => q.has('[data-testid="tenant-service-number-error"]'));
    assert.equal(await q.text('[data-testid="tenant-service-number-error"]'), '請上傳圖片文件');
    assert.equal((await operationsSince(beforeText)).includes('SetServiceNumberAvatar'), false, 'no avatar request for a text file');

    // A picture is stored on the backend and shown from there.
    await chooseInFileDialog(shell.pid, () => click('[data-testid="tenant-service-number-avatar-edit"]'), picture, async () => (await teamPart('serviceNumbers'))[SERVICE_NUMBER].avatarId?.startsWith('avatar-'));
    const shown = `data:image/png;base64,${PICTURE.toString('base64')}`;
    await waitFor(async () => (await src('[data-testid="tenant-service-number-avatar-image"]')) === shown, 'the new avatar shown');
    assert.equal(await q.has('[data-testid="tenant-service-number-error"]'), false);

    // The invitation: its QR code carries the code shown, and the copy button puts the code on the clipboard.
    await click('[data-testid="tenant-invite-open"]');
    await waitFor(async () => !!(await q.text('[data-testid="tenant-invite-code"]')) && (await src('[data-testid="tenant-invite-qr"]')).startsWith('data:image/'), 'the invitation code and its QR code');
    const code = await q.text('[data-testid="tenant-invite-code"]');
    const invitation = invitationOf(decodeQr(await src('[data-testid="tenant-invite-qr"]'), folder, 'invitation'));
    assert.deepEqual([invitation.code, invitation.joinType, invitation.serviceNumberId, invitation.tenantId], [code, 'JoinServiceNumber', SERVICE_NUMBER, TEAM]);
    assert.ok((await teamPart('admin')).invitations[code], 'the backend issued the code');
    await click('[data-testid="tenant-invite-copy"]');
    await waitFor(() => clipboard() === code, 'the code on the clipboard');
    await click('[data-testid="tenant-invite-done"]');

    // A member removed: the backend agrees and the list no longer shows them.
    const row = `[data-testid="tenant-member-${COLLEAGUE.employeeId}"]`;
    await waitFor(() => q.has(`[data-testid="tenant-member-remove-${COLLEAGUE.employeeId}"]`), 'the colleague\'s row');
    await click(`[data-testid="tenant-member-remove-${COLLEAGUE.employeeId}"]`);
    await click('[data-testid="tenant-member-remove-confirm"]');
    await waitFor(async () => !(await q.has(row)), 'the colleague gone from the list');
    const live = (await teamPart('serviceMembers'))[SERVICE_NUMBER].filter((m) => m.memberId === COLLEAGUE.employeeId && m.status !== 'Delete');
    assert.deepEqual(live, [], 'the backend removed the colleague');

    // The WebChat share link's QR code carries the link shown.
    await openAdminTab(shell, 'webchat', 'WebChat 設定');
    await click('[data-testid="tenant-webchat-share-open"]');
    await waitFor(() => q.has('[data-testid="tenant-webchat-share-link"]'), 'the share link');
    const link = await q.text('[data-testid="tenant-webchat-share-link"]');
    await click('[data-testid="tenant-webchat-share-qr"]');
    await waitFor(async () => (await src('[data-testid="tenant-webchat-share-qr-image"]')).startsWith('data:image/png'), 'the share link\'s QR code');
    assert.equal(decodeQr(await src('[data-testid="tenant-webchat-share-qr-image"]'), folder, 'share'), link);
  });

  it('opens the chat room of a label\'s customer in the chat window', async () => {
    const prepare = async () => {
      const token = `colleague-${Date.now()}`;
      await control('tokens', { token, accountId: COLLEAGUE.accountId });
      assert.equal((await mutationAs({ token, tenantId: TEAM }, 'AddObjectToLabel', 'addObjectToLabel', { labelId: 'label-1', objectIds: ['contact-1'] })).success, true);
    };
    const { shell, q } = await program.start({ prepare });
    await openTeamHome(shell);
    await openAdminTab(shell, 'tags', '標籤管理');
    await waitFor(() => q.has('[data-testid="tags-customer-contact-1"]'), 'the label\'s customer');
    await clickWhenUncovered(shell, '[data-testid="tags-customer-contact-1"]');
    await waitFor(() => q.has('[data-testid="chat-window-room-svc-1"][data-active="true"]'), 'the customer\'s chat room open and active');
  });

  it('stops polling a knowledge entry\'s progress once the knowledge view is closed', async () => {
    const { shell, q } = await program.start();
    const click = (selector) => clickWhenUncovered(shell, selector);
    const polls = async (since) => (await operationsSince(since)).filter((name) => name === 'RobotServiceAttachmentProgress').length;
    await openTeamHome(shell);
    await openAdminTab(shell, 'robot', '分身設定');
    await click('[data-testid="robot-choose"]');
    await click(`[data-testid="robot-card"][data-robot-id="robot-${TEAM}-1"] [data-testid="robot-card-attach"]`);
    await waitFor(async () => (await q.text('[data-testid="robot-current-name"]')) === '客服小幫手', 'the robot attached');
    await click('[data-testid="robot-configure"]');
    await waitFor(async () => (await q.has('[data-testid="robot-knowledge"]')) && !(await q.has('[data-testid="knowledge-busy"]')), 'the knowledge read');

    // The first progress answer is held: the entry is still being processed when the view closes.
    await control('hold', { operationName: 'RobotServiceAttachmentProgress' });
    const since = await lastSeq();
    await shell.session.sendKeys('[data-testid="knowledge-text-input"]', '退貨須知');
    await click('[data-testid="knowledge-text-add"]');
    await waitFor(async () => (await polls(since)) === 1, 'the progress polled');
    await openAdminTab(shell, 'settings', '主頁');
    await control('release', { operationName: 'RobotServiceAttachmentProgress' });
    // Absence can only be shown over a span: three poll intervals pass with the page at work elsewhere.
    const closed = Date.now();
    await waitFor(async () => (await q.has('[data-testid="tenant-members"]')) && Date.now() - closed > 6000, 'three poll intervals after closing');
    assert.equal(await polls(since), 1, 'no progress poll after the view closed');
  });

  it('shows a plain member who opens the team home by its address only the home tab, and asks nothing of the other pages', async () => {
    const { shell, page, q } = await program.start({ accountId: COLLEAGUE.accountId });
    await roomsReady(shell);
    const since = await lastSeq();
    await page('location.hash = "#/messages?home=1"; return true;');
    await waitFor(() => q.has(ADMIN_PANEL), 'the administration panel');
    await waitFor(async () => (await page(`return document.querySelector('${ADMIN_PANEL}').dataset.privilege;`)) === 'Common', 'the member privilege read');
    await waitFor(() => q.has('[data-testid="tenant-members"]'), 'the home tab\'s member list');
    const tabs = await page('return [...document.querySelectorAll(\'[data-testid^="tenant-management-tab-"]\')].map((e) => e.dataset.testid).filter((id) => !id.endsWith("-tabs"));');
    assert.deepEqual(tabs, ['tenant-management-tab-settings']);
    assert.deepEqual((await operationsSince(since)).filter((name) => ADMIN_OPERATIONS.has(name)), []);
  });
});
