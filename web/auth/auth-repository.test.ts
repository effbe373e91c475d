import { IDBFactory } from 'fake-indexeddb';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { WasmDbClient } from '@/data/wasm/wasm-db-client';
import { appConfig } from '@/transport/appConfig';
import { installAuthSnapshotSource } from '@/transport/authSnapshot';
import { startFakeBackend, type FakeBackend } from '@/transport/testing/fakeBackend';
import { authApi } from './auth-api';
import { AuthRepository } from './auth-repository';
import type { AuthSession } from './records';
import { SEALED_PREFIX, type TokenVault } from './token-vault';

const vault: TokenVault = {
  seal: async (t) => SEALED_PREFIX + btoa(t),
  open: async (s) => (s.startsWith(SEALED_PREFIX) ? atob(s.slice(SEALED_PREFIX.length)) : s),
};

let backend: FakeBackend;
let db: WasmDbClient;
let switched: (string | null)[];
let current: AuthSession | null;
const repo = () =>
  new AuthRepository(authApi, { db: () => db, switchAccountDb: async (id) => void switched.push(id), vault }, () => current);

beforeAll(async () => {
  backend = await startFakeBackend();
  Object.assign(appConfig, { apiBaseUrl: backend.url, bffBaseUrl: `${backend.url}/graphql`, socketUrl: `${backend.url}/kova` });
});
afterAll(async () => {
  installAuthSnapshotSource(null);
  await backend.stop();
});
beforeEach(async () => {
  await backend.control('reset', {});
  globalThis.indexedDB = new IDBFactory();
  db = new WasmDbClient({ dbName: 'kova-test' });
  switched = [];
  current = null;
  installAuthSnapshotSource(null);
});

const phone = (body: Record<string, unknown>) => backend.control('phone', body);

describe('auth repository against the development backend', () => {
  it('QR login: no session until the phone agrees, then a saved session', async () => {
    const r = repo();
    const onceToken = await r.requestQrCodeLogin();
    expect(await r.loginWithQrCode(onceToken)).toEqual({ loginStatus: 'Wait' });
    await phone({ action: 'Scan', onceToken });
    expect(await r.loginWithQrCode(onceToken)).toEqual({ loginStatus: 'Scan' });
    await phone({ action: 'Agree', onceToken });
    const answer = await r.loginWithQrCode(onceToken);
    expect(answer.loginStatus).toBe('Agree');
    expect(switched).toEqual(['acc-demo-1']);
    const stored = await r.getStoredSession();
    expect(stored?.token).toBe(answer.session?.token);
    expect(stored?.tenant?.currentTenantId).toBe('tenant-demo-1');
  });

  it('a rejected QR login answers Reject without a session', async () => {
    const r = repo();
    const onceToken = await r.requestQrCodeLogin();
    await phone({ action: 'Reject', onceToken });
    expect(await r.loginWithQrCode(onceToken)).toEqual({ loginStatus: 'Reject' });
    expect(await r.getStoredSession()).toBeNull();
  });

  it('phone login splits the number and logs in with the test code', async () => {
    const r = repo();
    const { onceToken } = await r.requestOtp('+886 912 345 678');
    const otpRequest = (await backend.requests()).find((e) => e.operationName === 'RequestLoginOtp');
    expect(otpRequest?.variables).toMatchObject({ requestLoginOtpRequest2: { countryCode: '+886', mobile: '912345678' } });
    const session = await r.verifyOtp({ phone: '+886912345678', code: '246810', requestId: onceToken });
    expect(session.auth?.account.id).toBe('acc-demo-1');
    await expect(r.verifyOtp({ phone: '+886912345678', code: '000000', requestId: onceToken })).rejects.toThrow();
  });

  it('logout deletes the session rows and leaves the account database even when the backend fails', async () => {
    const r = repo();
    const onceToken = await r.requestQrCodeLogin();
    await phone({ action: 'Agree', onceToken });
    const { session } = await r.loginWithQrCode(onceToken);
    installAuthSnapshotSource(() => ({ isAuthenticated: true, token: session!.token, currentTenantId: 'tenant-demo-1' }));
    await backend.control('fault', { operationName: 'Logout', status: 500 });
    await r.logout();
    expect(await db.query('SELECT * FROM auth_sessions')).toEqual([]);
    expect(await db.query('SELECT * FROM auth_accounts')).toEqual([]);
    expect(switched.at(-1)).toBeNull();
    expect((await backend.requests()).some((e) => e.operationName === 'Logout')).toBe(true);
  });

  it('switching teams needs a session', async () => {
    await expect(repo().switchTenant('tenant-demo-1')).rejects.toThrow('当前无有效登录态，无法切换团队');
    await expect(repo().updateProfile('x')).rejects.toThrow('当前无有效登录态，无法更新账号资料');
  });
});
