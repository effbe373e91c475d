// Step 1: the tenant's employees, incrementally from the tenant's cursor. A first run (no cursor) replaces the
// tenant's employees, but only when the whole list came back.
import type { DbStatement } from '@/transport/db-client';
import type { TenantEmployee } from '../../records';
import { cursorKeys, cursorStatement, readCursor } from '../cursors';
import { isSessionChanged } from '../session-pin';
import { addToDirectory, type OwnerDirectory, type SyncRun } from '../sync-run';

const EMPLOYEE_UPSERT =
  'INSERT OR REPLACE INTO tenant_employees (id, tenant_id, account_id, name, channel, person_room_id, join_type, status, avatar_id, ' +
  'updated_at, synced_at, is_deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)';

export function employeeStatement(employee: TenantEmployee, tenantId: string | null, syncedAt: number, now = Date.now()): DbStatement {
  return {
    sql: EMPLOYEE_UPSERT,
    params: [
      employee.id, employee.tenantId ?? tenantId ?? '', employee.accountId ?? null, employee.name ?? null, employee.channel ?? null,
      employee.personRoomId ?? null, employee.joinType ?? null, employee.status ?? null, employee.avatarId ?? null, now, syncedAt,
    ],
  };
}

/** The tenant's stored employees as an owner directory. */
export async function storedOwnerDirectory(run: SyncRun): Promise<OwnerDirectory> {
  const directory: OwnerDirectory = new Map();
  const rows = await run.db.query<{ id: string; account_id: string | null; name: string | null; avatar_id: string | null }>(
    'SELECT id, account_id, name, avatar_id FROM tenant_employees WHERE is_deleted = 0' + (run.tenantId ? ' AND tenant_id = ?' : ''),
    run.tenantId ? [run.tenantId] : [],
  );
  for (const row of rows) {
    addToDirectory(directory, { id: row.id, accountId: row.account_id ?? undefined, name: row.name ?? undefined, avatarId: row.avatar_id ?? undefined });
  }
  return directory;
}

export async function syncTenantEmployees(run: SyncRun): Promise<OwnerDirectory> {
  try {
    const key = cursorKeys.employees(run.tenantId);
    const previous = await readCursor(run.db, key);
    const fetched = await run.sources.tenant.listEmployeesWithRefresh({ refreshTime: previous, pageSize: 500, maxPages: 100 });
    run.db.assertCurrent();
    const cursor = fetched.refreshTime > 0 ? fetched.refreshTime : previous;
    const now = Date.now();
    const statements: DbStatement[] = [];
    if (previous === 0 && fetched.complete && run.tenantId) {
      statements.push({ sql: 'DELETE FROM tenant_employees WHERE tenant_id = ?', params: [run.tenantId] });
    }
    for (const employee of fetched.items) statements.push(employeeStatement(employee, run.tenantId, cursor, now));
    statements.push(cursorStatement(key, cursor, now));
    await run.db.executeBatch(statements);
    return await storedOwnerDirectory(run);
  } catch (error) {
    if (isSessionChanged(error)) throw error;
    console.warn('[Sync] Tenant employees 未接入，略過同步', error);
    return new Map();
  }
}
