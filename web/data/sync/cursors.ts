// Synchronisation cursors: `user_config` rows whose value is the decimal text of the backend's
// refreshTime. A cursor row is always written in the batch of the page it belongs to, so a page and
// its cursor land together or not at all; a failing page leaves the cursor where it was.

import type { DbClient, DbStatement } from '@/transport/db-client';

export const CONFIG_UPSERT = 'INSERT OR REPLACE INTO user_config (key, value, updated_at) VALUES (?, ?, ?)';
const CONFIG_READ = 'SELECT value FROM user_config WHERE key = ?';

/** A finite non-negative number or numeric text; anything else is 0 (no cursor). */
export function cursorValue(value: unknown): number {
  const n = typeof value === 'string' && value.trim() ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) && n >= 0 ? n : 0;
}

export async function readCursor(db: DbClient, key: string): Promise<number> {
  const row = await db.queryOne<{ value: unknown }>(CONFIG_READ, [key]);
  return cursorValue(row?.value);
}

export function configStatement(key: string, value: string, now = Date.now()): DbStatement {
  return { sql: CONFIG_UPSERT, params: [key, value, now] };
}

/** The cursor row for a page's batch: the floored decimal text of the refresh time. */
export function cursorStatement(key: string, refreshTime: number, now = Date.now()): DbStatement {
  return configStatement(key, String(Math.floor(cursorValue(refreshTime))), now);
}

export async function readConfigText(db: DbClient, key: string): Promise<string | null> {
  const row = await db.queryOne<{ value: unknown }>(CONFIG_READ, [key]);
  return typeof row?.value === 'string' && row.value.trim() ? row.value.trim() : null;
}

const scoped = (base: string, ...parts: Array<string | null | undefined>): string =>
  parts.every((p) => !!p) ? `${base}:${parts.join(':')}` : base;

const orDefault = (part: string | null | undefined): string => (part && part.trim() ? part : '__default__');

export const cursorKeys = {
  /** Employees are kept per tenant: another team's cursor never shortens this team's first run. */
  employees: (tenantId: string | null) => scoped('sync.cursor.tenant.tenantEmployeeList', tenantId),
  tasks: (tenantId: string | null, accountId: string | null) => scoped('sync.cursor.tasks.businessList', tenantId, accountId),
  todos: (tenantId: string | null, accountId: string | null) => scoped('sync.cursor.todos.todoList', tenantId, accountId),
  labelCatalog: (tenantId: string, serviceNumberId: string) => `crm.labelCatalog.refreshTime.${tenantId}.${serviceNumberId}`,
  labelBinding: (tenantId: string, serviceNumberId: string) => `crm.labelBinding.refreshTime.${tenantId}.${serviceNumberId}`,
  favorite: (tenantId: string, serviceNumberId: string, userId: string) => `crm.favorite.refreshTime.${tenantId}.${serviceNumberId}.${userId}`,
  vip: (tenantId: string, serviceNumberId: string) => `crm.vip.refreshTime.${tenantId}.${serviceNumberId}`,
  lineGroup: (tenantId: string | null, serviceNumberId: string | null) =>
    `sync.cursor.chat.lineGroup:${orDefault(tenantId)}:${orDefault(serviceNumberId)}`,
  lineGroupContacts: (serviceNumberId: string, lineGroupId: string) => `line_group_contact_refresh::${serviceNumberId}::${lineGroupId}`,
};

/**
 * `tasks` has no tenant column: this row names the tenant whose tasks the table holds. A run for
 * another tenant is a full run that replaces them (and rewrites the marker in the same batch).
 */
export const TASKS_TENANT_MARKER = 'sync.tasks.tenant';

/** The account and tenant the task and todo cursors are scoped by, read from the database itself. */
export async function readStoredSessionScope(db: DbClient): Promise<{ accountId: string | null; tenantId: string | null }> {
  const accountId = await readConfigText(db, 'current_user_id');
  if (!accountId) return { accountId: null, tenantId: null };
  const row = await db.queryOne<{ current_tenant_id: unknown }>(
    'SELECT current_tenant_id FROM auth_sessions WHERE account_id = ? ORDER BY updated_at DESC LIMIT 1',
    [accountId],
  );
  const tenant = typeof row?.current_tenant_id === 'string' && row.current_tenant_id.trim() ? row.current_tenant_id.trim() : null;
  return { accountId, tenantId: tenant };
}
