// The login operations with the phone's side driven through the control API: QR, remembered and one-time-code
// logins, and logout.
import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';
import { startFakeBackend } from '../lib/app.mjs';
import { client, DOCUMENTS, TEST_CODE } from './support.mjs';

let backend;
let api;
before(async () => {
  backend = await startFakeBackend({ port: 0 });
  api = client(backend);
});
beforeEach(() => api.control('reset'));
after(() => backend.close());

const phone = (body) => api.control('phone', body);
const pollQr = async (onceToken) => api.op('LoginWithQRcode', { request: { onceToken } });

/** What the client insists on before it builds a session from a login answer. */
function assertFullLogin(data) {
  for (const key of ['accountId', 'tokenId', 'personRoomId', 'systemAccountId']) {
    assert.equal(typeof data[key], 'string', key);
    assert.notEqual(data[key].trim(), '', key);
  }
  assert.equal(typeof data.isInitial, 'boolean');
  assert.equal(data.currentTenantInfo.id, data.tenantRelations[0].id);
  assert.equal(data.currentEmployeeInfo.accountId, data.accountId);
}

test('QR login: Wait until the phone scans, Scan until it agrees, then a session whose token passes tokenCheck', async () => {
  const requested = await api.op('RequestQrCodeLogin');
  const onceToken = requested.data;
  assert.equal(typeof onceToken, 'string');
  assert.equal((await api.get('/__control/phone')).last.qr, onceToken);
  const issued = (await api.get('/__control/requests')).find((e) => e.kind === 'phone' && e.event === 'issued');
  assert.equal(issued.onceToken, onceToken);

  const waiting = await pollQr(onceToken);
  assert.equal(waiting.success, true);
  assert.equal(waiting.data.loginStatus, 'Wait');
  assert.equal(waiting.data.tokenId, null);

  assert.deepEqual((await phone({ action: 'Scan' })).body, { onceToken, kind: 'qr', status: 'Scan', accountId: null });
  const scanned = await pollQr(onceToken);
  assert.deepEqual([scanned.data.loginStatus, scanned.data.tokenId], ['Scan', null]);

  const agreed = (await phone({ onceToken, action: 'Agree' })).body;
  assert.deepEqual(agreed, { onceToken, kind: 'qr', status: 'Agree', accountId: 'acc-demo-1' });
  const login = await pollQr(onceToken);
  assert.equal(login.data.loginStatus, 'Agree');
  assertFullLogin(login.data);
  const check = await api.op('tokenCheck', {}, login.data.tokenId);
  assert.deepEqual([check.success, check.data], [true, true]);

  const again = await pollQr(onceToken);
  assert.deepEqual([again.success, again.code], [false, 'ONCE_TOKEN_INVALID']);
});

test('QR login: the phone agrees for another account', async () => {
  const onceToken = (await api.op('RequestQrCodeLogin')).data;
  await phone({ onceToken, action: 'Agree', accountId: 'acc-other-7' });
  const login = await pollQr(onceToken);
  assertFullLogin(login.data);
  assert.deepEqual([login.data.accountId, login.data.onlineId], ['acc-other-7', 'online-acc-other-7']);
});

test('QR login: Reject ends the once token', async () => {
  const onceToken = (await api.op('RequestQrCodeLogin')).data;
  await phone({ action: 'Scan' });
  await phone({ action: 'Reject' });
  const rejected = await pollQr(onceToken);
  assert.deepEqual([rejected.success, rejected.data.loginStatus, rejected.data.tokenId], [true, 'Reject', null]);
  const late = await phone({ onceToken, action: 'Agree' });
  assert.equal(late.status, 409);
  assert.equal((await pollQr(onceToken)).code, 'ONCE_TOKEN_INVALID');
});

const refusedPhoneActions = [
  ['an unknown once token', { onceToken: 'qr-nope', action: 'Scan' }, 404],
  ['an action the phone has not', { action: 'Maybe' }, 400],
];
for (const [name, body, status] of refusedPhoneActions) {
  test(`the phone refuses ${name}`, async () => {
    await api.op('RequestQrCodeLogin');
    assert.equal((await phone(body)).status, status);
  });
}

test('QR login: an unknown once token is a failed answer', async () => {
  const answer = await pollQr('qr-never-issued');
  assert.deepEqual([answer.success, answer.code], [false, 'ONCE_TOKEN_INVALID']);
});

