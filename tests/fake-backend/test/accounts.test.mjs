// Accounts beside their logins: a new number registers (name, avatar), LINE ids sign in and bind, issue reports.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendPerFile, TEST_CODE } from './support.mjs';

const ctx = backendPerFile();

const SCOPE_FIELDS = 'success msg code data { id accountId channel scopeId name }';
const documents = {
  UpdateAccountName: 'mutation UpdateAccountName($request: UpdateAccountNameInput!) { updateAccountName(request: $request) { success msg data } }',
  UpdateAccountAvatar: 'mutation UpdateAccountAvatar($input: UpdateAccountAvatarInput!) { updateAccountAvatar(input: $input) { success msg data } }',
  EmployeeProfile: 'query EmployeeProfile { employeeProfile { success data { id name avatarId accountId } } }',
  GetAvatarBase64: 'query GetAvatarBase64($request: GetAvatarBase64Input!) { getAvatarBase64(request: $request) { success data } }',
  LoginWithThird: 'mutation LoginWithThird($request: LoginWithThirdRequest!) { loginWithThird(request: $request) { success msg code hasAccount data { accountId tokenId name isInitial } } }',
  AccountScopeItems: `query AccountScopeItems { accountScopeItems { ${SCOPE_FIELDS} } }`,
  BindAccountScope: `mutation BindAccountScope($request: BindAccountScopeInput!) { bindAccountScope(request: $request) { ${SCOPE_FIELDS} } }`,
  UnbindAccountScope: 'mutation UnbindAccountScope($request: UnbindAccountScopeInput!) { unbindAccountScope(request: $request) { success msg code data } }',
  BaseRepair: 'mutation BaseRepair($request: BaseRepairInput!) { baseRepair(request: $request) { success msg code data } }',
};

async function op(name, variables = {}, token) {
  const { body } = await ctx.api.post('/graphql', { query: documents[name], operationName: name, variables }, token ? { satoken: token } : {});
  if (body.errors) throw new Error(body.errors.map((e) => e.message).join('\n'));
  return Object.values(body.data)[0];
}

async function otpLogin(countryCode, mobile) {
  const otp = await ctx.api.op('RequestLoginOtp', { requestLoginOtpRequest2: { countryCode, mobile } });
  return (await ctx.api.op('LoginWithOtp', { request: { onceToken: otp.data.onceToken, checkCode: TEST_CODE } })).data;
}

async function upload(name, variables, files, token) {
  const form = new FormData();
  form.append('operations', JSON.stringify({ query: documents[name], operationName: name, variables }));
  form.append('map', JSON.stringify(Object.fromEntries(files.map(([path], i) => [String(i), [path]]))));
  files.forEach(([, blob, filename], i) => form.append(String(i), blob, filename));
  const response = await fetch(`${ctx.backend.url}/graphql`, { method: 'POST', body: form, headers: { satoken: token } });
  return Object.values((await response.json()).data)[0];
}

test('a number never seen opens a new account without a name; its name and avatar come back with the next login', async () => {
  const first = await otpLogin('+886', '912345678');
  assert.notEqual(first.accountId, 'acc-demo-1');
  assert.deepEqual([first.name, first.isInitial], ['', true]);
  assert.equal((await otpLogin('+886', '0912345678')).accountId, first.accountId);
  assert.equal((await otpLogin('+886', '900000000')).accountId, 'acc-demo-1');

  assert.equal((await op('UpdateAccountName', { request: { name: '  ' } }, first.tokenId)).success, false);
  assert.equal((await op('UpdateAccountName', { request: { name: '林新' } }, first.tokenId)).success, true);
  const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64');
  const avatar = await upload('UpdateAccountAvatar', { input: { file: null } }, [['variables.input.file', new Blob([png], { type: 'image/png' }), 'me.png']], first.tokenId);
  assert.equal(avatar.success, true);
  assert.match(avatar.data, /^avatar-/);

  const again = await otpLogin('+886', '912345678');
  assert.deepEqual([again.accountId, again.name, again.isInitial], [first.accountId, '林新', false]);
  const profile = (await op('EmployeeProfile', {}, again.tokenId)).data;
  assert.deepEqual([profile.accountId, profile.name, profile.avatarId], [first.accountId, '林新', avatar.data]);
  assert.equal((await op('GetAvatarBase64', { request: { avatarId: avatar.data, size: 's' } }, again.tokenId)).data, png.toString('base64'));
  const demo = (await op('EmployeeProfile', {}, (await otpLogin('+886', '900000000')).tokenId)).data;
  assert.equal(demo.name, '示範客服');
});

