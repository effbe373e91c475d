// The team's robots as the service keeps them: attaching one to the boss service number binds it there (and
// frees the one it replaces), refused saves change nothing, renames reach the settings, and only a robot
// whose payment window ran out can be deleted.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendPerFile, DEMO_TENANT } from './support.mjs';

const ctx = backendPerFile({ signedIn: true });

const ROBOT = '{ id robotId robotServiceId name status bindingServiceNumber { id status } }';
const DOCS = {
  MyRobotList: `query MyRobotList($request: MyRobotListRequest!) { myRobotList(request: $request) { success msg data { items ${ROBOT} } } }`,
  ServiceNumberRobotItem: 'query ServiceNumberRobotItem($request: ServiceNumberRobotItemRequest!) { serviceNumberRobotItem(request: $request) { success msg data { useRobot robotServiceId robotName robotTimeoutTime } } }',
  SaveServiceNumberRobot: 'mutation SaveServiceNumberRobot($request: SaveServiceNumberRobotRequest!) { saveServiceNumberRobot(request: $request) { success msg code data { id } } }',
  MyRobotActiveByRobotId: 'query MyRobotActiveByRobotId($request: MyRobotActiveByRobotIdRequest!) { myRobotActiveByRobotId(request: $request) { success msg data } }',
  UpdateMyRobot: 'mutation UpdateMyRobot($request: MyRobotUpdateRequest!) { updateMyRobot(request: $request) { success msg code } }',
  SetRobotServicePlainText: 'mutation SetRobotServicePlainText($request: RobotServiceSetPlainTextRequest!) { setRobotServicePlainText(request: $request) { success msg code data } }',
  SetRobotServiceWebSite: 'mutation SetRobotServiceWebSite($request: RobotServiceSetWebSiteRequest!) { setRobotServiceWebSite(request: $request) { success msg code data } }',
  SetRobotServiceYoutubeLink: 'mutation SetRobotServiceYoutubeLink($request: RobotServiceSetYoutubeLinkRequest!) { setRobotServiceYoutubeLink(request: $request) { success msg code data } }',
  DeleteRobotServicePlainText: 'mutation DeleteRobotServicePlainText($request: RobotServiceDeletePlainTextRequest!) { deleteRobotServicePlainText(request: $request) { success msg code data } }',
  RobotServiceAttachmentProgress: 'query RobotServiceAttachmentProgress($request: RobotServiceAttachmentProgressRequest!) { robotServiceAttachmentProgress(request: $request) { success msg data } }',
  RobotServiceAssets: 'query RobotServiceAssets($request: RobotServiceAssetsRequest!) { robotServiceAssets(request: $request) { success msg data } }',
  UploadRobotServiceAttachment: 'mutation UploadRobotServiceAttachment($request: UploadRobotServiceAttachmentRequest!) { uploadRobotServiceAttachment(request: $request) { success msg code data } }',
  DownloadRobotServiceAttachment: 'query DownloadRobotServiceAttachment($request: RobotServiceDownloadAttachmentRequest!) { downloadRobotServiceAttachment(request: $request) { success msg code data } }',
  RobotServicePromptConfig: 'query RobotServicePromptConfig($request: RobotServicePromptConfigRequest!) { robotServicePromptConfig(request: $request) { success msg data } }',
  SaveRobotServicePromptConfig: 'mutation SaveRobotServicePromptConfig($request: RobotServicePromptConfigSaveRequest!) { saveRobotServicePromptConfig(request: $request) { success msg data } }',
  DeleteMyRobot: 'mutation DeleteMyRobot($request: MyRobotDeleteRequest!) { deleteMyRobot(request: $request) { success msg code } }',
};