test('remembered login: answers Scan (keep polling) until the phone agrees, then logs the same account in', async () => {
  const first = await api.otpLogin();
  const remember = await api.op('CheckRememberMeKova', {}, first.tokenId);
  assert.equal(remember.data.rememberMe, false);
  const { onceToken } = remember.data;
  assert.equal((await api.get('/__control/phone')).last.remember, onceToken);
  const request = { accountId: first.accountId, onceToken, tokenId: first.tokenId };

  // Before the phone acts, the answer must be one the client keeps polling on: "Wait" would end its polling.
  assert.equal((await api.op('LoginWithAutoKova', { request })).data.loginStatus, 'Scan');
  await phone({ kind: 'remember', action: 'Scan' });
  assert.equal((await api.op('LoginWithAutoKova', { request })).data.loginStatus, 'Scan');
  await phone({ kind: 'remember', action: 'Agree' });
  const login = await api.op('LoginWithAutoKova', { request });
  assert.equal(login.data.loginStatus, 'Agree');
  assertFullLogin(login.data);
  assert.equal(login.data.accountId, first.accountId);
  assert.notEqual(login.data.tokenId, first.tokenId);
  assert.equal((await api.op('tokenCheck', {}, login.data.tokenId)).data, true);
});

test('remembered login with rememberMe set agrees without the phone', async () => {
  await api.control('remember', { rememberMe: true });
  const first = await api.otpLogin();
  const remember = await api.op('CheckRememberMeKova', {}, first.tokenId);
  assert.equal(remember.data.rememberMe, true);
  const login = await api.op('LoginWithAutoKova', { request: { accountId: first.accountId, onceToken: remember.data.onceToken } });
  assert.equal(login.data.loginStatus, 'Agree');
  assertFullLogin(login.data);
});

test('remembered login needs the token the device kept', async () => {
  const answer = await api.post('/graphql', { query: DOCUMENTS.CheckRememberMeKova, operationName: 'CheckRememberMeKova' });
  assert.equal(answer.status, 401);
});

test('remembered login: another account id is refused and a QR once token is not a remembered one', async () => {
  const first = await api.otpLogin();
  const { onceToken } = (await api.op('CheckRememberMeKova', {}, first.tokenId)).data;
  const mismatch = await api.op('LoginWithAutoKova', { request: { accountId: 'acc-other-7', onceToken } });
  assert.deepEqual([mismatch.success, mismatch.code], [false, 'ACCOUNT_MISMATCH']);
  const qr = (await api.op('RequestQrCodeLogin')).data;
  const crossed = await api.op('LoginWithAutoKova', { request: { accountId: first.accountId, onceToken: qr } });
  assert.equal(crossed.code, 'ONCE_TOKEN_INVALID');
});

const otpCases = [
  ['the test code logs the demo account in', TEST_CODE, { success: true }],
  ['a wrong code is refused', '000000', { success: false, code: 'OTP_INVALID', msg: '驗證碼錯誤' }],
];
for (const [name, checkCode, expected] of otpCases) {
  test(`one-time code: ${name}`, async () => {
    const otp = await api.op('RequestLoginOtp', { requestLoginOtpRequest2: { countryCode: '+886', mobile: '0900000000' } });
    assert.equal(otp.data.validSecond, 300);
    const answer = await api.op('LoginWithOtp', { request: { onceToken: otp.data.onceToken, checkCode } });
    assert.equal(answer.success, expected.success);
    if (expected.success) {
      assertFullLogin(answer.data);
      assert.equal(answer.data.accountId, 'acc-demo-1');
      const reused = await api.op('LoginWithOtp', { request: { onceToken: otp.data.onceToken, checkCode } });
      assert.equal(reused.code, 'ONCE_TOKEN_INVALID');
    } else {
      assert.deepEqual([answer.code, answer.msg], [expected.code, expected.msg]);
    }
  });
}

test('one-time code: the control API sets another test code', async () => {
  await api.control('otp', { code: '135790' });
  const otp = await api.op('RequestLoginOtp', { requestLoginOtpRequest2: { countryCode: '+86', mobile: '13800000000' } });
  assert.equal((await api.op('LoginWithOtp', { request: { onceToken: otp.data.onceToken, checkCode: TEST_CODE } })).success, false);
  assert.equal((await api.op('LoginWithOtp', { request: { onceToken: otp.data.onceToken, checkCode: '135790' } })).success, true);
});

test('logout ends the token', async () => {
  const { tokenId } = await api.otpLogin();
  assert.equal((await api.op('Logout', {}, tokenId)).success, true);
  assert.equal((await api.op('tokenCheck', {}, tokenId)).data, false);
});
