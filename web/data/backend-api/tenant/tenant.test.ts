// @vitest-environment node
// The team administration functions against the development backend: the five answer shapes, the forced
// offline of expired sessions, multipart parts, the theme calls and every normaliser.
import { beforeEach, describe, expect, test } from 'vitest';
import {
  addRoomMembers,
  bindFacebookChannel,
  bindLineChannel,
  createBroadcast,
  createInvitation,
  createQuotaOrder,
  disableInboundReason,
  getAvatarBase64,
  getCurrentKovaPoint,
  getPersonalTenantChannelList,
  getPointAuthItem,
  getRobotServiceAssets,
  getRobotServiceAttachmentProgress,
  getServiceNumberRobot,
  getServiceNumberWebchat,
  getServiceNumberWebchatTheme,
  getTenantQuotaUsageDetail,
  inboundReasonType,
  listAssistants,
  listBroadcasts,
  listInboundReasons,
  listServiceNumberWebchatThemes,
  listTenantEmployees,
  listTenantRelations,
  mapBroadcast,
  normalizeAttachmentProgress,
  normalizePromptConfig,
  normalizeRobotAssets,
  saveInboundReason,
  saveServiceNumberConfig,
  saveServiceNumberWebchat,
  setRobotServicePlainText,
  setServiceNumberAvatar,
  unbindLineChannel,
  updateBroadcast,
  updateServiceNumberProfile,
  uploadRobotServiceAttachment,
  verifyInvitationCode,
  DEFAULT_ROBOT_STORAGE_BYTES,
} from '.';
import { COLLEAGUE_SEAT, type BackendSession, withBackendSession } from '../test-session';

const session = withBackendSession();
let api: BackendSession;
let token = '';
beforeEach(async () => {
  api = session();
  token = await api.signIn();
});

const EXPIRED = '登录状态已失效，请重新登录';
const failOnce = (operationName: string, envelope: Record<string, unknown>) => api.backend.control('fault', { match: { operationName }, envelope, times: 1 });
const lastCall = async (operation: string) => (await api.operations(operation)).at(-1)!;
const png = () => new File([new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10])], 'logo.png', { type: 'image/png' });

describe('shape A: reads that check the session', () => {
  test('the team list maps relations', async () => {
    expect((await listTenantRelations()).map((t) => [t.id, t.bossServiceNumberId])).toEqual([['tenant-demo-1', 'sn-demo-1'], ['tenant-demo-2', 'sn-demo-2']]);
  });

  test('a 401 on the team list raises the expiry text and logs the user out', async () => {
    await api.backend.control('revoke', { token });
    await expect(listTenantRelations()).rejects.toThrow(EXPIRED);
    expect(api.logouts.length).toBeGreaterThan(0);
  });

  test('an envelope with status 401 and no message raises the expiry text and logs the user out', async () => {
    await failOnce('TenantRelations', { success: false, status: 401, msg: null, data: null });
    await expect(listTenantRelations()).rejects.toThrow(EXPIRED);
    expect(api.logouts.length).toBeGreaterThan(0);
  });

  test('another refusal gives the default and keeps the user in', async () => {
    await failOnce('TenantEmployeeList', { success: false, status: 500, msg: '系統忙碌', data: null });
    expect(await listTenantEmployees({ direction: 'desc' })).toEqual({ items: [], totalCount: 0, count: 0, hasNextPage: false });
    expect((await lastCall('TenantEmployeeList')).variables).toEqual({ request: {} });
    expect(api.logouts).toEqual([]);
  });

  test('assistants default to the first page index and no trial used', async () => {
    expect((await listAssistants()).items).toHaveLength(1);
    expect((await lastCall('AssistantRoomList')).variables).toEqual({ request: { refreshTime: 0 } });
    await failOnce('AssistantRoomList', { success: false, msg: 'x', data: null });
    expect(await listAssistants()).toMatchObject({ items: [], pageIndex: 1, trialUsed: false });
  });

  test('the web chat themes: entries need an id and a name; an expired envelope logs the user out', async () => {
    expect((await listServiceNumberWebchatThemes()).items.map((t) => t.id)).toEqual(['theme-1', 'theme-2']);
    await api.backend.control('fault', {
      match: { path: '/base/theme/v1/list' }, status: 200, contentType: 'application/json', times: 1,
      body: JSON.stringify({ success: false, code: 'TOKEN_EXPIRED', msg: '', data: null }),
    });
    await expect(listServiceNumberWebchatThemes()).rejects.toThrow(EXPIRED);
    expect(api.logouts.length).toBeGreaterThan(0);
    expect(await getServiceNumberWebchatTheme('  ')).toBeUndefined();
    expect(await getServiceNumberWebchatTheme('theme-2')).toMatchObject({ name: '深色主題' });
  });

  test('an avatar never logs the user out, even when the session has expired', async () => {
    expect(typeof (await getAvatarBase64('avatar-1'))).toBe('string');
    await failOnce('GetAvatarBase64', { success: false, status: 401, msg: 'token expired', data: null });
    expect(await getAvatarBase64('avatar-1')).toBeUndefined();
    expect(api.logouts).toEqual([]);
    expect((await lastCall('GetAvatarBase64')).variables).toEqual({ request: { avatarId: 'avatar-1', size: 's' } });
  });
});

