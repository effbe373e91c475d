// Saving the session in the account's own database and reading it back at boot.
import SHA256 from 'crypto-js/sha256';
import Hex from 'crypto-js/enc-hex';
import type { DbClient, DbStatement } from '@/transport/db-client';
import { currentRelation, signedInSession, tenantInfoFromRelation } from './normalise-session';
import type { AuthSession, CurrentTenantInfo, TenantEmployee, TenantRelation } from './records';
import type { TokenVault } from './token-vault';

export interface SessionStorageDeps {
  /**
   * The database of the given account, whoever the stores name meanwhile (a login writes the new
   * account's rows while the page may still show the remembered one); without one, the current account's.
   */
  db(accountId?: string): DbClient | Promise<DbClient>;
  /** Makes the account's database the active one (null: the database without an account). */
  switchAccountDb(accountId: string | null): Promise<void>;
  vault: TokenVault;
  now?: () => number;
}

export const tokenDigest = (token: string) => SHA256(token).toString(Hex);

const flag = (value: boolean | undefined) => (value ? 1 : 0);
const blankToNull = (value: string | undefined | null) => (value && value.trim() !== '' ? value : null);

/**
 * Writes the session rows in one batch. Without a key store the token row is not written (the
 * session then lives in memory only); rows an earlier version wrote for the account are replaced.
 */
export async function saveSession(deps: SessionStorageDeps, session: AuthSession): Promise<void> {
  const { auth, tenant } = session;
  if (!auth || !tenant) throw new Error('AuthSession 缺少 auth 或 tenant context');
  const account = auth.account;
  const now = (deps.now ?? Date.now)();
  await deps.switchAccountDb(account.id);

  const token = auth.token || session.token;
  const digest = tokenDigest(token);
  const sealed = await deps.vault.seal(token);

  const statements: DbStatement[] = [
    {
      sql: `INSERT OR REPLACE INTO auth_accounts (id, name, mobile, country_code, login_type, online_id, person_room_id,
              system_account_id, login_status, is_mute, account_type, is_initial, updated_at)
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      params: [
        account.id, account.name, account.mobile ?? null, account.countryCode ?? null, account.loginType ?? null,
        account.onlineId ?? null, account.personRoomId ?? null, account.systemAccountId ?? null,
        account.loginStatus ?? null, flag(account.isMute), account.accountType ?? null, flag(account.isInitial), now,
      ],
    },
    { sql: 'DELETE FROM auth_sessions WHERE account_id = ? AND id <> ?', params: [account.id, digest] },
  ];
  if (sealed !== null) {
    statements.push({
      sql: `INSERT OR REPLACE INTO auth_sessions (id, account_id, token, is_new_user, current_tenant_id,
              current_tenant_info, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
      params: [
        digest, account.id, sealed, flag(session.isNewUser), tenant.currentTenantId,
        tenant.currentTenantInfo ? JSON.stringify(tenant.currentTenantInfo) : null, now, now,
      ],
    });
  }
  statements.push(
    { sql: 'DELETE FROM tenant_relations WHERE account_id = ?', params: [account.id] },
    { sql: 'DELETE FROM tenant_employee_profiles WHERE account_id = ?', params: [account.id] },
    {
      sql: 'INSERT OR REPLACE INTO user_config (key, value, updated_at) VALUES (?, ?, ?)',
      params: ['current_user_id', account.id, now],
    },
    ...tenant.tenants.map((t) => relationInsert(account.id, t, now)),
  );
  const employee = tenant.currentEmployee;
  if (employee) statements.push(...employeeStatements(account, employee, now));
  await (await deps.db(account.id)).executeBatch(statements);
}

