// @vitest-environment node
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { appConfig } from './appConfig';
import { installAuthSnapshotSource } from './authSnapshot';
import { bffRequest, bffUpload } from './bff';
import { checkToken } from './checkToken';
import { httpClient, NO_AUTH_HEADER } from './httpClient';
import type { InvokeOptions } from '@/framework';
import { installNativeBridge } from './nativeBridge';
import { NetworkError } from './network-error';
import { authOperations, chatRoomOperations, messageOperations } from './operations';
import { ensureTokenValid, installForceLogoutHandler, registerTokenChecker } from './tokenGuard';
import { startFakeBackend, waitForLog, type FakeBackend } from './testing/fakeBackend';

let backend: FakeBackend;
let foreign: FakeBackend;
let tokenSerial = 0;
let logouts: Array<string | undefined> = [];

/** A fresh login for each test, so the token guard starts unconfirmed. */
async function login(): Promise<string> {
  const token = `token-${++tokenSerial}-${Date.now()}`;
  await backend.control('tokens', { token });
  installAuthSnapshotSource(() => ({ isAuthenticated: true, token, currentTenantId: 'tenant-demo-1' }));
  return token;
}

const roomList = chatRoomOperations.listMyChatRooms;
const endRoomList = (variables = { request: { pageSize: 15, refreshTime: 0 } }) =>
  bffRequest({ operationName: roomList.operationName, query: roomList.query, variables });

beforeAll(async () => {
  [backend, foreign] = await Promise.all([startFakeBackend(), startFakeBackend()]);
  Object.assign(appConfig, { apiBaseUrl: backend.url, bffBaseUrl: `${backend.url}/graphql`, socketUrl: `${backend.url}/kova` });
  registerTokenChecker(checkToken);
  installForceLogoutHandler((reason) => {
    logouts.push(reason);
  });
}, 60_000); // starting two node processes on a busy machine can take a while; a bound, not a timing

afterAll(async () => {
  registerTokenChecker(null);
  installForceLogoutHandler(null);
  installAuthSnapshotSource(null);
  await Promise.all([backend.stop(), foreign.stop()]);
});

beforeEach(async () => {
  await backend.control('reset', {});
  logouts = [];
  await login();
});

afterEach(() => installNativeBridge(undefined));

describe('GraphQL answers', () => {
  test('a scenario answer comes back as data with the selected fields only', async () => {
    const data = await endRoomList();
    const envelope = data.endRoomList as { success: boolean; data: { items: Array<Record<string, unknown>> } };
    expect(envelope.success).toBe(true);
    expect(envelope.data.items.map((r) => r.id)).toEqual(['room-svc-2', 'room-svc-3']);
    expect(envelope.data.items[0]).not.toHaveProperty('businessId');
  });

  test('the operation name picks one operation out of a document holding several', async () => {
    const op = chatRoomOperations.listLineGroupChatRooms;
    expect(op.document.definitions.length).toBeGreaterThan(1);
    const data = await bffRequest({ operationName: op.operationName, query: op.query, variables: { request: {} } });
    expect(Object.keys(data)).toEqual(['lineGroupList']);
  });

  test.each([
    ['GraphQL errors are joined by line feeds', { status: 200, body: '{"data":null,"errors":[{"message":"a"},{"message":""},{"message":"b"}]}' }, 'a\nb'],
    ['an answer without data', { status: 200, body: '{"data":null}' }, 'BFF 返回为空'],
    ['a 500 body gives its errors as the detail', { status: 500, body: '{"errors":[{"message":"a"},{"message":"b"}]}' }, 'HTTP 请求失败：500 Internal Server Error：a\nb'],
    ['a 502 with a plain text body', { status: 502, body: 'upstream down', contentType: 'text/plain' }, 'HTTP 请求失败：502 Bad Gateway：upstream down'],
    ['a 500 body with msg only', { status: 500, body: '{"msg":"服务异常"}' }, 'HTTP 请求失败：500 Internal Server Error：服务异常'],
  ])('%s', async (_name, fault, message) => {
    await backend.control('fault', { match: { operationName: 'EndRoomList' }, times: 1, ...fault });
    await expect(endRoomList()).rejects.toThrow(message);
    expect(logouts).toEqual([]);
  });

  test('a malformed document fails loudly at the server', async () => {
    const query = roomList.query.replace('hasNextPage', 'hasNextPages');
    await expect(bffRequest({ operationName: 'EndRoomList', query, variables: { request: {} } })).rejects.toThrow(
      /HTTP 请求失败：400 Bad Request：Cannot query field "hasNextPages"/,
    );
    const log = await backend.requests();
    expect(log.at(-1)?.rejected).toBe('validation');
  });

  test('a JSON answer with a stray backslash parses after repair', async () => {
    const body = '{"data":{"endRoomList":{"success":true,"msg":"C:\\Users\\q \\u00e9 \\uZZ","data":null}}}';
    await backend.control('fault', { match: { operationName: 'EndRoomList' }, times: 1, status: 200, body });
    const data = await endRoomList();
    expect((data.endRoomList as { msg: string }).msg).toBe('C:\\Users\\q é \\uZZ');
  });
});