describe('shapes B to E', () => {
  test('B: a refused membership change answers its parts without throwing', async () => {
    expect(await addRoomMembers({ roomId: 'room-svc-2', memberIds: ['emp-demo-2'] })).toMatchObject({ success: true, data: true });
    expect(await addRoomMembers({ roomId: 'room-svc-2', memberIds: ['emp-none'] })).toEqual({ success: false, msg: '成員 emp-none 不存在', data: false, status: 200, code: 'MEMBER_NOT_FOUND' });
  });

  test('C: channel binds answer true when they took and throw the backend\'s reason when refused; a Facebook bind sends only its page\'s fields, nested as the backend reads them', async () => {
    expect(await getPersonalTenantChannelList('  ')).toEqual({ line: null, lineLogin: null, facebook: null, instagram: null });
    expect(await api.operations('PersonalTenantChannelList')).toEqual([]);
    expect(await bindLineChannel({ serviceNumberId: 'sn-demo-1', channelId: '1650', channelSecret: 's', messageTotalCount: 500, extra: { a: 1 } })).toBe(true);
    const page = { code: 'c', accessToken: 't', name: '粉專', pictureUrl: 'https://p.example/1.png', serviceNumberId: 'sn-demo-1' };
    expect(await bindFacebookChannel({ serviceNumberId: 'sn-demo-1', facebookDto: { ...page, pageSecret: 'x' } })).toBe(true);
    expect((await lastCall('BindFacebookChannel')).variables).toEqual({ request: { serviceNumberId: 'sn-demo-1', channelType: 'Facebook', facebookDto: page } });
    const channels = await getPersonalTenantChannelList('tenant-demo-1');
    expect(channels.line).toEqual({ channel: 'Line', channelId: '1650', channelSecret: 's', serviceNumberId: 'sn-demo-1', tenantId: 'tenant-demo-1', status: 'Enable', messageTotalCount: 500 });
    expect(channels.facebook).toMatchObject({ channel: 'Facebook', name: '粉專' });
    expect(channels.instagram).toBeNull();
    expect(await unbindLineChannel('sn-demo-1')).toBe(true);
    expect((await lastCall('UnbindLineChannel')).variables).toEqual({ request: { serviceNumberId: 'sn-demo-1' } });
    await expect(unbindLineChannel('sn-demo-1')).rejects.toThrow('頻道未綁定');
  });

  test('a refused service settings save throws the backend\'s message; a bare false throws an empty one', async () => {
    expect(await saveServiceNumberConfig({ serviceNumberId: 'sn-demo-1', timeoutTime: 30 })).toBe(true);
    await failOnce('SaveServiceNumberConfig', { success: false, msg: ' 超時時間不合法 ', code: 'INVALID', data: null });
    await expect(saveServiceNumberConfig({ serviceNumberId: 'sn-demo-1', timeoutTime: 0 })).rejects.toThrow('超時時間不合法');
    await failOnce('SaveServiceNumberConfig', { success: true, data: false });
    await expect(saveServiceNumberConfig({ serviceNumberId: 'sn-demo-1' })).rejects.toThrow(/^$/);
  });

  test('C: a payment that fails answers an object that says so', async () => {
    // No payer account named: the payment service refuses the order with its reason.
    expect(await createQuotaOrder({ pricingItemId: 'p-1' })).toEqual({ success: false, msg: '支付租戶不存在' });
    await failOnce('CreateQuotaOrder', { success: false, msg: ' 點數不足 ', data: null });
    expect(await createQuotaOrder({ pricingItemId: 'p-1' })).toEqual({ success: false, msg: '點數不足' });
  });

  test('D: an invitation verified; an unknown code raises the code when the backend gives no message', async () => {
    const invitation = await createInvitation({ serviceNumberId: 'sn-demo-1' });
    expect(invitation).toMatchObject({ type: 'JoinTenant' });
    expect((await lastCall('CreateInvitation')).variables).toEqual({ request: { type: 'JoinTenant', serviceNumberId: 'sn-demo-1' } });
    expect(await verifyInvitationCode({ code: invitation!.code })).toMatchObject({ tenantId: 'tenant-demo-1' });
    const refused = await verifyInvitationCode({ code: 'NOPE' }).catch((e) => e);
    expect([refused.message, refused.code, refused.success]).toEqual(['INVITATION_NOT_FOUND', 'INVITATION_NOT_FOUND', false]);
  });

  test('D: a profile update is mapped; a member who is not the owner gets the backend reason', async () => {
    expect(await updateServiceNumberProfile({ id: 'sn-demo-1', name: '新客服' })).toMatchObject({ id: 'sn-demo-1', name: '新客服', memberRoomId: 'room-team-1' });
    await api.signIn(COLLEAGUE_SEAT);
    await expect(updateServiceNumberProfile({ id: 'sn-demo-1', name: 'x' })).rejects.toThrow('只有團隊擁有者可以操作');
    await failOnce('UpdateServiceNumber', { success: false, msg: '', data: null });
    await expect(updateServiceNumberProfile({ id: 'sn-demo-1' })).rejects.toThrow('更新服務號資料失敗');
  });

  test('E: a read without data answers none', async () => {
    expect(await getServiceNumberRobot('sn-demo-1')).toBeUndefined();
  });
});