async function op(name, request) {
  const { status, body } = await ctx.api.post('/graphql', { query: DOCS[name], operationName: name, variables: { request } }, { satoken: 'tok-demo', 'x-tenant-id': DEMO_TENANT });
  assert.equal(status, 200, JSON.stringify(body));
  return Object.values(body.data)[0];
}
async function uploadFile(blob, filename) {
  const form = new FormData();
  form.append('operations', JSON.stringify({ query: DOCS.UploadRobotServiceAttachment, operationName: 'UploadRobotServiceAttachment', variables: { request: { file: null } } }));
  form.append('map', JSON.stringify({ 0: ['variables.request.file'] }));
  form.append('0', blob, filename);
  const response = await fetch(`${ctx.backend.url}/graphql`, { method: 'POST', body: form, headers: { satoken: 'tok-demo', 'x-tenant-id': DEMO_TENANT } });
  return Object.values((await response.json()).data)[0];
}
// In seed order (the list itself runs by last change).
const robots = async () => (await op('MyRobotList', { pricingCode: 'AI_LIMIT' })).data.items.sort((a, b) => a.id.localeCompare(b.id));
const settings = async () => (await op('ServiceNumberRobotItem', {})).data;
const attach = (robot, extra = {}) => op('SaveServiceNumberRobot', { useRobot: true, robotServiceId: robot.robotServiceId, robotId: robot.robotId, robotName: robot.name, robotTimeoutTime: 5, ...extra });

test('attaching binds the robot to the number, a second attach frees the first, unbinding frees it too', async () => {
  const [first, second] = await robots();
  assert.equal((await attach(first)).success, true);
  assert.deepEqual((await robots()).map((r) => r.bindingServiceNumber?.status ?? null), ['Bound', null, null]);
  assert.equal((await attach(second)).success, true);
  assert.deepEqual((await robots()).map((r) => r.bindingServiceNumber?.status ?? null), [null, 'Bound', null]);
  assert.equal((await settings()).robotServiceId, second.robotServiceId);
  assert.equal((await op('MyRobotActiveByRobotId', { robotId: second.robotId })).data.status, 'Active');

  assert.equal((await op('SaveServiceNumberRobot', { useRobot: false, robotTimeoutTime: 5 })).success, true);
  assert.deepEqual((await robots()).map((r) => r.bindingServiceNumber), [null, null, null]);
  assert.equal((await settings()).useRobot, false);
});

test('refused saves leave the stored settings as they were', async () => {
  const [first, , unpaid] = await robots();
  await attach(first, { robotTimeoutTime: 7 });
  const cases = [
    [{ ...first, robotServiceId: 'nope' }, {}, 'ROBOT_NOT_FOUND'],
    [unpaid, {}, 'ROBOT_UNAVAILABLE'],
    [first, { robotTimeoutTime: -1 }, 'INVALID_TIMEOUT'],
    [first, { useSameQuestion: true, sameQuestionCount: 101 }, 'INVALID_COUNT'],
  ];
  for (const [robot, extra, code] of cases) {
    const answer = await attach(robot, extra);
    assert.deepEqual([answer.success, answer.code], [false, code], JSON.stringify(extra));
    assert.ok(answer.msg);
  }
  assert.deepEqual(await settings(), { useRobot: true, robotServiceId: first.robotServiceId, robotName: first.name, robotTimeoutTime: 7 });
});

test('a rename reaches the attached settings; a blank one is refused; only a timed-out payment can be deleted', async () => {
  const [first, second, unpaid] = await robots();
  await attach(first);
  assert.equal((await op('UpdateMyRobot', { id: first.id, name: ' 新名字 ' })).success, true);
  assert.equal((await settings()).robotName, '新名字');
  assert.equal((await op('UpdateMyRobot', { id: first.id, name: '  ' })).code, 'NAME_REQUIRED');

  assert.equal((await op('DeleteMyRobot', { id: second.id })).code, 'ROBOT_NOT_DELETABLE');
  assert.equal((await op('DeleteMyRobot', { id: unpaid.id })).success, true);
  assert.deepEqual((await robots()).map((r) => r.name), ['新名字', '銷售助理']);
  assert.equal((await op('DeleteMyRobot', { id: unpaid.id })).code, 'ROBOT_NOT_FOUND');
});