const OTP_REQUEST = { requestLoginOtpRequest2: { countryCode: '+886', mobile: '912345678' } };

describe('login headers and the token guard', () => {
  test('requests carry the login headers; x-no-auth sends none', async () => {
    const token = await login();
    await endRoomList();
    const otp = authOperations.requestLoginOtp;
    await bffRequest({ operationName: otp.operationName, query: otp.query, variables: OTP_REQUEST, headers: { [NO_AUTH_HEADER]: 'true' } });
    const [withAuth, without] = (await backend.requests()).filter((e) => e.kind === 'graphql');
    expect(withAuth.headers).toMatchObject({ authorization: `Bearer ${token}`, satoken: token, 'x-tenant-id': 'tenant-demo-1', kovamode: 'develop' });
    expect(JSON.parse(decodeURIComponent(withAuth.headers!.devicedata))).toMatchObject({ channel: 'KovaLite' });
    for (const name of ['authorization', 'satoken', 'x-tenant-id', NO_AUTH_HEADER, 'x-skip-token-guard']) {
      expect(without.headers).not.toHaveProperty(name);
    }
  });

  test('a request with x-no-auth is sent while a token check is running', async () => {
    await backend.control('hold', { operationName: 'tokenCheck' });
    const check = ensureTokenValid('network-online', true);
    await waitForLog(backend, (log) => log.some((e) => e.operationName === 'tokenCheck'));
    const otp = authOperations.requestLoginOtp;
    const data = await bffRequest({ operationName: otp.operationName, query: otp.query, variables: OTP_REQUEST, headers: { [NO_AUTH_HEADER]: 'true' } });
    expect(data.requestLoginOtp).toMatchObject({ success: true });
    await backend.control('release', { operationName: 'tokenCheck' });
    expect(await check).toBe(true);
    const names = (await backend.requests()).filter((e) => e.kind !== 'phone').map((e) => e.event ?? e.operationName);
    expect(names).toEqual(['tokenCheck', 'RequestLoginOtp', 'release']);
  });

  test('login headers never go to an origin other than the configured backend', async () => {
    await httpClient.post(`${foreign.url}/base/theme/v1/list`, {}).catch(() => undefined);
    const [entry] = (await foreign.requests()).filter((e) => e.kind === 'rest');
    expect(entry.path).toBe('/base/theme/v1/list');
    expect(entry.headers).not.toHaveProperty('authorization');
    expect(entry.headers).not.toHaveProperty('satoken');
    expect(entry.headers).not.toHaveProperty('x-tenant-id');
  });

  test('a guarded request without a token fails before sending', async () => {
    installAuthSnapshotSource(() => ({ isAuthenticated: true, token: '' }));
    await expect(endRoomList()).rejects.toThrow('登录状态未就绪，请重新登录');
    expect(await backend.requests()).toEqual([]);
  });

  test('a 401 runs one token check while two later requests wait for it', async () => {
    await backend.control('hold', { operationName: 'tokenCheck' });
    await backend.control('fault', { match: { operationName: 'EndRoomList' }, times: 1, status: 401, body: '{"errors":[{"message":"no"}]}' });
    const first = endRoomList();
    await waitForLog(backend, (log) => log.some((e) => e.operationName === 'tokenCheck'));
    const waiting = [endRoomList(), endRoomList()];
    await new Promise((r) => setTimeout(r, 50)); // a chance for a request that does not wait to show up
    await backend.control('release', { operationName: 'tokenCheck' });
    await expect(first).rejects.toThrow('HTTP 请求失败：401 Unauthorized：no');
    await Promise.all(waiting);
    const log = await backend.requests();
    const names = log.map((e) => e.event ?? e.operationName);
    expect(names).toEqual(['EndRoomList', 'tokenCheck', 'release', 'EndRoomList', 'EndRoomList']);
    // The failure text names the status 401, which the expiry predicate reads as a lost login.
    expect(logouts).toEqual(['HTTP 请求失败：401 Unauthorized：no']);
  });

  test('when the check finds the token dead, the 401 and the waiting requests fail as expired', async () => {
    const token = await login();
    await backend.control('revoke', { token });
    await backend.control('hold', { operationName: 'tokenCheck' });
    const first = endRoomList();
    await waitForLog(backend, (log) => log.some((e) => e.operationName === 'tokenCheck'));
    const waiting = [endRoomList(), endRoomList()];
    await backend.control('release', { operationName: 'tokenCheck' });
    for (const request of [first, ...waiting]) await expect(request).rejects.toThrow('登录状态已失效，请重新登录');
    const names = (await backend.requests()).filter((e) => e.kind !== 'phone').map((e) => e.event ?? e.operationName);
    expect(names).toEqual(['revoke', 'EndRoomList', 'tokenCheck', 'release']);
    expect(logouts.length).toBeGreaterThanOrEqual(1);
  });

  test('an envelope saying the token expired forces a logout while the data is still returned', async () => {
    await backend.control('answer', { operationName: 'EndRoomList', answer: { success: false, msg: 'token expired', data: { items: [] } } });
    const data = await endRoomList();
    expect(data.endRoomList).toMatchObject({ success: false, msg: 'token expired', data: { items: [] } });
    expect(logouts).toEqual(['token expired']);
  });

  test('a failed envelope that is not about the login forces nothing', async () => {
    await backend.control('answer', { operationName: 'EndRoomList', answer: { success: false, msg: '参数错误' } });
    await endRoomList();
    expect(logouts).toEqual([]);
  });

  test('checkToken reads the envelope', async () => {
    expect(await checkToken()).toBe(true);
    await backend.control('revoke', { token: (await login()) });
    expect(await checkToken()).toBe(false);
  });
});