describe('files travel as multipart parts', () => {
  test('the avatar goes in "request.file" with the variable left null', async () => {
    const avatarId = await setServiceNumberAvatar({ serviceNumberId: 'sn-demo-1' }, png());
    expect(avatarId).toMatch(/^avatar-/);
    const call = await lastCall('SetServiceNumberAvatar');
    expect(call.files?.map((f) => [f.path, f.filename, f.size])).toEqual([['variables.request.file', 'logo.png', 8]]);
  });

  test('web chat settings: a plain request without a header image, multipart with one', async () => {
    await saveServiceNumberWebchat({ serviceNumberId: 'sn-demo-1', sourceThemeName: '預設主題' });
    expect((await lastCall('SaveServiceNumberWebchat')).files).toEqual([]);
    await saveServiceNumberWebchat({ serviceNumberId: 'sn-demo-1', sourceThemeName: '深色主題' }, png());
    expect((await lastCall('SaveServiceNumberWebchat')).files?.map((f) => f.path)).toEqual(['variables.request.headerImage']);
    expect(await getServiceNumberWebchat('sn-demo-1')).toMatchObject({ sourceThemeName: '深色主題', serviceNumberId: 'sn-demo-1' });
  });

  test('a robot knowledge file: uploaded, then listed with the texts, and its task polled to done', async () => {
    const answer = (await uploadRobotServiceAttachment({ serviceNumberId: 'sn-demo-1' }, png())) as { taskId: string };
    expect((await lastCall('UploadRobotServiceAttachment')).files?.map((f) => f.path)).toEqual(['variables.request.file']);
    await setRobotServicePlainText({ serviceNumberId: 'sn-demo-1', plainText: '營業時間 9–18 點' });
    const assets = await getRobotServiceAssets({ serviceNumberId: 'sn-demo-1' });
    expect(assets?.files.map((f) => [f.name, f.size])).toEqual([['logo.png', 8]]);
    expect(assets?.plainTexts.map((p) => p.content)).toEqual(['營業時間 9–18 點']);
    expect(assets?.usedBytes).toBe(8 + new TextEncoder().encode('營業時間 9–18 點').length);
    const poll = () => getRobotServiceAttachmentProgress({ serviceNumberId: 'sn-demo-1', taskId: answer.taskId });
    expect(await poll()).toMatchObject({ progress: 40, completed: false, failed: false });
    await poll();
    expect(await poll()).toMatchObject({ progress: 100, completed: true, success: true, failed: false });
  });
});

