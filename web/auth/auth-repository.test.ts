// @vitest-environment node
import { IDBFactory } from 'fake-indexeddb';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { WasmDbClient } from '@/data/wasm/wasm-db-client';
import { appConfig } from '@/transport/appConfig';
import { installAuthSnapshotSource } from '@/transport/authSnapshot';
import { startFakeBackend, type FakeBackend } from '@/transport/testing/fakeBackend';
import { authApi } from './auth-api';
import { BINDING_UNSUPPORTED, SqliteAuthRepository } from './auth-repository';
import { BffAuthRepository } from './bff-auth-repository';
import type { AuthSession } from './records';
import { SEALED_PREFIX, type TokenVault } from './token-vault';

// Each test opens real SQLite in WebAssembly beside a backend process; a loaded machine needs more than the defaults.
vi.setConfig({ testTimeout: 30_000, hookTimeout: 60_000 });

const vault: TokenVault = {
  seal: async (t) => SEALED_PREFIX + btoa(t),
  open: async (s) => (s.startsWith(SEALED_PREFIX) ? atob(s.slice(SEALED_PREFIX.length)) : s),
};

let backend: FakeBackend;
let db: WasmDbClient;
let switched: (string | null)[];
let current: AuthSession | null;
const storage = () => ({ db: () => db, switchAccountDb: async (id: string | null) => void switched.push(id), vault });
const repo = () => new SqliteAuthRepository(new BffAuthRepository(authApi, () => current), storage());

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
    const { onceToken } = await r.requestOtp('+886 900 000 000');
    const otpRequest = (await backend.requests()).find((e) => e.operationName === 'RequestLoginOtp');
    expect(otpRequest?.variables).toMatchObject({ requestLoginOtpRequest2: { countryCode: '+886', mobile: '900000000' } });
    const session = await r.verifyOtp({ phone: '+886900000000', code: '246810', requestId: onceToken });
    expect(session.auth?.account.id).toBe('acc-demo-1');
    await expect(r.verifyOtp({ phone: '+886900000000', code: '000000', requestId: onceToken })).rejects.toThrow();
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

/** Signs the demo account in by QR and makes its token the one requests carry. */
async function signedIn(r: SqliteAuthRepository): Promise<AuthSession> {
  const onceToken = await r.requestQrCodeLogin();
  await phone({ action: 'Agree', onceToken });
  const { session } = await r.loginWithQrCode(onceToken);
  installAuthSnapshotSource(() => ({ isAuthenticated: true, token: session!.token, currentTenantId: 'tenant-demo-1' }));
  current = session!;
  return session!;
}

const logged = async (operationName: string) => (await backend.requests()).filter((e) => e.operationName === operationName);