describe('uploads', () => {
  test('bffUpload sends the multipart request convention, read back by the server', async () => {
    const op = authOperations.baseRepair;
    const form = new FormData();
    const files = [new File(['first file'], 'a.txt', { type: 'text/plain' }), new File([new Uint8Array([0, 1, 2, 255])], 'b.bin')];
    files.forEach((file, i) => form.append(`request.fileItems.${i}`, file));
    form.append('note', 'kept');
    const variables = { request: { type: 'Room', name: '標題', explain: '說明', fileItems: [null, null] } };
    const data = await bffUpload({ operationName: op.operationName, query: op.query, variables, body: form });
    expect(data.baseRepair).toMatchObject({ success: true });
    const [entry] = (await backend.requests()).filter((e) => e.kind === 'graphql');
    expect(entry.operationName).toBe('BaseRepair');
    expect(entry.files?.map((f) => [f.path, f.filename, f.size])).toEqual([
      ['variables.request.fileItems.0', 'a.txt', 10],
      ['variables.request.fileItems.1', 'b.bin', 4],
    ]);
    expect(entry.variables).toMatchObject({ request: { type: 'Room', name: '標題', fileItems: [{ filename: 'a.txt' }, { filename: 'b.bin' }] } });
    expect(entry.headers?.['apollo-require-preflight']).toBe('true');
  });

  test('a file whose key is not in the variables is placed under variables', async () => {
    const op = authOperations.updateAccountAvatar;
    const form = new FormData();
    form.append('input.file', new File(['png'], 'me.png', { type: 'image/png' }));
    await bffUpload({ operationName: op.operationName, query: op.query, variables: { input: {} }, body: form });
    const [entry] = (await backend.requests()).filter((e) => e.kind === 'graphql');
    expect(entry.files?.map((f) => [f.path, f.mimeType])).toEqual([['variables.input.file', 'image/png']]);
  });
});