test('knowledge: a text is worked through by a task polled to done; bad entries and a second web site are refused', async () => {
  const added = (await op('SetRobotServicePlainText', { content: ' 營業時間 9–18 點 ' })).data;
  const seen = [];
  for (let i = 0; i < 4; i += 1) {
    const task = (await op('RobotServiceAttachmentProgress', { taskId: added.taskId })).data.tasks.find((t) => t.task_id === added.taskId);
    seen.push([task.progress_percent, task.task_status]);
  }
  assert.deepEqual(seen, [[40, 'Processing'], [80, 'Processing'], [100, 'Succeeded'], [100, 'Succeeded']]);
  assert.deepEqual((await op('RobotServiceAssets', {})).data.plainTextContents.map((e) => e.plain_text), ['營業時間 9–18 點']);

  for (const [name, request, code] of [
    ['SetRobotServicePlainText', { content: '  ' }, 'CONTENT_REQUIRED'],
    ['SetRobotServiceWebSite', { webSites: [{ url: 'javascript:alert(1)' }] }, 'INVALID_URL'],
    ['SetRobotServiceWebSite', { webSites: [{ url: 'example.com' }] }, 'INVALID_URL'],
  ]) assert.equal((await op(name, request)).code, code, JSON.stringify(request));
  assert.equal((await op('SetRobotServiceWebSite', { webSites: [{ url: 'https://example.com/faq', remark: '常見問題' }] })).success, true);
  assert.equal((await op('SetRobotServiceWebSite', { webSites: [{ url: 'https://example.com/other' }] })).code, 'WEBSITE_LIMIT');
  assert.equal((await op('SetRobotServiceYoutubeLink', { youtubeContents: [{ youtubeLink: 'https://youtu.be/abc' }] })).success, true);
  assert.equal((await op('SetRobotServiceYoutubeLink', { youtubeContents: [{ youtubeLink: 'https://youtu.be/def' }] })).code, 'VIDEO_LIMIT');

  assert.equal((await op('DeleteRobotServicePlainText', { content: '營業時間 9–18 點' })).data, true);
  assert.equal((await op('DeleteRobotServicePlainText', { content: '營業時間 9–18 點' })).code, 'KNOWLEDGE_NOT_FOUND');
  assert.deepEqual((await op('RobotServiceAssets', {})).data.urlContents.map((e) => [e.website_url, e.remark]), [['https://example.com/faq', '常見問題']]);
});

test('knowledge files: one is kept, processed over polls and downloaded as sent; too large or of a refused kind is not', async () => {
  const body = '# 退貨說明\n七天內可退。\n';
  const sent = await uploadFile(new Blob([body], { type: 'text/markdown' }), '退貨.md');
  assert.equal(sent.success, true, sent.msg);
  const polled = [];
  for (let i = 0; i < 3; i += 1) polled.push((await op('RobotServiceAttachmentProgress', { taskId: sent.data.taskId })).data.tasks.find((t) => t.task_id === sent.data.taskId).progress_percent);
  assert.deepEqual(polled, [40, 80, 100]);
  const [file] = (await op('RobotServiceAssets', {})).data.uploadFiles;
  assert.deepEqual([file.file_name, file.size], ['退貨.md', Buffer.byteLength(body)]);
  const download = (await op('DownloadRobotServiceAttachment', { filePath: file.accessPath })).data;
  assert.equal(download.fileName, '退貨.md');
  assert.equal(await (await fetch(download.downloadUrl)).text(), body);
  assert.equal((await op('DownloadRobotServiceAttachment', { filePath: 'robot-knowledge/nope' })).code, 'NOT_FOUND');

  assert.equal((await uploadFile(new Blob([new Uint8Array(10 * 1024 * 1024 + 1)]), 'big.pdf')).code, 'FILE_TOO_LARGE');
  assert.equal((await uploadFile(new Blob(['MZ']), 'setup.exe')).code, 'FILE_TYPE_REFUSED');
  assert.deepEqual((await op('RobotServiceAssets', {})).data.uploadFiles.map((f) => f.file_name), ['退貨.md']);
});

test('role settings: saved as sent and read back', async () => {
  const promptConfig = { schemaVersion: 1, persona: 'sales', background: 'product', tone: 'formal', contentSize: 'short', greetingText: '您好', thanksText: '', noAnswerText: '', answerStyle: '', domainTerms: { userLabel: '會員', serviceLabel: '' } };
  assert.equal((await op('SaveRobotServicePromptConfig', { promptConfig })).success, true);
  assert.deepEqual((await op('RobotServicePromptConfig', {})).data.promptConfig, promptConfig);
});