describe('broadcasts and entry reasons', () => {
  test('a broadcast created without the preset channel, listed, and updated with defaults filled', async () => {
    const created = await createBroadcast({ name: '週年慶', channel: 'Preset', labelIds: ['label-1'], matchLogic: 'and', content: [{ index: 0, type: 'Text', content: '優惠' }] });
    expect(created).toMatchObject({ name: '週年慶', matchLogic: 'AND', labelIds: ['label-1'] });
    const sent = (await lastCall('CreateBroadcast')).variables as { request: Record<string, unknown> };
    expect(sent.request).not.toHaveProperty('channel');
    expect(sent.request.serviceNumberId).toBe('sn-demo-1');
    expect((await listBroadcasts()).items.map((b) => b.id)).toEqual([created.id]);
    expect(await updateBroadcast({ id: created.id, name: '週年慶（延長）' })).toEqual({ id: created.id, name: '週年慶（延長）', labelIds: [], matchLogic: 'OR', content: [] });
  });

  test.each([
    ['a broadcast without a name is dropped', { id: 'b1', name: ' ' }, null],
    ['a success rate is computed when the target is above 0', { id: 'b1', name: 'n', totalCount: 4, successCount: 3, failCount: 1 }, { targetCustomerCount: 4, failedCount: 1, successRate: 0.75 }],
    ['no rate without a target', { id: 'b1', name: 'n', totalCount: 0, successCount: 0 }, { targetCustomerCount: 0 }],
    ["the backend's rate wins", { id: 'b1', name: 'n', targetCustomerCount: 10, successCount: 1, successRate: 0.5 }, { successRate: 0.5 }],
    ['blank label ids are dropped', { id: 'b1', name: 'n', labelIds: ['a', ' ', null] }, { labelIds: ['a'] }],
  ])('%s', (_name, item, expected) => {
    const mapped = mapBroadcast(item);
    if (expected === null) expect(mapped).toBeNull();
    else expect(mapped).toMatchObject(expected);
    if (mapped && !('successRate' in item) && !Number(mapped.targetCustomerCount)) expect(mapped).not.toHaveProperty('successRate');
  });

  test.each([
    ['Scan QR Code', 'qrcode'], ['SCAN_QR_CODE', 'qrcode'], ['掃碼進線', 'qrcode'], ['product-page', 'product'], ['Campaign', 'activity'],
    ['email_signature', 'signature'], ['Customer Support', 'support'], ['QUOTE', 'pricing'], ['something else', 'custom'], [undefined, 'custom'],
  ])('the source type %s reads as %s', (sourceType, type) => {
    expect(inboundReasonType(sourceType)).toBe(type);
  });

  test('an entry reason saved, listed with the web chat address, disabled', async () => {
    // The validity period is the end's epoch time: one far ahead keeps the source active.
    const until = Date.UTC(2099, 0, 1);
    const reason = await saveInboundReason({ id: ' ', name: ' 官網 QR ', type: 'qrcode', status: 'expiring', validityPeriod: until });
    expect((await lastCall('SaveInboundReason')).variables).toEqual({ request: { sourceName: '官網 QR', sourceType: 'SCAN_QR_CODE', status: true, validityPeriod: until } });
    expect(reason).toMatchObject({ name: '官網 QR', type: 'qrcode', status: 'active', inboundCount: 0, validityPeriod: until });
    const listed = await listInboundReasons({ type: 'qrcode', key: ' ' });
    expect((await lastCall('InboundReasonList')).variables).toEqual({ request: { pageIndex: 0, pageSize: 20, sourceType: 'SCAN_QR_CODE' } });
    expect(listed.items.map((r) => [r.id, r.webchatUrl])).toEqual([[reason.id, 'https://chat.example/tenant-demo-1']]);
    expect(await disableInboundReason(reason.id)).toBe(true);
    expect((await listInboundReasons()).items[0].status).toBe('inactive');
    await expect(saveInboundReason({ name: ' ', type: 'custom', status: 'active' })).rejects.toThrow('保存進線原因失敗');
  });
});