function relationInsert(accountId: string, t: TenantRelation, now: number): DbStatement {
  return {
    sql: `INSERT OR REPLACE INTO tenant_relations (id, account_id, name, short_name, avatar_id, unread_count,
            tenant_account_id, relation_id, open_id, boss_service_number_id, boss_service_number_owner_id,
            boss_service_number_name, boss_service_number_avatar_id, boss_service_number_description,
            boss_service_number_member_room_id, official_service_number_id, manage_service_number_id,
            system_room_id, join_time, is_last_tenant, updated_at)
          VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    params: [
      t.id, accountId, t.name, t.shortName ?? null, t.avatarId ?? null, t.unreadCount ?? 0, t.accountId ?? null,
      t.relationId ?? null, t.openId ?? null, t.bossServiceNumberId ?? null, t.bossServiceNumberOwnerId ?? null,
      t.bossServiceNumberName ?? null, t.bossServiceNumberAvatarId ?? null, t.bossServiceNumberDescription ?? null,
      t.bossServiceNumberMemberRoomId ?? null, t.officialServiceNumberId ?? null, t.manageServiceNumberId ?? null,
      t.systemRoomId ?? null, t.joinTime ?? null, flag(t.isLastTenant), now,
    ],
  };
}

function employeeStatements(
  account: { id: string; name: string },
  e: TenantEmployee,
  now: number,
): DbStatement[] {
  const columns = [e.id, e.accountId, e.tenantId, e.name, e.channel ?? null, e.personRoomId ?? null, e.joinType ?? null,
    e.status ?? null, e.avatarId ?? null];
  const statements: DbStatement[] = [
    {
      sql: `INSERT OR REPLACE INTO tenant_employee_profiles (id, account_id, tenant_id, name, channel, person_room_id,
              join_type, status, avatar_id, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      params: [...columns, now],
    },
    {
      sql: `INSERT OR REPLACE INTO tenant_employees (id, account_id, tenant_id, name, channel, person_room_id,
              join_type, status, avatar_id, updated_at, synced_at, is_deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)`,
      params: [...columns, now, now],
    },
  ];
  if (blankToNull(e.personRoomId)) {
    statements.push({ sql: 'UPDATE chat_rooms SET avatar = ? WHERE id = ?', params: [e.avatarId ?? null, e.personRoomId!] });
  }
  const memberIds = [...new Set([e.id, account.id, e.personRoomId].map(blankToNull).filter((v): v is string => v !== null))];
  const memberName = blankToNull(e.name) ?? account.name;
  for (const id of memberIds) {
    statements.push({
      sql: 'UPDATE task_members SET member_name = ?, member_avatar = ? WHERE member_id = ?',
      params: [memberName, e.avatarId ?? null, id],
    });
  }
  return statements;
}

interface AccountRow {
  id: string;
  name: string;
  mobile: string | null;
  country_code: string | null;
  login_type: string | null;
  online_id: string | null;
  person_room_id: string | null;
  system_account_id: string | null;
  login_status: string | null;
  is_mute: number;
  account_type: string | null;
  is_initial: number;
}

type Row = Record<string, unknown>;
const str = (v: unknown) => (typeof v === 'string' ? v : undefined);

function relationFromRow(r: Row): TenantRelation {
  return {
    id: String(r.id),
    name: String(r.name ?? ''),
    shortName: str(r.short_name),
    avatarId: str(r.avatar_id),
    unreadCount: typeof r.unread_count === 'number' ? r.unread_count : 0,
    accountId: str(r.tenant_account_id),
    relationId: str(r.relation_id),
    openId: str(r.open_id),
    bossServiceNumberId: str(r.boss_service_number_id),
    bossServiceNumberOwnerId: str(r.boss_service_number_owner_id),
    bossServiceNumberName: str(r.boss_service_number_name),
    bossServiceNumberAvatarId: str(r.boss_service_number_avatar_id),
    bossServiceNumberDescription: str(r.boss_service_number_description),
    bossServiceNumberMemberRoomId: str(r.boss_service_number_member_room_id),
    officialServiceNumberId: str(r.official_service_number_id),
    manageServiceNumberId: str(r.manage_service_number_id),
    systemRoomId: str(r.system_room_id),
    joinTime: str(r.join_time),
    isLastTenant: r.is_last_tenant === 1,
  };
}

function employeeFromRow(r: Row): TenantEmployee {
  return {
    id: String(r.id),
    accountId: String(r.account_id),
    tenantId: String(r.tenant_id),
    name: String(r.name ?? ''),
    channel: str(r.channel),
    personRoomId: str(r.person_room_id),
    joinType: str(r.join_type),
    status: str(r.status),
    avatarId: str(r.avatar_id),
  };
}

