// The team administration tabs in the real program against the development backend, driven by an owner
// with clicks and keys: what the page shows is read from the screen and checked against what the backend
// holds afterwards.
import { after, afterEach, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { startShell, waitFor } from './lib/shell.mjs';
import { pageCall, pageQueries, signInByPhone } from './lib/signed_in.mjs';
import { openAdminTab, openAdministration } from './lib/team_admin.mjs';

const TEAM = 'tenant-demo-1';
const SERVICE_NUMBER = 'sn-demo-1';

const teamPart = (kind) => control(`workspace?tenantId=${TEAM}&kind=${kind}`);
const storedReason = async (name) => Object.values(await teamPart('inboundReasons')).find((r) => r.sourceName === name);

describe('team administration pages', () => {
  let backend;
  let shell;
  before(async () => {
    backend = await startDevBackend();
  });
  afterEach(async () => {
    await shell?.stop();
    shell = null;
  });
  after(() => backend?.stop());

  async function ownerOnTab(id, label) {
    await control('reset', {});
    shell = await startShell({ keyring: true });
    await signInByPhone(shell);
    const page = pageCall(shell);
    const q = pageQueries(page);
    await openAdministration(shell, q);
    await openAdminTab(shell, page, id, label);
    return { page, q };
  }

  it('entry reasons: creates a source, shows its link and QR code, counts entries, disables, edits and deletes it', async () => {
    const { page, q } = await ownerOnTab('entry', '進線原因');
    const click = (selector) => shell.session.click(selector);
    await waitFor(() => q.has('[data-testid="entry-empty"]'), 'the empty list');

    await click('[data-testid="entry-create"]');
    await click('[data-testid="entry-form-save"]');
    await waitFor(async () => (await page('return [...document.querySelectorAll(\'[data-testid="entry-form"] [role="alert"]\')].map((e) => e.textContent);')).join('|') === '請輸入來源名稱|請選擇來源類型', 'both problems shown');
    await shell.session.sendKeys('[data-testid="entry-form-name"]', '雙11 活動');
    await click('[data-testid="entry-form-type"] option[value="activity"]');
    await shell.session.sendKeys('[data-testid="entry-form-notes"]', '店內海報');
    await click('[data-testid="entry-form-save"]');
    await waitFor(async () => (await q.text('[data-testid="entry-card-name"]')) === '雙11 活動', 'the new source in the list');
    const stored = await storedReason('雙11 活動');
    assert.deepEqual([stored.sourceType, stored.description, stored.status], ['PROMOTION_CONSULT', '店內海報', 'Enable']);
    const card = `[data-testid="entry-card-${stored.id}"]`;

    // Customers come in through it; the figures show once the tab is opened again.
    for (const transferred of [true, false, false, false]) await control('customer-enters', { tenantId: TEAM, sourceId: stored.id, transferred });
    await openAdminTab(shell, page, 'settings', '主頁');
    await openAdminTab(shell, page, 'entry', '進線原因');
    await waitFor(async () => (await q.text('[data-testid="entry-stat-entries"]')) === '4', 'the entries counted');
    assert.equal(await q.text('[data-testid="entry-stat-averageRate"]'), '25.0%');
    assert.equal(await q.text('[data-testid="entry-stat-enabled"]'), '1 / 1');

    await click(`[data-testid="entry-card-menu-${stored.id}"]`);
    await click(`[data-testid="entry-card-link-${stored.id}"]`);
    await waitFor(() => q.has('[data-testid="entry-link-qr"]'), 'the link and its QR code');
    const linkParams = async () => Object.fromEntries(new URL(await q.text('[data-testid="entry-link-url"]')).searchParams);
    assert.deepEqual(await linkParams(), { sourceId: stored.id, id: SERVICE_NUMBER, action: 'service', customData: 'default', loginMode: 'anonymous' });
    assert.match(await page('return document.querySelector(\'[data-testid="entry-link-qr"]\').src;'), /^data:image\/png;base64,/);
    await click('[data-testid="entry-link-mode-mobile"]');
    await waitFor(async () => (await linkParams()).loginMode === 'mobile', 'the named link');
    await click('[data-testid="entry-link-size-1024"]');
    await waitFor(async () => (await page('return document.querySelector(\'[data-testid="entry-link-qr"]\')?.dataset.size;')) === '1024', 'the larger QR code');
    await click('[data-testid="entry-link-copy"]');
    await waitFor(async () => (await q.text('[data-testid="entry-link-copy-state"]')) === '已複製', 'the copy confirmed');
    await click('[data-testid="entry-link-close"]');

    await click(`[data-testid="entry-card-menu-${stored.id}"]`);
    await click(`[data-testid="entry-card-toggle-${stored.id}"]`);
    await waitFor(async () => (await page('return document.querySelector(args[0] + \' [data-testid="entry-status"]\').dataset.status;', [card])) === 'inactive', 'the source shown disabled');
    assert.equal((await storedReason('雙11 活動')).status, 'Disable');

    await click(`[data-testid="entry-card-menu-${stored.id}"]`);
    await click(`[data-testid="entry-card-edit-${stored.id}"]`);
    await shell.session.sendKeys('[data-testid="entry-form-name"]', '\uE009a\uE009雙12 活動');
    await click('[data-testid="entry-form-save"]');
    await waitFor(async () => (await q.text('[data-testid="entry-card-name"]')) === '雙12 活動', 'the new name in the list');
    assert.equal((await teamPart('inboundReasons'))[stored.id].sourceName, '雙12 活動');

    await click(card);
    await waitFor(() => q.has('[data-testid="entry-detail"]'), 'the details');
    await click('[data-testid="entry-detail-switch"]');
    await waitFor(async () => (await teamPart('inboundReasons'))[stored.id].status === 'Enable', 'enabled again from the details');
    await click('[data-testid="entry-detail-back"]');

    await click(`[data-testid="entry-card-menu-${stored.id}"]`);
    await click(`[data-testid="entry-card-delete-${stored.id}"]`);
    await waitFor(() => q.has('[data-testid="search-confirm-action"]'), 'the delete confirmation');
    await click('[data-testid="search-confirm-action"]');
    await waitFor(() => q.has('[data-testid="entry-empty"]'), 'the list empty again');
    assert.equal((await teamPart('inboundReasons'))[stored.id].status, 'Delete');
  });
});