describe('normalisers', () => {
  test.each([
    ['snake case', { upload_files: [{ id: 'f', file_id: 'x', file_name: 'a.pdf', size: 10, update_at: 5 }], url_contents: [{ website_url: 'https://a' }, { remark: 'no url' }], youtube_contents: [], plain_text_contents: [{ plain_text: '你好' }] },
      { files: [{ id: 'f', fileId: 'x', name: 'a.pdf', size: 10, uploadedAt: 5, accessPath: null, accessUrl: null }], webSites: [{ url: 'https://a', remark: null }], totalBytes: DEFAULT_ROBOT_STORAGE_BYTES, usedBytes: 16 }],
    ['camel case with totals', { uploadFiles: [{ fileId: 'y', size: 3, createAt: 0 }], totalBytes: 100, usedBytes: 7 },
      { files: [{ id: null, fileId: 'y', name: 'Unknown', size: 3, accessPath: null, accessUrl: null }], totalBytes: 100, usedBytes: 7 }],
    ['a total that is not positive', { totalBytes: -1 }, { totalBytes: DEFAULT_ROBOT_STORAGE_BYTES, usedBytes: 0 }],
  ])('robot assets in %s', (_name, answer, expected) => {
    expect(normalizeRobotAssets(answer)).toMatchObject(expected);
  });

  test.each([
    ['the task of the list', { tasks: [{ task_id: 'a', progress: 30 }, { taskId: 'b', percent: 150, status: 'Running' }] }, 'b', { progress: 100, completed: true, success: true }],
    ['a failed status', { taskStatus: 'errored', progress_percent: 100 }, 'x', { failed: true, completed: false, success: false }],
    ['a done word', { status: 'Finished', percentage: 10 }, 'x', { completed: true, progress: 10 }],
    ['running', { status: 'Running', progressPercent: -5, latestMessage: '處理中' }, 'x', { progress: 0, completed: false, success: false, message: '處理中' }],
    ["the backend's success flag", { success: false, completed: true }, 'x', { completed: true, success: false }],
  ])('attachment progress: %s', (_name, answer, taskId, expected) => {
    expect(normalizeAttachmentProgress(answer, taskId)).toMatchObject(expected);
  });

  test.each([
    ['current names inside promptConfig', { promptConfig: { schemaVersion: 2, persona: 'p', domainTerms: { userLabel: '顧客' } } }, { schemaVersion: 2, persona: 'p', domainTerms: { userLabel: '顧客', serviceLabel: '' } }],
    ['older names inside config', { config: { robotPersona: 'r', replyTone: '親切', welcomeMessage: '嗨', thankYouText: '謝', fallbackReplyText: '不知道', replyStyle: 's', userTitle: '客人' } },
      { schemaVersion: 1, persona: 'r', tone: '親切', greetingText: '嗨', thanksText: '謝', noAnswerText: '不知道', answerStyle: 's', domainTerms: { userLabel: '客人', serviceLabel: '' } }],
    ['nothing', null, { persona: '', background: '', contentSize: '' }],
  ])('prompt config: %s', (_name, answer, expected) => {
    expect(normalizePromptConfig(answer)).toMatchObject(expected);
  });

  test('points and quotas default counters to 0 and flags to false', async () => {
    expect(await getPointAuthItem('tenant-demo-1')).toMatchObject({ tenantId: 'tenant-demo-1', authorized: false });
    expect(await getCurrentKovaPoint()).toMatchObject({ currentKovaPoint: 1200 });
    await api.backend.control('answer', { operationName: 'TenantQuotaUsageDetail', answer: { success: true, data: { tenantId: 't', riskSummary: {}, items: [{ itemId: 'i', usedValue: '7' }] } } });
    expect(await getTenantQuotaUsageDetail()).toMatchObject({
      tenantId: 't', planName: null, riskSummary: { overLimitCount: 0, highUsageCount: 0, lowBalanceAlert: false, status: null }, usageSummary: null,
      items: [{ itemId: 'i', usedValue: 7, limitValue: 0, overLimit: false }],
    });
  });
});
