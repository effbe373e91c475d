// The team administration pages' data as the service keeps it: entry sources whose state follows writes,
// their counters rising as customers come in, their status read against the end date; labels with the
// service's limits; and refusals.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendPerFile, DEMO_TENANT } from './support.mjs';

const ctx = backendPerFile({ signedIn: true });

const REASON = '{ id sourceName sourceType status validityPeriod inboundCount inboundTransferCount }';
const DOCS = {
  InboundReasonList: `query InboundReasonList($request: InboundReasonListRequest!) { inboundReasonList(request: $request) { success msg data { totalCount hasNextPage webchatUrl items ${REASON} } } }`,
  SaveInboundReason: `mutation SaveInboundReason($request: InboundReasonSaveRequest!) { saveInboundReason(request: $request) { success msg code data ${REASON} } }`,
  DisableInboundReason: 'mutation DisableInboundReason($id: String!) { disableInboundReason(id: $id) { success msg data } }',
  DeleteInboundReason: 'mutation DeleteInboundReason($id: String!) { deleteInboundReason(id: $id) { success msg data } }',
  CreateLabel: 'mutation CreateLabel($request: CreateLabelRequest!) { createLabel(request: $request) { success msg data { id name } } }',
  ServiceNumberWebchatItem: 'query ServiceNumberWebchatItem($request: ServiceNumberWebchatItemRequest!) { serviceNumberWebchatItem(request: $request) { success msg data { serviceNumberId sourceThemeId sourceThemeName featureConfigJson floatWindowJson monitorRulesJson themeConfigJson webchatUrl } } }',
  SaveServiceNumberWebchat: 'mutation SaveServiceNumberWebchat($request: SaveServiceNumberWebchatRequest!) { saveServiceNumberWebchat(request: $request) { success msg code data } }',
  UpdateLabel: 'mutation UpdateLabel($request: UpdateLabelRequest!) { updateLabel(request: $request) { success msg code data } }',
  PointAuthItem: 'query PointAuthItem($tenantId: String!) { pointAuthItem(tenantId: $tenantId) { success msg data { authorized status openId } } }',
  AuthorizePoint: 'mutation AuthorizePoint($request: PointAuthorizeRequest!) { authorizePoint(request: $request) { success msg code data } }',
  UnauthorizePoint: 'mutation UnauthorizePoint($tenantId: String!) { unauthorizePoint(tenantId: $tenantId) { success msg code data } }',
  PointAuditList: 'query PointAuditList($request: PointAuditListRequest!) { pointAuditList(request: $request) { success msg code data { pageIndex hasNextPage totalCount items { id occurredAt pointChangeAmount } } } }',
  TenantQuotaUsageDetail: 'query TenantQuotaUsageDetail($request: TenantQuotaUsageDetailRequest!) { tenantQuotaUsageDetail(request: $request) { success msg data { items { itemId quotaCode limitValue } } } }',
  TenantQuotaPlanChargeRuleList: 'query TenantQuotaPlanChargeRuleList($request: TenantQuotaPlanChargeRuleListRequest!) { tenantQuotaPlanChargeRuleList(request: $request) { success data { id name unitPrice sort } } }',
  CreateBroadcast: 'mutation CreateBroadcast($request: BroadcastCreateRequest!) { createBroadcast(request: $request) { success msg data { id status } } }',
  UpdateBroadcast: 'mutation UpdateBroadcast($request: BroadcastUpdateRequest!) { updateBroadcast(request: $request) { success msg code data } }',
  DeleteBroadcast: 'mutation DeleteBroadcast($request: BroadcastDeleteRequest!) { deleteBroadcast(request: $request) { success msg code data } }',
  BroadcastItem: 'query BroadcastItem($request: BroadcastItemRequest!) { broadcastItem(request: $request) { success msg data { id name status totalCount successCount failCount matchLogic } } }',
  BroadcastList: 'query BroadcastList($request: BroadcastListRequest!) { broadcastList(request: $request) { success data { totalCount hasNextPage items { id name } } } }',
  AddObjectToLabel: 'mutation AddObjectToLabel($request: AddObjectToLabelRequest!) { addObjectToLabel(request: $request) { success msg code data } }',
};

async function op(name, variables) {
  const { status, body } = await ctx.api.post('/graphql', { query: DOCS[name], operationName: name, variables }, { satoken: 'tok-demo', 'x-tenant-id': DEMO_TENANT });
  assert.equal(status, 200, JSON.stringify(body));
  return Object.values(body.data)[0];
}
const list = async (request = {}) => (await op('InboundReasonList', { request: { pageIndex: 0, pageSize: 100, ...request } })).data;
const save = async (request) => op('SaveInboundReason', { request: { sourceType: 'SCAN_QR_CODE', status: true, ...request } });