function parseTenantInfo(text: unknown): CurrentTenantInfo | null {
  if (typeof text !== 'string') return null;
  try {
    const value = JSON.parse(text);
    return value && typeof value === 'object' && typeof value.id === 'string' ? (value as CurrentTenantInfo) : null;
  } catch {
    return null;
  }
}

async function storedToken(vault: TokenVault, sessionRow: Row | null): Promise<string | null> {
  if (!sessionRow || typeof sessionRow.token !== 'string' || sessionRow.token === '') return null;
  try {
    return await vault.open(sessionRow.token);
  } catch {
    return null;
  }
}

/**
 * The session saved for the current user of the active database, or null. With `known`, the session
 * of that account read from its own database, carrying the token the caller holds for it (the token
 * row is written only where a key store keeps it sealed).
 */
export async function getStoredSession(
  deps: Pick<SessionStorageDeps, 'db' | 'vault'>,
  known?: { accountId: string; token: string },
): Promise<AuthSession | null> {
  const db = await deps.db(known?.accountId);
  const config = known
    ? { value: known.accountId }
    : await db.queryOne<{ value: string }>('SELECT value FROM user_config WHERE key = ?', ['current_user_id']);
  if (!config?.value) return null;
  const accountId = config.value;
  const account = await db.queryOne<AccountRow & Row>('SELECT * FROM auth_accounts WHERE id = ?', [accountId]);
  const sessionRow = await db.queryOne<Row>(
    'SELECT * FROM auth_sessions WHERE account_id = ? ORDER BY updated_at DESC LIMIT 1',
    [accountId],
  );
  if (!account) return null;
  const token = known ? known.token : await storedToken(deps.vault, sessionRow);
  if (token === null) return null;
  const tenants = (
    await db.query<Row>('SELECT * FROM tenant_relations WHERE account_id = ? ORDER BY updated_at DESC', [accountId])
  ).map(relationFromRow);
  const currentTenantId = str(sessionRow?.current_tenant_id) ?? tenants[0]?.id ?? null;
  const profileRow = currentTenantId
    ? await db.queryOne<Row>('SELECT * FROM tenant_employee_profiles WHERE account_id = ? AND tenant_id = ?', [
        accountId,
        currentTenantId,
      ])
    : null;
  const currentEmployee = profileRow ? employeeFromRow(profileRow) : null;
  const context = { accountId, tenants, currentTenantId, currentTenantInfo: null, currentEmployee };
  const relation = currentRelation(context);
  const currentTenantInfo =
    parseTenantInfo(sessionRow?.current_tenant_info) ?? (relation ? tenantInfoFromRelation(relation, currentEmployee) : null);
  const isNewUser = sessionRow ? sessionRow.is_new_user === 1 : account.is_initial === 1;
  const tenantName = tenants.find((t) => t.id === currentTenantId)?.name ?? '';
  return signedInSession({
    user: {
      id: account.id,
      name: account.name,
      phone: account.mobile ?? '',
      lineId: account.online_id ?? undefined,
      tenantId: currentTenantId ?? '',
      tenantName,
    },
    token,
    isNewUser,
    account: {
      id: account.id,
      name: account.name,
      mobile: account.mobile ?? undefined,
      countryCode: account.country_code ?? undefined,
      onlineId: account.online_id ?? undefined,
      personRoomId: account.person_room_id ?? undefined,
      systemAccountId: account.system_account_id ?? undefined,
      loginType: account.login_type ?? undefined,
      loginStatus: account.login_status ?? undefined,
      isMute: account.is_mute === 1,
      accountType: account.account_type ?? undefined,
      isInitial: account.is_initial === 1,
    },
    tenant: { ...context, currentTenantInfo },
  });
}

/** Forgets every stored session of the active database (the repository's logout). */
export async function clearStoredSessions(db: DbClient): Promise<void> {
  await db.executeBatch(
    ['tenant_employee_profiles', 'tenant_relations', 'auth_sessions', 'auth_accounts'].map((table) => ({
      sql: `DELETE FROM ${table}`,
      params: [],
    })),
  );
}