describe('account calls against the development backend', () => {
  it('LINE login: a new LINE id opens a new account without a name, saved; the same id signs it in again', async () => {
    const r = repo();
    const first = await r.lineLogin('U-line-42');
    expect(first.isNewUser).toBe(true);
    expect((await logged('LoginWithThird'))[0].variables).toEqual({ request: { thirdChannel: 'Line', scopeId: 'U-line-42' } });
    expect(switched).toEqual([first.auth!.account.id]);
    expect((await r.getStoredSession())?.auth?.account.id).toBe(first.auth!.account.id);
    const again = await r.lineLogin('U-line-42');
    expect(again.auth!.account.id).toBe(first.auth!.account.id);
    expect(again.token).not.toBe(first.token);
    await backend.control('answer', { operationName: 'LoginWithThird', answer: { success: false, msg: null, data: null } });
    await expect(r.lineLogin('U-line-42')).rejects.toThrow('第三方登录失败');
  });

  it('scopes: bind, list filtered by account, unbind answers whether one was bound; a source without binding refuses', async () => {
    const r = repo();
    const session = await signedIn(r);
    const accountId = session.auth!.account.id;
    const item = await r.bindAccountScope({ accountId, channel: 'Line', scopeId: 'U-demo' });
    expect(item).toMatchObject({ accountId, channel: 'Line', scopeId: 'U-demo', name: '' });
    expect((await r.getAccountScopeItems(accountId)).map((i) => i.scopeId)).toEqual(['U-demo']);
    expect(await r.getAccountScopeItems('acc-someone-else')).toEqual([]);
    expect(await r.unbindAccountScope({ accountId, channel: 'Line' })).toBe(true);
    expect(await r.unbindAccountScope({ accountId, channel: 'Line' })).toBe(false);
    await expect(r.bindAccountScope({ accountId: 'acc-x', channel: 'Line', scopeId: 'U-2' })).rejects.toThrow('帳號與登入者不符');

    const { bindAccountScope: _left, ...withoutBinding } = Object.fromEntries(
      Object.entries(Object.getOwnPropertyDescriptors(BffAuthRepository.prototype)).map(([k]) => [k, () => Promise.reject(new Error(k))]),
    );
    const local = new SqliteAuthRepository(withoutBinding as never, storage());
    await expect(local.bindAccountScope({ accountId, channel: 'Line', scopeId: 'U-3' })).rejects.toThrow(BINDING_UNSUPPORTED);
  });

  it('unread summary of a service number: clamped counters and tab sums; none without a service number', async () => {
    const r = repo();
    await signedIn(r);
    await backend.control('answer', {
      operationName: 'TenantUnreadStatistics',
      answer: { success: true, data: { systemUnreadCount: 4, commonUnreadCount: -2, businessUnreadCount: 5,
        serviceUnreadCount: 3, lineGroupUnreadCount: '7', tenantUnreadCount: 9 } },
    });
    expect(await r.getTenantUnreadSummary('tenant-demo-1', ' sn-demo-1 ')).toEqual({
      tenantUnreadCount: 9, messageTabUnread: 7, taskTabUnread: 5, lineGroupUnread: 0,
      serviceUnreadCount: 3, commonUnreadCount: 0, systemUnreadCount: 4,
    });
    expect((await logged('TenantUnreadStatistics'))[0].variables).toEqual({ request: { serviceNumberId: 'sn-demo-1' } });
    expect(await r.getTenantUnreadSummary('tenant-demo-1', '  ')).toBeNull();
    expect(await logged('TenantUnreadStatistics')).toHaveLength(1);
  });

  it('issue reports reach the backend with the type of their category and their files', async () => {
    const r = repo();
    await signedIn(r);
    const categories = [['room', 'Room'], ['contact', 'Addressbook'], ['message', 'Message'], ['call', 'Call'], ['channel', 'Video'], ['billing', 'Other']];
    for (const [category] of categories) await r.reportIssue({ category, title: `t-${category}`, explain: 'e' });
    await r.reportIssue({ category: 'message', title: 'with a file', explain: 'x', attachments: [new File(['line'], 'log.txt')] });
    const repairs = (await backend.control('repairs')) as Array<{ type: string; name: string; files: Array<{ filename: string; size: number }> }>;
    expect(repairs.slice(0, categories.length).map((x) => [x.name.slice(2), x.type])).toEqual(categories);
    expect(repairs.at(-1)).toMatchObject({ type: 'Message', name: 'with a file', files: [{ filename: 'log.txt', size: 4 }] });
    await backend.control('answer', { operationName: 'BaseRepair', answer: { success: false, msg: '', data: null } });
    await expect(r.reportIssue({ category: 'room', title: 't', explain: '' })).rejects.toThrow('提交失敗');
  });

  it('a profile update goes with the token of the session it is given, not the one the stores hold', async () => {
    const r = repo();
    current = await signedIn(r);
    const { onceToken } = await r.requestOtp('+886 955 000 111');
    const fresh = await r.verifyOtp({ phone: '+886955000111', code: '246810', requestId: onceToken });
    expect(fresh.isNewUser).toBe(true);
    const base = await r.getRegistrationSession(fresh.auth!.account.id, fresh.token);
    const updated = await r.updateProfile('新帳號', new File([new Uint8Array([137, 80, 78, 71])], 'me.png', { type: 'image/png' }), base);
    expect(updated.auth?.account).toMatchObject({ id: fresh.auth!.account.id, name: '新帳號', isInitial: false });
    expect(updated.tenant?.currentEmployee?.avatarId).toBe(updated.auth?.account.avatarId);
    for (const name of ['UpdateAccountName', 'UpdateAccountAvatar']) {
      expect((await logged(name)).map((e) => e.headers?.satoken)).toEqual([fresh.token]);
    }
  });
});