test('entry sources: saved, listed in pages, switched off, counted and deleted', async () => {
  const first = (await save({ sourceName: ' 雙11 掃碼 ' })).data;
  assert.equal(first.sourceName, '雙11 掃碼');
  for (let i = 0; i < 6; i += 1) await save({ sourceName: `來源 ${i}` });
  const page = (await op('InboundReasonList', { request: { pageIndex: 1, pageSize: 6 } })).data;
  assert.deepEqual([page.totalCount, page.items.length, page.hasNextPage], [7, 1, false]);
  assert.equal(page.items[0].id, first.id, 'the oldest source is last');
  assert.match((await list()).webchatUrl, /^https:\/\//);

  for (const transferred of [true, false, false]) assert.equal((await ctx.api.control('customer-enters', { tenantId: DEMO_TENANT, sourceId: first.id, transferred })).status, 200);
  const counted = (await list({ key: '雙11' })).items;
  assert.deepEqual(counted.map((r) => [r.inboundCount, r.inboundTransferCount]), [[3, 1]]);

  assert.equal((await op('DisableInboundReason', { id: first.id })).data, true);
  assert.equal((await list({ status: 'Disable' })).items.length, 1);
  assert.equal((await ctx.api.control('customer-enters', { tenantId: DEMO_TENANT, sourceId: first.id })).status, 409, 'a disabled source takes nobody in');

  assert.equal((await op('DeleteInboundReason', { id: first.id })).data, true);
  assert.equal((await list()).totalCount, 6);
  assert.equal((await op('DeleteInboundReason', { id: first.id })).success, false, 'a deleted source cannot be deleted again');
});

test('entry sources: the status follows the end date, and a blank name or an unknown id is refused', async () => {
  const day = 86_400_000;
  const midnight = Math.floor(Date.now() / day) * day;
  const cases = [
    ['ends in ten days', midnight + 10 * day, 'Enable'],
    ['ends tomorrow', midnight + day, 'Expiring'],
    ['ends today (in seconds)', midnight / 1000, 'Expiring'],
    ['ended yesterday', midnight - day, 'Expired'],
  ];
  for (const [name, validityPeriod, status] of cases) assert.equal((await save({ sourceName: name, validityPeriod })).data.status, status, name);
  assert.deepEqual((await list({ status: 'Expired' })).items.map((r) => r.sourceName), ['ended yesterday']);

  const blank = await save({ sourceName: '   ' });
  assert.equal(blank.success, false);
  assert.equal(blank.code, 'NAME_REQUIRED');
  assert.equal((await save({ id: 'inbound-nope', sourceName: 'x' })).success, false);
});

test('labels: a name clashes ignoring case, a service number holds 50 labels and a label 100 customers', async () => {
  const sn = 'sn-label-limits';
  const create = (name) => op('CreateLabel', { request: { name, serviceNumberId: sn } });
  const vip = (await create('VIP')).data;
  assert.equal((await create(' vip ')).msg, '標籤名稱已存在');
  const other = (await create('新客')).data;
  assert.equal((await op('UpdateLabel', { request: { labelId: other.id, name: 'Vip' } })).code, 'LABEL_EXIST');
  assert.equal((await op('UpdateLabel', { request: { labelId: vip.id, name: 'vip' } })).success, true, 'a label may change the case of its own name');
  for (let i = 2; i < 50; i += 1) assert.equal((await create(`L${i}`)).success, true);
  assert.equal((await create('one too many')).msg, '標籤數量已達上限 50 個');

  const contacts = Object.keys((await ctx.api.get(`/__control/workspace?tenantId=${DEMO_TENANT}&kind=contacts`)));
  const ids = Array.from({ length: 101 }, (_, i) => contacts[i % contacts.length] + (i < contacts.length ? '' : `-x${i}`));
  const over = await op('AddObjectToLabel', { request: { labelId: vip.id, objectIds: ids } });
  assert.equal(over.code, 'LABEL_OBJECT_LIMIT');
});

test('web chat settings: a team without any reads empty texts and its address; a save is kept, a broken JSON text refused', async () => {
  const item = async () => (await op('ServiceNumberWebchatItem', { request: { serviceNumberId: 'sn-demo-1' } })).data;
  const fresh = await item();
  assert.equal(fresh.serviceNumberId, 'sn-demo-1');
  assert.equal(fresh.featureConfigJson, '');
  assert.match(fresh.webchatUrl, /^https:\/\//);
  assert.equal(fresh.webchatUrl, (await list()).webchatUrl, 'one address for the share link and the entry links');

  const floatWindowJson = JSON.stringify({ position: 'left-bottom', badgeColor: '#ff0000' });
  assert.equal((await op('SaveServiceNumberWebchat', { request: { serviceNumberId: 'sn-demo-1', floatWindowJson, featureConfigJson: '', monitorRulesJson: '[]' } })).data, true);
  assert.deepEqual([(await item()).floatWindowJson, (await item()).webchatUrl], [floatWindowJson, fresh.webchatUrl]);

  for (const broken of [{ floatWindowJson: '{"position":' }, { monitorRulesJson: '{}' }, { featureConfigJson: '[]' }]) {
    const refused = await op('SaveServiceNumberWebchat', { request: { serviceNumberId: 'sn-demo-1', ...broken } });
    assert.equal(refused.success, false, JSON.stringify(broken));
    assert.match(refused.msg, /WebChat/);
  }
  assert.equal((await item()).floatWindowJson, floatWindowJson, 'a refused save changes nothing');
});

test('web chat icon and theme: an uploaded image is kept and named in the button\'s JSON, anything else refused; a system theme saved by id is named', async () => {
  const upload = async (blob, filename) => {
    const variables = { request: { serviceNumberId: 'sn-demo-1', floatWindowJson: '{"position":"left-bottom"}', featureConfigJson: '', monitorRulesJson: '[]', headerImage: null } };
    const form = new FormData();
    form.append('operations', JSON.stringify({ query: DOCS.SaveServiceNumberWebchat, operationName: 'SaveServiceNumberWebchat', variables }));
    form.append('map', JSON.stringify({ 0: ['variables.request.headerImage'] }));
    form.append('0', blob, filename);
    const response = await fetch(`${ctx.backend.url}/graphql`, { method: 'POST', body: form, headers: { satoken: 'tok-demo', 'x-tenant-id': DEMO_TENANT } });
    return Object.values((await response.json()).data)[0];
  };
  const item = async () => (await op('ServiceNumberWebchatItem', { request: { serviceNumberId: 'sn-demo-1' } })).data;
  const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64');
  assert.equal((await upload(new Blob([png], { type: 'image/png' }), 'icon.png')).data, true);
  const floating = JSON.parse((await item()).floatWindowJson);
  assert.equal(floating.position, 'left-bottom', 'the button\'s own fields kept');
  assert.equal(floating.avatarUrl, floating.headerImage.url);
  const served = await fetch(floating.headerImage.url);
  assert.deepEqual(Buffer.from(await served.arrayBuffer()), png);

  const refused = await upload(new Blob(['not a picture'], { type: 'text/plain' }), 'notes.txt');
  assert.equal(refused.success, false);
  assert.equal(JSON.parse((await item()).floatWindowJson).headerImage.url, floating.headerImage.url, 'a refused icon changes nothing');

  const dark = (await ctx.api.post('/base/theme/v1/list', {}, { satoken: 'tok-demo' })).body.data.items.find((t) => t.name === '深色主題');
  assert.equal(JSON.parse(dark.configJson).boxShadow.medium, '0 12px 32px rgba(0,0,0,0.12)');
  assert.equal((await op('SaveServiceNumberWebchat', { request: { serviceNumberId: 'sn-demo-1', sourceThemeId: dark.id, themeConfigJson: dark.configJson, featureConfigJson: '', monitorRulesJson: '[]' } })).data, true);
  const record = await op('ServiceNumberWebchatItem', { request: { serviceNumberId: 'sn-demo-1' } });
  assert.deepEqual([record.data.sourceThemeId, record.data.sourceThemeName, record.data.themeConfigJson], [dark.id, '深色主題', dark.configJson]);
});

test('points: authorisation revoked and restored as the owner asks, audit records in pages of twenty, other teams refused', async () => {
  const auth = async () => (await op('PointAuthItem', { tenantId: DEMO_TENANT })).data;
  assert.deepEqual((await auth()).authorized, false);
  assert.equal((await op('UnauthorizePoint', { tenantId: DEMO_TENANT })).success, false, 'nothing to revoke yet');
  assert.equal((await op('AuthorizePoint', { request: { tenantId: DEMO_TENANT } })).success, false, 'authorising needs the account');
  const { openId } = await auth();
  assert.equal((await op('AuthorizePoint', { request: { tenantId: DEMO_TENANT, openId } })).data, true);
  assert.equal((await auth()).authorized, true);
  assert.equal((await op('UnauthorizePoint', { tenantId: DEMO_TENANT })).data, true);
  assert.deepEqual(await auth(), { authorized: false, status: 'disabled', openId }, 'a revoked authorisation reads as disabled');

  const pages = [];
  for (const pageIndex of [0, 1, 2, 3]) pages.push((await op('PointAuditList', { request: { tenantId: DEMO_TENANT, pageIndex } })).data);
  assert.deepEqual(pages.map((p) => [p.items.length, p.hasNextPage, p.totalCount]), [[20, true, 45], [20, true, 45], [5, false, 45], [0, false, 45]]);
  const times = pages.flatMap((p) => p.items.map((r) => r.occurredAt));
  assert.deepEqual(times, [...times].sort((a, b) => b - a), 'newest first across pages');
  assert.equal(new Set(pages.flatMap((p) => p.items.map((r) => r.id))).size, 45);
  assert.equal((await op('PointAuditList', { request: { tenantId: 'tenant-other', pageIndex: 0 } })).success, false);
  assert.equal((await op('PointAuthItem', { tenantId: 'tenant-other' })).success, false);

  const items = (await op('TenantQuotaUsageDetail', { request: { tenantId: DEMO_TENANT } })).data.items;
  const message = items.find((i) => i.quotaCode === 'MESSAGE_RETENTION');
  assert.equal(message.limitValue, 180);
  assert.deepEqual((await op('TenantQuotaPlanChargeRuleList', { request: { itemId: message.itemId } })).data.map((r) => r.unitPrice).sort(), [100, 180]);
});

test('broadcasts: refused without name, labels or content, with six messages or a past time; delivered to the labels\' customers; edited and deleted', async () => {
  const contacts = Object.keys(await ctx.api.get(`/__control/workspace?tenantId=${DEMO_TENANT}&kind=contacts`)).slice(0, 3);
  const label = async (name, objectIds) => {
    const created = (await op('CreateLabel', { request: { name, serviceNumberId: 'sn-demo-1' } })).data;
    assert.equal((await op('AddObjectToLabel', { request: { labelId: created.id, objectIds } })).success, true);
    return created.id;
  };
  const a = await label('A', contacts.slice(0, 2));
  const b = await label('B', contacts.slice(1, 3));
  const text = { index: 1, type: 'Text', content: JSON.stringify({ text: 'Hi' }) };
  const base = { serviceNumberId: 'sn-demo-1', name: '週年慶', labelIds: [a, b], matchLogic: 'OR', content: [text] };
  for (const [patch, msg] of [[{ name: ' ' }, '群發名稱不可為空'], [{ labelIds: [] }, '請至少選擇一個標籤'], [{ content: [] }, '群發內容不可為空'],
    [{ content: Array(6).fill(text) }, '群發內容最多 5 則'], [{ broadcastTime: Date.now() - 60_000 }, '定時發送時間不能早於當前時間']]) {
    assert.deepEqual(await op('CreateBroadcast', { request: { ...base, ...patch } }), { success: false, msg, data: null });
  }
  const item = async (id) => (await op('BroadcastItem', { request: { id } })).data;
  const sent = await item((await op('CreateBroadcast', { request: base })).data.id);
  assert.deepEqual([sent.status, sent.totalCount, sent.successCount, sent.failCount], ['Done', 3, 3, 0]);
  const scheduled = await item((await op('CreateBroadcast', { request: { ...base, name: '預約', matchLogic: 'AND', broadcastTime: Date.now() + 3_600_000 } })).data.id);
  assert.deepEqual([scheduled.status, scheduled.totalCount, scheduled.successCount], ['Will', 1, null]);

  assert.equal((await op('UpdateBroadcast', { request: { id: scheduled.id, name: '預約（改）', labelIds: [a] } })).data, true);
  const edited = await item(scheduled.id);
  assert.deepEqual([edited.name, edited.matchLogic, edited.totalCount], ['預約（改）', 'AND', 2]);
  assert.equal((await op('UpdateBroadcast', { request: { id: scheduled.id, content: [] } })).code, 'CONTENT_REQUIRED');

  assert.equal((await op('DeleteBroadcast', { request: { id: sent.id } })).data, true);
  assert.equal((await op('DeleteBroadcast', { request: { id: sent.id } })).success, false);
  assert.equal((await op('BroadcastItem', { request: { id: sent.id } })).success, false);
  assert.deepEqual((await op('BroadcastList', { request: { serviceNumberId: 'sn-demo-1', pageIndex: 0, pageSize: 20 } })).data.items.map((i) => i.name), ['預約（改）']);
});
