// The team administration tabs in the real program against the development backend, driven by an owner
// with clicks and keys: what the page shows is read from the screen and checked against what the backend
// holds afterwards (and, for labels, with the account's database read back with sqlite3).
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { BACKEND, control, mutationAs } from './lib/dev_backend.mjs';
import { programPerTest } from './lib/program_per_test.mjs';
import { clickWhenUncovered, makeHome, waitFor } from './lib/shell.mjs';
import { openAdminTab, openTeamHome } from './lib/team_home.mjs';

const TEAM = 'tenant-demo-1';
const SERVICE_NUMBER = 'sn-demo-1';

// A 1×1 picture.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';
const teamPart = (kind) => control(`workspace?tenantId=${TEAM}&kind=${kind}`);
const storedReason = async (name) => Object.values(await teamPart('inboundReasons')).find((r) => r.sourceName === name);

describe('team administration pages', () => {
  const program = programPerTest();

  async function ownerOnTab(id, label, { home, prepare } = {}) {
    const started = await program.start({ home, prepare });
    await openTeamHome(started.shell);
    await openAdminTab(started.shell, id, label);
    return started;
  }

  it('entry reasons: creates a source, shows its link and QR code, counts entries, disables, edits and deletes it', async () => {
    const { shell, page, q } = await ownerOnTab('entry', '進線原因');
    const click = (selector) => clickWhenUncovered(shell, selector);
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
    await openAdminTab(shell, 'settings', '主頁');
    await openAdminTab(shell, 'entry', '進線原因');
    await waitFor(async () => (await q.text('[data-testid="entry-stat-totalEntries"]')) === '4', 'the entries counted');
    assert.equal(await q.text('[data-testid="entry-stat-averageConversionRate"]'), '25.0%');
    assert.equal(await q.text('[data-testid="entry-stat-enabledSources"]'), '1 / 1');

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

  it('labels: refuses a duplicate before asking, creates, recolours and deletes a label, and takes a customer off one', async () => {
    const home = makeHome();
    const db = join(home.env.XDG_DATA_HOME, 'com.kova.desktop', 'kova-acc-demo-1.db');
    const rows = (statement) => {
      const out = execFileSync('sqlite3', ['-cmd', '.timeout 5000', '-json', db, statement]).toString().trim();
      return out ? JSON.parse(out) : [];
    };
    const prepare = async () => {
      const token = `colleague-${Date.now()}`;
      await control('tokens', { token, accountId: 'acc-demo-2' });
      const bound = await mutationAs({ token, tenantId: TEAM }, 'AddObjectToLabel', 'addObjectToLabel', { labelId: 'label-1', objectIds: ['contact-1', 'contact-2', 'contact-3'] });
      assert.equal(bound.success, true);
    };
    const { shell, q } = await ownerOnTab('tags', '標籤管理', { home, prepare });
    const click = (selector) => clickWhenUncovered(shell, selector);
    const storedLabel = async (name) => Object.values(await teamPart('labels')).find((l) => l.name === name && l.status === 'Enable');
    await waitFor(async () => (await q.text('[data-testid="tags-selected-name"]')) === 'VIP', 'the VIP label selected');
    await waitFor(() => q.has('[data-testid="tags-customer-contact-3"]'), 'the customers of VIP');
    assert.match(await q.text('[data-testid="tags-cloud-item-label-1"]'), /^VIP3$/);

    await click('[data-testid="tags-create"]');
    await shell.session.sendKeys('[data-testid="tags-form-name"]', ' vip ');
    const before = Object.keys(await teamPart('labels')).length;
    await click('[data-testid="tags-form-save"]');
    await waitFor(async () => (await q.text('[data-testid="tags-chat-open-error"]')) === '已存在同名標籤，請調整名稱後再試。', 'the duplicate refused');
    assert.equal(Object.keys(await teamPart('labels')).length, before, 'nothing was asked of the backend');
    // Eleven characters are one too many: refused before asking too.
    const since = (await control('requests')).at(-1)?.seq ?? 0;
    await shell.session.sendKeys('[data-testid="tags-form-name"]', '\uE009a\uE009一二三四五六七八九十壹');
    await click('[data-testid="tags-form-save"]');
    await waitFor(async () => (await q.text('[data-testid="tags-chat-open-error"]')) === '標籤名稱最多 10 個字，請縮短後再試。', 'the long name refused');
    assert.deepEqual((await control(`requests?since=${since}`)).filter((e) => e.operationName === 'CreateLabel'), [], 'nothing was asked of the backend');

    await shell.session.sendKeys('[data-testid="tags-form-name"]', '\uE009a\uE009新客');
    await click('[data-testid="tags-form-colour-22c55e"]');
    await click('[data-testid="tags-form-save"]');
    await waitFor(async () => (await q.text('[data-testid="tags-selected-name"]')) === '新客', 'the new label selected');
    const created = await storedLabel('新客');
    assert.equal(created.color, '#22c55e');
    assert.deepEqual(rows(`SELECT name, color FROM labels WHERE id = '${created.id}'`), [{ name: '新客', color: '#22c55e' }]);

    await click('[data-testid="tags-edit"]');
    await click('[data-testid="tags-form-colour-f97316"]');
    await click('[data-testid="tags-form-save"]');
    await waitFor(async () => (await teamPart('labels'))[created.id].color === '#f97316', 'the new colour on the backend');
    await waitFor(() => rows(`SELECT color FROM labels WHERE id = '${created.id}'`)[0]?.color === '#f97316', 'the new colour in the database');
    await waitFor(async () => !(await q.has('[data-testid="tags-form"]')), 'the form closed once the labels were read again');

    await click('[data-testid="tags-cloud-item-label-1"]');
    await waitFor(() => q.has('[data-testid="tags-customer-remove-contact-2"]'), 'the VIP customers again');
    await click('[data-testid="tags-customer-remove-contact-2"]');
    await waitFor(() => q.has('[data-testid="search-confirm-action"]'), 'the removal confirmation');
    await click('[data-testid="search-confirm-action"]');
    await waitFor(async () => !(await q.has('[data-testid="tags-customer-contact-2"]')), 'the customer gone from the label');
    const binding = Object.values(await teamPart('labelObjects')).find((b) => b.labelId === 'label-1' && b.objectId === 'contact-2');
    assert.notEqual(binding.status, 'Enable');
    assert.deepEqual(rows("SELECT contact_id FROM contact_labels WHERE label_id = 'label-1' AND COALESCE(status, 'Enable') = 'Enable' ORDER BY contact_id").map((r) => r.contact_id), ['contact-1', 'contact-3']);

    await click(`[data-testid="tags-cloud-item-${created.id}"]`);
    await waitFor(async () => (await q.text('[data-testid="tags-selected-name"]')) === '新客', 'the new label selected again');
    await click('[data-testid="tags-delete"]');
    await waitFor(() => q.has('[data-testid="search-confirm-action"]'), 'the delete confirmation');
    await click('[data-testid="search-confirm-action"]');
    await waitFor(async () => !(await q.has(`[data-testid="tags-cloud-item-${created.id}"]`)), 'the label gone from the cloud');
    assert.equal((await teamPart('labels'))[created.id].status, 'Delete');
    assert.deepEqual(rows(`SELECT id FROM labels WHERE id = '${created.id}'`), []);
  });

  it('quota: authorises, revokes and restores automatic deduction, shows the retention quotas and pages through the records', async () => {
    const { shell, page, q } = await ownerOnTab('quota', '我的配額');
    const click = (selector) => clickWhenUncovered(shell, selector);
    const status = () => q.text('[data-testid="quota-auth-status"]');
    const stored = async () => !!(await teamPart('admin')).points?.authorized;
    await waitFor(async () => (await status()) === '未授權', 'the authorisation read');
    assert.equal(await q.has('[data-testid="quota-points-card"]'), false, 'no balance while not authorised');
    assert.deepEqual(await page('return [...document.querySelectorAll(\'[data-testid="quota-retention-name"]\')].map((e) => e.textContent);'), ['訊息保存天數', '附件保存天數']);
    assert.deepEqual(await page('return [...document.querySelectorAll(\'[data-code="MESSAGE_RETENTION"] [data-testid="quota-retention-plan"]\')].map((e) => e.textContent);'), ['訊息延長 1 年', '訊息延長 2 年']);
    assert.equal(await q.text('[data-testid="quota-detail-count"]'), '2 項');

    for (const [expected, authorised] of [['已授權', true], ['已撤銷', false], ['已授權', true]]) {
      await click('[data-testid="quota-auth-switch"]');
      await waitFor(async () => (await status()) === expected, `the status ${expected}`);
      assert.equal(await stored(), authorised);
    }
    assert.equal(await q.text('[data-testid="quota-points"]'), '1,200');

    const rows = () => page('return [...document.querySelectorAll(\'[data-testid="quota-audit-row"]\')].map((r) => [...r.cells].map((c) => c.textContent));');
    assert.equal(await q.text('[data-testid="quota-audit-total"]'), '共 45 條記錄');
    const first = await rows();
    assert.equal(first.length, 20);
    assert.deepEqual(first[0].slice(1, 5), ['訂單補償', '群發觸達人數', '--', '已掛帳']);
    assert.equal(await q.text('[data-testid="quota-audit-summary-latestTime"]'), first[0][0]);
    await click('[data-testid="quota-audit-page-3"]');
    await waitFor(async () => (await rows()).length === 5, 'the last page of five');
    assert.equal(await q.has('[data-testid="quota-audit-next"]'), false, 'no next page after the last');
    await click('[data-testid="quota-audit-previous"]');
    await waitFor(async () => (await rows()).length === 20 && (await page('return document.querySelector(\'[data-testid="quota-audit"] [aria-current="page"]\').textContent;')) === '2', 'the middle page');
    await click('[data-testid="quota-audit-next"]');
    await waitFor(async () => (await rows()).length === 5, 'the last page again');
  });

  it('broadcasts: refuses an unnamed one, creates one to a label with two texts, edits it into a scheduled one, shows and deletes it', async () => {
    const prepare = async () => {
      const token = `colleague-${Date.now()}`;
      await control('tokens', { token, accountId: 'acc-demo-2' });
      assert.equal((await mutationAs({ token, tenantId: TEAM }, 'AddObjectToLabel', 'addObjectToLabel', { labelId: 'label-1', objectIds: ['contact-1', 'contact-2', 'contact-3'] })).success, true);
    };
    const { shell, page, q } = await ownerOnTab('broadcast', '群發', { prepare });
    const click = (selector) => clickWhenUncovered(shell, selector);
    const stored = async () => Object.values(await teamPart('broadcasts'));
    await waitFor(() => q.has('[data-testid="broadcast-empty"]'), 'the empty list');

    await click('[data-testid="broadcast-create"]');
    await click('[data-testid="broadcast-form-save"]');
    await waitFor(async () => (await q.text('[data-testid="broadcast-error"]')) === '請填寫群發名稱', 'the missing name');
    await shell.session.sendKeys('[data-testid="broadcast-form-name"]', '週年慶');
    await shell.session.sendKeys('[data-testid="broadcast-message-text"]', 'Hi');
    await click('[data-testid="broadcast-variable-customer"]');
    await waitFor(async () => (await page('return document.querySelector(\'[data-testid="broadcast-message-text"]\').value;')) === 'Hi {customer}', 'the variable appended');
    assert.equal(await q.text('[data-testid="broadcast-message-count"]'), '13/200');
    await click('[data-testid="broadcast-form-save"]');
    await waitFor(async () => (await q.text('[data-testid="broadcast-error"]')) === '請至少選擇一個標籤', 'no label chosen');
    await click('[data-testid="broadcast-label-label-1"]');
    await waitFor(async () => (await q.text('[data-testid="broadcast-estimate"]')) === '預計：3 人', 'the audience estimated');
    await click('[data-testid="broadcast-message-add"]');
    await shell.session.sendKeys('[data-testid="broadcast-message"]:nth-of-type(2) textarea', '全館八折');
    await click('[data-testid="broadcast-form-save"]');
    await waitFor(() => q.has('[data-testid="search-confirm-action"]'), 'the send confirmation');
    assert.equal(await stored().then((list) => list.length), 0, 'nothing sent before the confirmation');
    await click('[data-testid="search-confirm-action"]');
    await waitFor(async () => (await q.text('[data-testid="broadcast-card-name"]')) === '週年慶', 'the new broadcast listed');
    const [sent] = await stored();
    assert.deepEqual([sent.status, sent.labelIds, sent.content.map((c) => JSON.parse(c.content).text)], ['Done', ['label-1'], ['Hi {customer}', '全館八折']]);
    assert.deepEqual([await q.text('[data-testid="broadcast-figure-recipients"]'), await q.text('[data-testid="broadcast-figure-success"]'), await q.text('[data-testid="broadcast-figure-rate"]')], ['3 人', '成功 3', '100.0%']);

    await click('[data-testid="broadcast-card-edit"]');
    await waitFor(async () => (await page('return document.querySelector(\'[data-testid="broadcast-form-name"]\')?.value;')) === '週年慶', 'the broadcast in the form');
    await shell.session.sendKeys('[data-testid="broadcast-form-name"]', '（延後）');
    await click('[data-testid="broadcast-send-scheduled"]');
    await waitFor(() => q.has('[data-testid="broadcast-send-at"]'), 'the time field');
    await click('[data-testid="broadcast-form-save"]');
    await waitFor(async () => (await q.text('[data-testid="broadcast-card-name"]')) === '週年慶（延後）', 'the edited broadcast listed');
    const [edited] = await stored();
    assert.equal(edited.status, 'Will');
    assert.ok(edited.broadcastTime > Date.now(), 'scheduled in the future');
    assert.equal(await q.text('[data-testid="broadcast-card-status"]'), '已預約');

    await click('[data-testid="broadcast-card-view"]');
    await waitFor(() => q.has('[data-testid="broadcast-detail"]'), 'the details');
    assert.deepEqual(await page('return [...document.querySelectorAll(\'[data-testid="broadcast-detail-text"]\')].map((e) => e.textContent);'), ['Hi {customer}', '全館八折']);
    await click('[data-testid="broadcast-back"]');
    await click('[data-testid="broadcast-card-delete"]');
    await waitFor(() => q.has('[data-testid="search-confirm-action"]'), 'the delete confirmation');
    await click('[data-testid="search-confirm-action"]');
    await waitFor(() => q.has('[data-testid="broadcast-empty"]'), 'the list empty again');
    assert.equal((await stored())[0].status, 'Delete');
  });

  it('broadcasts: a picture and a template card (a link and a new entry reason) to a label found by the search, previewed, then edited, shown and deleted', async () => {
    let labelId = '';
    const prepare = async () => {
      const token = `colleague-${Date.now()}`;
      await control('tokens', { token, accountId: 'acc-demo-2' });
      const as = (operation, field, request) => mutationAs({ token, tenantId: TEAM }, operation, field, request);
      const created = await fetch(`${BACKEND}/graphql`, {
        method: 'POST',
        headers: { 'content-type': 'application/json', satoken: token, 'x-tenant-id': TEAM },
        body: JSON.stringify({
          operationName: 'CreateLabel',
          query: 'mutation CreateLabel($request: CreateLabelRequest!) { createLabel(request: $request) { success msg data { id } } }',
          variables: { request: { name: '回購客戶', serviceNumberId: SERVICE_NUMBER, color: '#22c55e' } },
        }),
      });
      labelId = (await created.json()).data.createLabel.data.id;
      assert.equal((await as('AddObjectToLabel', 'addObjectToLabel', { labelId, objectIds: ['contact-1', 'contact-2'] })).success, true);
      assert.equal((await as('AddObjectToLabel', 'addObjectToLabel', { labelId: 'label-1', objectIds: ['contact-3'] })).success, true);
    };
    const { shell, page, q } = await ownerOnTab('broadcast', '群發', { prepare });
    const click = (selector) => clickWhenUncovered(shell, selector);
    const second = '[data-testid="broadcast-message"]:nth-of-type(2)';
    const texts = (selector) => page('return [...document.querySelectorAll(args[0])].map((e) => e.textContent);', [selector]);
    const choosePicture = (selector, name) =>
      page(
        `const input = document.querySelector(args[0]);
         const data = new DataTransfer();
         data.items.add(new File([Uint8Array.from(atob(args[2]), (c) => c.charCodeAt(0))], args[1], { type: 'image/png' }));
         input.files = data.files;
         input.dispatchEvent(new Event('change', { bubbles: true }));`,
        [selector, name, PNG],
      );
    const stored = async () => Object.values(await teamPart('broadcasts'));
    const uploads = async () => (await control('requests')).filter((e) => e.kind === 'graphql' && e.operationName === 'UploadBroadcastAttachment').length;
    await waitFor(() => q.has('[data-testid="broadcast-empty"]'), 'the empty list');

    await click('[data-testid="broadcast-create"]');
    await shell.session.sendKeys('[data-testid="broadcast-form-name"]', '回購禮');
    await waitFor(async () => (await texts('[data-testid="broadcast-form-labels"] button')).length === 2, 'both labels offered');
    await shell.session.sendKeys('[data-testid="broadcast-label-search"]', '回購');
    await waitFor(async () => (await page('return [...document.querySelectorAll(\'[data-testid="broadcast-form-labels"] button\')].map((b) => b.dataset.testid);')).join() === `broadcast-label-${labelId}`, 'only the label searched for');
    await click(`[data-testid="broadcast-label-${labelId}"]`);
    await waitFor(async () => (await q.text('[data-testid="broadcast-estimate"]')) === '預計：2 人', 'its audience estimated');

    // A picture, previewed from the chosen file before anything is uploaded.
    await click('[data-testid="broadcast-message-type"] option[value="image"]');
    await choosePicture('[data-testid="broadcast-image-input"]', 'sale.png');
    await waitFor(() => q.has('[data-testid="broadcast-preview-image"] img'), 'the picture in the preview');

    // A template card: three buttons at most; a script link is not taken.
    await click('[data-testid="broadcast-message-add"]');
    await click(`${second} [data-testid="broadcast-message-type"] option[value="template"]`);
    await shell.session.sendKeys(`${second} [data-testid="broadcast-template-title"]`, '新品上市');
    await choosePicture(`${second} [data-testid="broadcast-template-image-input"]`, 'card.png');
    for (let i = 0; i < 3; i += 1) await click(`${second} [data-testid="broadcast-template-button-add"]`);
    assert.equal(await page('return document.querySelector(args[0]).disabled;', [`${second} [data-testid="broadcast-template-button-add"]`]), true, 'no fourth button');
    await click(`${second} [data-testid="broadcast-template-button-delete"]`);
    await click(`${second} [data-testid="broadcast-template-button-delete"]`);
    await shell.session.sendKeys(`${second} [data-testid="broadcast-template-button-text"]`, '看看');
    await shell.session.sendKeys(`${second} [data-testid="broadcast-template-button-url"]`, 'javascript:alert(1)');
    await click('[data-testid="broadcast-form-save"]');
    await waitFor(async () => (await q.text('[data-testid="broadcast-error"]')) === '請完成所有消息內容', 'the script link refused');
    await shell.session.sendKeys(`${second} [data-testid="broadcast-template-button-url"]`, '\uE009a\uE009https://shop.example/new');
    await waitFor(async () => (await q.text(`${second} [data-testid="broadcast-template-button-summary"]`)) === '鏈接: https://shop.example/new', 'the link summarised');
    // A second button triggers an entry reason made on the spot.
    await click(`${second} [data-testid="broadcast-template-button-add"]`);
    const reasonButton = `${second} [data-testid="broadcast-template-button"]:last-of-type`;
    await shell.session.sendKeys(`${reasonButton} [data-testid="broadcast-template-button-text"]`, '詢問');
    await click(`${reasonButton} [data-testid="broadcast-template-button-type"] option[value="leadReason"]`);
    await click(`${reasonButton} [data-testid="broadcast-reason-create-open"]`);
    await click(`${reasonButton} [data-testid="broadcast-reason-create-save"]`);
    await waitFor(async () => (await q.text(`${reasonButton} [data-testid="broadcast-reason-create-error"]`)) === '請輸入來源名稱', 'a nameless entry reason refused');
    await shell.session.sendKeys(`${reasonButton} [data-testid="broadcast-reason-create-name"]`, '官網詢問');
    await click(`${reasonButton} [data-testid="broadcast-reason-create-type"] option[value="activity"]`);
    await click(`${reasonButton} [data-testid="broadcast-reason-create-save"]`);
    await waitFor(async () => (await q.text(`${reasonButton} [data-testid="broadcast-template-button-summary"]`)) === '進線原因: 官網詢問', 'the new entry reason chosen');
    const reason = await storedReason('官網詢問');
    assert.equal(reason.status, 'Enable');
    assert.equal(await q.text('[data-testid="broadcast-preview-template-title"]'), '新品上市');
    assert.deepEqual(await texts('[data-testid="broadcast-preview-template-button"]'), ['看看', '詢問']);
    assert.equal(await uploads(), 0, 'nothing uploaded before saving');

    await click('[data-testid="broadcast-form-save"]');
    await waitFor(() => q.has('[data-testid="search-confirm-action"]'), 'the send confirmation');
    await click('[data-testid="search-confirm-action"]');
    await waitFor(async () => (await q.text('[data-testid="broadcast-card-name"]')) === '回購禮', 'the new broadcast listed');
    const [sent] = await stored();
    const [picture, card] = sent.content.map((c) => ({ ...JSON.parse(c.content), entryType: c.type }));
    assert.deepEqual([sent.labelIds, sent.totalCount, picture.entryType, picture.name, card.entryType, card.title, card.actions], [
      [labelId], 2, 'Image', 'sale.png', 'Template', '新品上市', [
        { type: 'Url', label: '看看', url: 'https://shop.example/new' },
        { type: 'Postback', label: '詢問', displayText: '詢問', data: JSON.stringify({ event: 'InboundReason', sourceId: reason.id }) },
      ],
    ]);
    assert.match(picture.url, /\/files\//);
    assert.match(card.imageUrl, /\/files\//);
    assert.equal(await uploads(), 2, 'the picture and the card picture uploaded');

    // Editing keeps the uploaded pictures and saves at once.
    await click('[data-testid="broadcast-card-edit"]');
    await waitFor(async () => (await page('return document.querySelector(args[0])?.value;', [`${second} [data-testid="broadcast-template-title"]`])) === '新品上市', 'the card in the form');
    assert.equal(await page('return document.querySelector(\'[data-testid="broadcast-preview-image"] img\')?.getAttribute("src");'), picture.url);
    await shell.session.sendKeys(`${second} [data-testid="broadcast-template-title"]`, '（加碼）');
    await click('[data-testid="broadcast-form-save"]');
    await waitFor(async () => JSON.parse((await stored())[0].content[1].content).title === '新品上市（加碼）', 'the edit saved');
    assert.equal(JSON.parse((await stored())[0].content[0].content).url, picture.url);
    assert.equal(await uploads(), 2, 'nothing uploaded again');

    await click('[data-testid="broadcast-card-view"]');
    await waitFor(() => q.has('[data-testid="broadcast-detail-image"] img'), 'the picture in the details');
    assert.equal(await q.text('[data-testid="broadcast-detail-template-title"]'), '新品上市（加碼）');
    assert.equal(await q.text('[data-testid="broadcast-detail-labels"]'), '回購客戶');
    await click('[data-testid="broadcast-back"]');
    await click('[data-testid="broadcast-card-delete"]');
    await click('[data-testid="search-confirm-action"]');
    await waitFor(() => q.has('[data-testid="broadcast-empty"]'), 'the list empty again');
    assert.equal((await stored())[0].status, 'Delete');
  });
});
