import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it } from 'vitest';
import { WasmDbClient } from '@/data/wasm/wasm-db-client';
import { buildSessionFromLoginResult } from './login-result';
import { clearStoredSessions, getStoredSession, saveSession, tokenDigest, type SessionStorageDeps } from './session-storage';
import { memoryOnlyVault, SEALED_PREFIX, type TokenVault } from './token-vault';

const vault: TokenVault = {
  seal: async (t) => SEALED_PREFIX + btoa(t).split('').reverse().join(''),
  open: async (s) => (s.startsWith(SEALED_PREFIX) ? atob(s.slice(SEALED_PREFIX.length).split('').reverse().join('')) : s),
};

const loginAnswer = {
  accountId: 'acc-1',
  tokenId: 'token-abc-123',
  name: 'Amy',
  mobile: '0912',
  personRoomId: 'room-p',
  systemAccountId: 'sys',
  isInitial: false,
  tenantRelations: [
    { id: 't1', name: 'Team One', unreadCount: 2 },
    { id: 't2', name: 'Team Two', isLastTenant: true },
  ],
  currentEmployeeInfo: { id: 'emp-1', name: 'Amy E', personRoomId: 'room-p', avatarId: 'av-e' },
};

let db: WasmDbClient;
let switched: (string | null)[];
const deps = (v: TokenVault = vault): SessionStorageDeps => ({
  db: () => db,
  switchAccountDb: async (id) => void switched.push(id),
  vault: v,
  now: () => 1_700_000_000_000,
});

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
  db = new WasmDbClient({ dbName: 'kova-acc-1' });
  switched = [];
});

describe('saving and reading the session', () => {
  it('round-trips with the token sealed and keyed by its digest', async () => {
    const session = buildSessionFromLoginResult(loginAnswer);
    await saveSession(deps(), session);
    expect(switched).toEqual(['acc-1']);
    const row = await db.queryOne<{ id: string; token: string }>('SELECT id, token FROM auth_sessions');
    expect(row!.id).toBe(tokenDigest('token-abc-123'));
    expect(row!.token).not.toContain('token-abc-123');
    expect(await db.query('SELECT member_id FROM task_members')).toEqual([]);
    expect(await db.queryOne('SELECT id, tenant_id FROM tenant_employee_profiles')).toEqual({ id: 'emp-1', tenant_id: 't2' });

    const back = await getStoredSession(deps());
    expect(back!.token).toBe('token-abc-123');
    expect(back!.tenant!.currentTenantId).toBe('t2');
    expect(back!.tenant!.tenants.map((t) => t.id).sort()).toEqual(['t1', 't2']);
    expect(back!.tenant!.currentEmployee?.id).toBe('emp-1');
    expect(back!.user).toMatchObject({ id: 'acc-1', name: 'Amy', tenantName: 'Team Two' });
  });

  it('writes no employee rows without a current employee', async () => {
    const session = buildSessionFromLoginResult({ ...loginAnswer, currentEmployeeInfo: undefined });
    await saveSession(deps(), session);
    for (const table of ['tenant_employee_profiles', 'tenant_employees'])
      expect(await db.query(`SELECT * FROM ${table}`)).toEqual([]);
  });

  it('rebuilds a current tenant info that is not valid JSON from the relations', async () => {
    await saveSession(deps(), buildSessionFromLoginResult(loginAnswer));
    await db.execute("UPDATE auth_sessions SET current_tenant_info = '{broken'");
    const back = await getStoredSession(deps());
    expect(back!.tenant!.currentTenantInfo).toMatchObject({ id: 't2', name: 'Team Two', employeeInfo: { id: 'emp-1' } });
  });

  it('replaces a clear-text row of an earlier version and never stores the token without a key store', async () => {
    await db.execute(
      "INSERT INTO auth_sessions (id, account_id, token, created_at, updated_at) VALUES ('old', 'acc-1', 'old-clear', 1, 1)",
    );
    await db.execute("INSERT INTO user_config (key, value) VALUES ('current_user_id', 'acc-1')");
    await db.execute("INSERT INTO auth_accounts (id, name) VALUES ('acc-1', 'Amy')");
    expect((await getStoredSession(deps()))!.token).toBe('old-clear');

    await saveSession(deps(memoryOnlyVault), buildSessionFromLoginResult(loginAnswer));
    expect(await db.query('SELECT * FROM auth_sessions')).toEqual([]);
    expect(await getStoredSession(deps())).toBeNull();
  });

  it('refuses a session without auth or tenant, and clears every session row', async () => {
    const session = buildSessionFromLoginResult(loginAnswer);
    await expect(saveSession(deps(), { ...session, tenant: undefined })).rejects.toThrow('AuthSession 缺少 auth 或 tenant context');
    await saveSession(deps(), session);
    await clearStoredSessions(db);
    for (const table of ['auth_accounts', 'auth_sessions', 'tenant_relations', 'tenant_employee_profiles'])
      expect(await db.query(`SELECT * FROM ${table}`)).toEqual([]);
  });
});