test('LINE login: an unbound LINE id opens a new account bound to it; the same id signs it in again', async () => {
  const first = await op('LoginWithThird', { request: { thirdChannel: 'Line', scopeId: 'U-line-1' } });
  assert.deepEqual([first.success, first.hasAccount, first.data.isInitial], [true, false, true]);
  const again = await op('LoginWithThird', { request: { thirdChannel: 'Line', scopeId: 'U-line-1' } });
  assert.deepEqual([again.hasAccount, again.data.accountId], [true, first.data.accountId]);
  assert.notEqual(again.data.tokenId, first.data.tokenId);
  const refused = await op('LoginWithThird', { request: { thirdChannel: 'Facebook', scopeId: 'U-line-1' } });
  assert.deepEqual([refused.success, refused.code], [false, 'CHANNEL_UNSUPPORTED']);
});

test('scopes: bind, list, a LINE id of another account refused, unbind answers whether something was bound', async () => {
  const demo = await otpLogin('+886', '900000000');
  const bind = (request) => op('BindAccountScope', { request }, demo.tokenId);
  const bound = await bind({ accountId: 'acc-demo-1', channel: 'Line', scopeId: 'U-demo', name: '示範' });
  assert.deepEqual([bound.success, bound.data[0].scopeId, bound.data[0].accountId], [true, 'U-demo', 'acc-demo-1']);
  const items = (await op('AccountScopeItems', {}, demo.tokenId)).data;
  assert.deepEqual(items.map((i) => [i.channel, i.scopeId, i.name]), [['Line', 'U-demo', '示範']]);
  assert.equal((await op('LoginWithThird', { request: { thirdChannel: 'Line', scopeId: 'U-demo' } })).data.accountId, 'acc-demo-1');

  await op('LoginWithThird', { request: { thirdChannel: 'Line', scopeId: 'U-other' } });
  assert.equal((await bind({ accountId: 'acc-demo-1', channel: 'Line', scopeId: 'U-other' })).code, 'SCOPE_TAKEN');
  assert.equal((await bind({ accountId: 'acc-someone', channel: 'Line', scopeId: 'U-x' })).code, 'ACCOUNT_MISMATCH');

  const unbind = () => op('UnbindAccountScope', { request: { accountId: 'acc-demo-1', channel: 'Line' } }, demo.tokenId);
  assert.deepEqual([(await unbind()).data, (await unbind()).data], [true, false]);
  assert.deepEqual((await op('AccountScopeItems', {}, demo.tokenId)).data, []);
});

test('issue reports keep their type, title, text and files; an unknown type is refused', async () => {
  const { tokenId } = await otpLogin('+886', '900000000');
  const request = { type: 'Message', name: '訊息送不出', explain: '按下送出沒有反應', fileItems: [null] };
  const filed = await upload('BaseRepair', { request }, [['variables.request.fileItems.0', new Blob(['log line']), 'log.txt']], tokenId);
  assert.equal(filed.success, true);
  assert.equal((await op('BaseRepair', { request: { type: 'Bogus', name: 'x' } }, tokenId)).code, 'TYPE_INVALID');
  const repairs = (await ctx.api.get('/__control/repairs'));
  assert.deepEqual(repairs.map((r) => [r.accountId, r.type, r.name, r.explain, r.files.map((f) => [f.filename, f.size])]), [
    ['acc-demo-1', 'Message', '訊息送不出', '按下送出沒有反應', [['log.txt', 8]]],
  ]);
});