describe('inside the shell', () => {
  /** Stands in for the native proxy command: records what the page hands over and performs it with fetch. */
  function proxyBridge(seen: Array<Record<string, unknown>>) {
    return {
      async invoke<T>(command: string, args?: Record<string, unknown>, options?: InvokeOptions): Promise<T> {
        const request = args?.request as { url: string; method: string; headers: Record<string, string>; body?: string };
        seen.push({ command, ...request, channel: options?.channel });
        const response = await fetch(request.url, { method: request.method, headers: request.headers, body: request.body });
        const headers: Record<string, string> = {};
        response.headers.forEach((v, k) => (headers[k] = v));
        return { status: response.status, statusText: response.statusText, headers, body: await response.text() } as T;
      },
    };
  }

  test('a GraphQL request reaches the proxy with lower-case header names and a text body; uploads use fetch', async () => {
    const seen: Array<Record<string, unknown>> = [];
    installNativeBridge(proxyBridge(seen));
    await endRoomList();
    expect(seen).toHaveLength(1);
    expect(seen[0]).toMatchObject({ command: 'http_request', method: 'POST', url: `${backend.url}/graphql` });
    expect(typeof seen[0].body).toBe('string');
    const names = Object.keys(seen[0].headers as object);
    expect(names).toEqual(names.map((n) => n.toLowerCase()));
    expect(names).toEqual(expect.arrayContaining(['authorization', 'satoken', 'x-tenant-id', 'devicedata', 'content-type']));

    const form = new FormData();
    form.append('input.file', new File(['x'], 'x.png'));
    const op = authOperations.updateAccountAvatar;
    await bffUpload({ operationName: op.operationName, query: op.query, variables: { input: {} }, body: form });
    expect(seen).toHaveLength(1);
  });

  test.each([
    ['a caller that waits on the answer has it come in one message', true, 'message'],
    ['others have it come as a response', undefined, undefined],
  ])('%s', async (_name, answerInOneMessage, channel) => {
    const seen: Array<Record<string, unknown>> = [];
    installNativeBridge(proxyBridge(seen));
    const data = await bffRequest({ operationName: roomList.operationName, query: roomList.query, variables: { request: { pageSize: 15, refreshTime: 0 } }, answerInOneMessage });
    expect((data.endRoomList as { success: boolean }).success).toBe(true);
    expect(seen.map((s) => s.channel)).toEqual([channel]);
  });

  test('a 204 through the proxy resolves with empty text', async () => {
    installNativeBridge({
      invoke: async <T>() => ({ status: 204, statusText: 'No Content', headers: {}, body: 'ignored' }) as T,
    });
    expect(await httpClient.get('/anything')).toBe('');
  });

  test('a 304 through the proxy fails with its status and reason', async () => {
    installNativeBridge({ invoke: async <T>() => ({ status: 304, statusText: 'Not Modified', headers: {} }) as T });
    await expect(httpClient.get('/anything')).rejects.toThrow(/^HTTP 请求失败：304 Not Modified$/);
  });

  test.each([
    ['an error', new Error('Host not allowed: example.org')],
    ['a plain text', 'Host not allowed: example.org'],
  ])('a proxy failure given as %s rejects with its text', async (_name, failure) => {
    installNativeBridge({ invoke: () => Promise.reject(failure) });
    await expect(httpClient.get('/anything')).rejects.toThrow('Host not allowed: example.org');
  });

  test.each([
    ["the proxy's connection failure", "HTTP request failed: Couldn't connect to server: Failed to connect to 127.0.0.1 port 8787"],
    ["the proxy's broken transfer", 'HTTP response read failed: Transferred a partial file'],
    ["the webview's fetch failure", new TypeError('Load failed')],
  ])('%s reaches the caller as one sentence, with the technical text kept and logged', async (_name, failure) => {
    installNativeBridge({ invoke: () => Promise.reject(typeof failure === 'string' ? new Error(failure) : failure) });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const error = (await httpClient.get('/anything').catch((e: unknown) => e)) as NetworkError;
    expect(error).toBeInstanceOf(NetworkError);
    expect(error.message).toBe('網路連線失敗，請檢查網路後再試');
    const detail = typeof failure === 'string' ? failure : failure.message;
    expect(error.detail).toBe(detail);
    expect(JSON.stringify(warn.mock.calls)).toContain(detail);
    warn.mockRestore();
  });
});

test('messages come with the message fields', async () => {
  const op = messageOperations.getLessThanSquenceMessages;
  const data = await bffRequest({ operationName: op.operationName, query: op.query, variables: { request: { roomId: 'room-svc-1' } } });
  const items = (data.getLessThanSquenceMessages as { data: { items: Array<Record<string, unknown>> } }).data.items;
  expect(items).toHaveLength(3);
  expect(items[0]).toMatchObject({ id: 'room-svc-1-msg-1', roomId: 'room-svc-1', sequence: 1 });
});

test('inside the shell the transport uses the injected bridge by itself', async () => {
  const seen: string[] = [];
  const win = globalThis as unknown as { window?: { __KOVA_INTERNALS__?: unknown } };
  win.window = {
    __KOVA_INTERNALS__: {
      invoke: async (command: string) => {
        seen.push(command);
        return { status: 200, statusText: 'OK', headers: { 'content-type': 'application/json' }, body: '{"ok":true}' };
      },
    },
  };
  try {
    expect(await httpClient.get('/anything')).toEqual({ ok: true });
    expect(seen).toEqual(['http_request']);
  } finally {
    delete win.window;
  }
});
