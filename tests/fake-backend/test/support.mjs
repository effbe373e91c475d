// Shared helpers of the backend's own tests: GraphQL and control calls, a logged-in token, socket clients.
import { after, before, beforeEach } from 'node:test';
import { io } from 'socket.io-client';
import { startFakeBackend } from '../lib/app.mjs';

export const TEST_CODE = '246810';
export const DEMO_TENANT = 'tenant-demo-1';
export const DEMO_KEY = 'online-demo-1';

const LOGIN_FIELDS = 'accountId tokenId personRoomId systemAccountId isInitial loginStatus loginType onlineId name ' +
  'tenantRelations { id name } currentTenantInfo { id name employeeInfo { id accountId } } currentEmployeeInfo { id accountId }';

export const DOCUMENTS = {
  RequestLoginOtp: 'mutation RequestLoginOtp($requestLoginOtpRequest2: OtpInput) { requestLoginOtp(request: $requestLoginOtpRequest2) { success msg code data { onceToken validSecond } } }',
  LoginWithOtp: `mutation LoginWithOtp($request: LoginWithOtpRequest!) { loginWithOtp(request: $request) { success msg code data { ${LOGIN_FIELDS} } } }`,
  RequestQrCodeLogin: 'mutation RequestQrCodeLogin { requestQrCodeLogin { success data } }',
  LoginWithQRcode: `mutation LoginWithQRcode($request: LoginWithQrCodeRequestInput!) { loginWithQRcode(request: $request) { success msg code data { ${LOGIN_FIELDS} } } }`,
  CheckRememberMeKova: 'mutation CheckRememberMeKova { checkRememberMeKova { success data { onceToken rememberMe } } }',
  LoginWithAutoKova: `mutation LoginWithAutoKova($request: LoginWithAutoKovaRequestInput!) { loginWithAutoKova(request: $request) { success msg code data { ${LOGIN_FIELDS} } } }`,
  tokenCheck: 'query tokenCheck { tokenCheck { success data } }',
  Logout: 'mutation Logout { logout { success data } }',
  UpdateAccountName: 'mutation UpdateAccountName($request: UpdateAccountNameInput!) { updateAccountName(request: $request) { success data } }',
  OfflineMessageList: 'query OfflineMessageList($request: OfflineMessageListRequest!) { offlineMessageList(request: $request) { success msg code data { count hasNextPage lastSequence items { createTime data id key sequence } refreshTime } } }',
  OfflineMessageClean: 'mutation OfflineMessageClean($request: OfflineMessageCleanRequest!) { offlineMessageClean(request: $request) { success data } }',
};

export function client(backend) {
  const post = async (path, body, headers = {}) => {
    const response = await fetch(`${backend.url}${path}`, {
      method: 'POST', headers: { 'content-type': 'application/json', ...headers }, body: JSON.stringify(body),
    });
    return { status: response.status, body: await response.json() };
  };
  const get = async (path) => (await fetch(`${backend.url}${path}`)).json();
  /** Runs a named operation and gives its root field's envelope. */
  const op = async (name, variables = {}, token) => {
    const { body } = await post('/graphql', { query: DOCUMENTS[name], operationName: name, variables }, token ? { satoken: token } : {});
    if (body.errors) throw new Error(body.errors.map((e) => e.message).join('\n'));
    return Object.values(body.data)[0];
  };
  const control = (action, body = {}) => post(`/__control/${action}`, body);
  /** Logs the demo account in with a one-time code and gives the login result. */
  const otpLogin = async () => {
    const otp = await op('RequestLoginOtp', { requestLoginOtpRequest2: { countryCode: '+886', mobile: '900000000' } });
    return (await op('LoginWithOtp', { request: { onceToken: otp.data.onceToken, checkCode: TEST_CODE } })).data;
  };
  return { post, get, op, control, otpLogin };
}

/** A socket.io client on the backend's session path; `query` replaces the well-formed handshake query. */
export function openSocket(backend, { key = DEMO_KEY, query, reconnection = false } = {}) {
  const handshake = query ?? {
    args: JSON.stringify({ key, appToken: '', enableAck: true }),
    deviceData: JSON.stringify({ uniqueId: 'device-1', osType: 'linux' }),
  };
  return io(`${backend.url}/kova`, {
    path: '/socketio/socket.io', query: handshake, transports: ['websocket', 'polling'], forceNew: true,
    reconnection, reconnectionDelay: 50, reconnectionDelayMax: 200, timeout: 5000,
  });
}

export const once = (emitter, event) => new Promise((resolve) => emitter.once(event, (...args) => resolve(args)));

/** Polls `probe` until it gives a truthy value; fails after a generous bound so a broken run does not hang. */
export async function eventually(probe, what) {
  for (let i = 0; i < 200; i++) {
    const value = await probe();
    if (value) return value;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  throw new Error(`never happened: ${what}`);
}

/**
 * One backend for the test file, reset before each test; `ctx.backend` and `ctx.api` are set once it runs.
 * `signedIn` also accepts the demo agent's token `tok-demo` after each reset.
 */
export function backendPerFile({ signedIn = false } = {}) {
  const ctx = {};
  before(async () => {
    ctx.backend = await startFakeBackend({ port: 0 });
    ctx.api = client(ctx.backend);
  });
  beforeEach(async () => {
    await ctx.api.control('reset');
    if (signedIn) await ctx.api.control('tokens', { token: 'tok-demo', accountId: 'acc-demo-1' });
  });
  after(() => ctx.backend.close());
  return ctx;
}
