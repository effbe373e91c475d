// Bundled by bench/sync_large_bench.mjs and run inside the shell's main page: the synchronisation engine as the
// workspace ships it, over the page's own bridge (database commands, HTTP proxy), signed in with a token the
// benchmark registered on the development backend. Measures wall time, rows written and the longest stretch
// the page's main thread was busy (the gap between 5 ms timer ticks).
import { accountDbClient, ensureDataProfile, setActiveAccountDb } from '@/data/database';
import { updateTenantContact } from '@/data/backend-api/crm';
import { updateTask } from '@/data/backend-api/tasks';
import { listTodos, updateTodo } from '@/data/backend-api/todos';
import { installSessionViewSource } from '@/data/records';
import { seatSessionView, type Seat } from '@/data/testing/seat-session';
import { countSyncedRows, timedWithLongestBlock } from '@/data/testing/sync-figures';
import { installSessionScopeSource } from '@/data/sync/session-pin';
import { syncBffToSqlite } from '@/data/sync/sync-engine';
import { appConfig } from '@/transport/appConfig';
import { installAuthSnapshotSource } from '@/transport/authSnapshot';

export interface BenchInput {
  backend: string;
  token: string;
  seat: Seat;
}

function signIn({ backend, token, seat }: BenchInput): void {
  Object.assign(appConfig, { dataMode: 'real', apiBaseUrl: backend, bffBaseUrl: `${backend}/graphql`, socketUrl: `${backend}/kova` });
  installAuthSnapshotSource(() => ({ isAuthenticated: true, token, currentTenantId: seat.tenantId }));
  installSessionViewSource(() => seatSessionView(seat));
  installSessionScopeSource(() => ({ accountId: seat.accountId, tenantId: seat.tenantId, dataProfile: 'real' }));
}

/** A first full run into an empty account database, then, after 1% of the rows changed on the backend, an incremental one. */
export async function run(input: BenchInput) {
  signIn(input);
  const { seat } = input;
  await setActiveAccountDb(seat.accountId);
  const db = accountDbClient(seat.accountId);
  await ensureDataProfile(db, 'real');
  const now = Date.now();
  await db.executeBatch([
    { sql: 'INSERT OR REPLACE INTO user_config (key, value, updated_at) VALUES (?, ?, ?)', params: ['current_user_id', seat.accountId, now] },
    {
      sql: 'INSERT OR REPLACE INTO auth_sessions (id, account_id, token, current_tenant_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)',
      params: [`session-${seat.accountId}`, seat.accountId, 'sealed', seat.tenantId, now, now],
    },
  ]);
  const first = await timedWithLongestBlock(() => syncBffToSqlite(db));
  const firstRows = await countSyncedRows(db);

  const taskIds = (await db.query<{ business_id: string }>('SELECT business_id FROM tasks ORDER BY id LIMIT 20')).map((r) => r.business_id);
  for (const id of taskIds) await updateTask(id, { taskName: `改名 ${id}` });
  const todos = (await listTodos()).slice(0, 5);
  for (const todo of todos) await updateTodo(todo.id, { content: `${todo.content}（改）` });
  const contactIds = (await db.query<{ id: string }>('SELECT id FROM clients ORDER BY id LIMIT 50')).map((r) => r.id);
  for (const id of contactIds) await updateTenantContact({ id, alias: `別名 ${id}` });
  const second = await timedWithLongestBlock(() => syncBffToSqlite(db));
  return { first: { ...first, rows: firstRows }, second: { ...second, changed: { tasks: taskIds.length, memos: todos.length, contacts: contactIds.length } } };
}
