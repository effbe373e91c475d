// The development backend on its own: schema validation, CORS for the app origin, multipart reading, control API.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startFakeBackend } from '../lib/app.mjs';

let backend;
before(async () => {
  backend = await startFakeBackend({ port: 0 });
});
after(() => backend.close());

const post = (path, body, headers = {}) =>
  fetch(`${backend.url}${path}`, { method: 'POST', headers: { 'content-type': 'application/json', ...headers }, body: JSON.stringify(body) });

test('listens on loopback with an ephemeral port', () => {
  assert.match(backend.url, /^http:\/\/127\.0\.0\.1:\d+$/);
  assert.notEqual(backend.port, 0);
});

test('a preflight from the app origin is allowed, another origin is not', async () => {
  const ask = (origin) =>
    fetch(`${backend.url}/graphql`, { method: 'OPTIONS', headers: { origin, 'access-control-request-method': 'POST', 'access-control-request-headers': 'satoken,content-type' } });
  const allowed = await ask('kova://localhost');
  assert.equal(allowed.status, 204);
  assert.equal(allowed.headers.get('access-control-allow-origin'), 'kova://localhost');
  assert.equal(allowed.headers.get('access-control-allow-headers'), 'satoken,content-type');
  const refused = await ask('https://evil.example');
  assert.equal(refused.headers.get('access-control-allow-origin'), null);
});

const cases = [
  ['a syntax error', 'query { tokenCheck { success ', /Syntax Error/],
  ['an unknown field', 'query { tokenCheck { successful } }', /Cannot query field "successful"/],
  ['a wrong variable type', 'query Q($r: String!) { endRoomList(request: $r) { success } }', /Variable "\$r" of type "String!" used in position expecting type "RoomListRequest!"/],
  ['an unused variable', 'query Q($r: RoomListRequest!) { tokenCheck { success } }', /Variable "\$r" is never used/],
  ['a selection on a scalar', 'query { tokenCheck { data { id } } }', /must not have a selection/],
];
for (const [name, query, message] of cases) {
  test(`${name} is refused with a 400`, async () => {
    const response = await post('/graphql', { query });
    assert.equal(response.status, 400);
    const body = await response.json();
    assert.match(body.errors.map((e) => e.message).join('\n'), message);
  });
}

test('tokens: unknown gives 401, registered answers, revoked fails the check', async () => {
  const query = 'query EndRoomList($request: RoomListRequest!) { endRoomList(request: $request) { success data { items { id } } } }';
  assert.equal((await post('/graphql', { query, variables: { request: {} } }, { satoken: 'nope' })).status, 401);
  await post('/__control/tokens', { token: 'good' });
  const ok = await (await post('/graphql', { query, operationName: 'EndRoomList', variables: { request: {} } }, { authorization: 'Bearer good' })).json();
  assert.equal(ok.data.endRoomList.success, true);
  await post('/__control/revoke', { token: 'good' });
  const check = await (await post('/graphql', { query: 'query tokenCheck { tokenCheck { success data } }' }, { satoken: 'good' })).json();
  assert.deepEqual(check.data.tokenCheck, { success: true, data: false });
});

test('a login issues a token that later requests may use', async () => {
  const otp = await (await post('/graphql', {
    query: 'mutation RequestLoginOtp($requestLoginOtpRequest2: OtpInput) { requestLoginOtp(request: $requestLoginOtpRequest2) { success data { onceToken } } }',
    variables: { requestLoginOtpRequest2: { countryCode: '+886', mobile: '900000000' } },
  })).json();
  const login = await (await post('/graphql', {
    query: 'mutation LoginWithOtp($request: LoginWithOtpRequest!) { loginWithOtp(request: $request) { success data { tokenId accountId } } }',
    variables: { request: { onceToken: otp.data.requestLoginOtp.data.onceToken, checkCode: '246810' } },
  })).json();
  const token = login.data.loginWithOtp.data.tokenId;
  assert.match(token, /^tok-/);
  const check = await (await post('/graphql', { query: '{ tokenCheck { data } }' }, { satoken: token })).json();
  assert.equal(check.data.tokenCheck.data, true);
});

test('a multipart GraphQL request places its files at their paths', async () => {
  await post('/__control/tokens', { token: 'up' });
  const form = new FormData();
  form.append('operations', JSON.stringify({
    query: 'mutation UpdateAccountAvatar($input: UpdateAccountAvatarInput!) { updateAccountAvatar(input: $input) { success } }',
    variables: { input: { file: null } },
    operationName: 'UpdateAccountAvatar',
  }));
  form.append('map', JSON.stringify({ 0: ['variables.input.file'] }));
  form.append('0', new File(['abc'], 'a.png', { type: 'image/png' }));
  const response = await fetch(`${backend.url}/graphql`, { method: 'POST', headers: { satoken: 'up' }, body: form });
  assert.equal(response.status, 200);
  const log = await (await fetch(`${backend.url}/__control/requests`)).json();
  const entry = log.findLast((e) => e.operationName === 'UpdateAccountAvatar');
  assert.deepEqual(entry.variables.input.file, { filename: 'a.png', mimeType: 'image/png', size: 3 });
  assert.equal(entry.files[0].sha256, 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad');
});
