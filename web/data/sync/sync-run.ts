// What one synchronisation run works with: the database pinned to the session it started in, the scope it
// fetched (tenant, service number, user) and the backend sources it reads.
import * as crm from '../backend-api/crm';
import { listTasksWithRefresh, type TaskListResult } from '../backend-api/tasks';
import { listTodosWithRefresh, type TodoListResult } from '../backend-api/todos';
import { BffTenantRepository } from '../bff/tenant-repository';
import type { DbClient } from '@/transport/db-client';
import { bindToTeam, pinTeam } from '@/transport/team-pin';
import { getCurrentAccountId, getCurrentServiceNumberId, type TenantEmployee } from '../records';
import { currentSessionScope, pinDbClient, type PinnedDb } from './session-pin';

export type TenantSource = Pick<
  BffTenantRepository,
  'listEmployeesWithRefresh' | 'getEmployeeById' | 'listMembersOfRooms' | 'getBusinessAccount' | 'listConversations' | 'listServiceNumberMembers'
>;

export interface SyncSources {
  tenant: TenantSource;
  listTasksWithRefresh(options: { pageSize?: number; refreshTime?: number }): Promise<TaskListResult>;
  listTodosWithRefresh(options: { pageSize?: number; refreshTime?: number }): Promise<TodoListResult>;
  crm: Pick<
    typeof crm,
    | 'listContactsWithRefresh'
    | 'listAvailableLabelsWithRefresh'
    | 'listLabelBindingsWithRefresh'
    | 'listFavoriteContactsPage'
    | 'listVipContactsPage'
    | 'listRecentContacts'
    | 'listActiveContacts'
  >;
}

let sharedTenant: BffTenantRepository | null = null;

export function defaultSyncSources(): SyncSources {
  sharedTenant ??= new BffTenantRepository();
  return { tenant: sharedTenant, listTasksWithRefresh, listTodosWithRefresh, crm };
}

export interface SyncRun {
  db: PinnedDb;
  tenantId: string | null;
  accountId: string | null;
  serviceNumberId: string | null;
  sources: SyncSources;
}

/** Pins a run to the session as it is now: its writes to the database, its requests to the team. */
export function startSyncRun(db: DbClient, sources: SyncSources = defaultSyncSources()): SyncRun {
  const scope = currentSessionScope();
  return {
    db: pinDbClient(db, scope),
    tenantId: scope.tenantId,
    accountId: scope.accountId ?? getCurrentAccountId(),
    serviceNumberId: getCurrentServiceNumberId() || null,
    sources: bindToTeam(sources, pinTeam(scope.tenantId)),
  };
}

/** Owners by employee id and by account id. */
export type OwnerDirectory = Map<string, { name?: string; avatarId?: string }>;

export function addToDirectory(directory: OwnerDirectory, employee: Pick<TenantEmployee, 'id' | 'accountId' | 'name' | 'avatarId'>): void {
  const entry = { name: employee.name, avatarId: employee.avatarId };
  directory.set(employee.id, entry);
  if (employee.accountId) directory.set(employee.accountId, entry);
}
