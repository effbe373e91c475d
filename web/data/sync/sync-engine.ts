// The whole synchronisation of the signed-in account's current tenant, step after step, each page in one
// batch with its cursor. A run is pinned to the session it started in and stops without writing once the
// session changes. Each step holds the lock of its domain, so a refresher of the same tables waits.
import type { DbClient } from '@/transport/db-client';
import { withDomainLock } from './domain-locks';
import { writeCrmSnapshot } from './crm-sync';
import { isSessionChanged, stopQuietlyOnSessionChange } from './session-pin';
import { syncTenantEmployees } from './steps/employees';
import { syncTasks } from './steps/tasks';
import { syncBossServiceMembers, syncTenantOverview } from './steps/tenant';
import { syncTodos } from './steps/todos';
import { startSyncRun, type SyncRun, type SyncSources } from './sync-run';

export interface SyncBffOptions {
  /** Called after the task step wrote its batch (the task screens reload then, before the rest finishes). */
  onTasksSynced?(): void;
  sources?: SyncSources;
}

/** Runs a step whose failure is logged and skipped; a session change still ends the run. */
async function tolerated(run: SyncRun, message: string, step: (run: SyncRun) => Promise<unknown>): Promise<void> {
  try {
    await step(run);
  } catch (error) {
    if (isSessionChanged(error)) throw error;
    console.warn(message, error);
  }
}

async function runSteps(run: SyncRun, options: SyncBffOptions): Promise<void> {
  const directory = await withDomainLock('employees', () => syncTenantEmployees(run));
  await withDomainLock('tasks', () => syncTasks(run, directory));
  try {
    options.onTasksSynced?.();
  } catch (error) {
    console.warn('[Sync] Tasks synced callback failed', error);
  }
  await withDomainLock('todos', () => syncTodos(run));
  await withDomainLock('crm', () => tolerated(run, '[Sync] CRM 未接入，略過同步', writeCrmSnapshot));
  await withDomainLock('tenantOverview', () => tolerated(run, '[Sync] Tenant 未接入，略過同步', syncTenantOverview));
  await withDomainLock('serviceMembers', () => tolerated(run, '[Sync] 服務號成員未接入，略過同步', syncBossServiceMembers));
}

/**
 * Employees, tasks, memos, customers, the tenant overview and the boss service number's members. Rejects when
 * the task or memo step fails (the batches already written stay); ends quietly when the session changes.
 */
export async function syncBffToSqlite(db: DbClient, options: SyncBffOptions = {}): Promise<void> {
  const run = startSyncRun(db, options.sources);
  await stopQuietlyOnSessionChange('[Sync]', () => runSteps(run, options));
}
