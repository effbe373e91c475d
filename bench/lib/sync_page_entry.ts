// Bundled by bench/sync_large_bench.mjs and run inside the shell's main page: the synchronisation engine as the
// workspace ships it, over the page's own bridge (database commands, HTTP proxy), signed in with a token the
// benchmark registered on the development backend. Measures wall time, rows written and the longest stretch
// the page's main thread was busy (the gap between 5 ms timer ticks).
import { accountDbClient, openAccountDatabase } from '@/data/database';
import { updateTenantContact } from '@/data/backend-api/crm';
import { updateTask } from '@/data/backend-api/tasks';
import { listTodos, updateTodo } from '@/data/backend-api/todos';
import type { DbClient } from '@/data/db-client';
import { installSessionViewSource } from '@/data/records';
import { installSessionScopeSource } from '@/data/sync/session-pin';
import { syncBffToSqlite } from '@/data/sync/sync-engine';
import { appConfig } from '@/transport/appConfig';
import { installAuthSnapshotSource } from '@/transport/authSnapshot';

interface Seat {
  accountId: string;
  tenantId: string;
  employeeId: string;
  name: string;
  serviceNumberId: string;
  memberRoomId: string;
  systemRoomId: string;
}

export interface BenchInput {
  backend: string;
  token: string;
  seat: Seat;
}

const COUNTED = ['tasks', 'task_members', 'todos', 'clients', 'customers', 'contacts', 'labels', 'contact_labels', 'tenant_employees', 'user_config'];

async function rows(db: DbClient): Promise<number> {
  let total = 0;
  for (const table of COUNTED) total += (await db.queryOne<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`))?.n ?? 0;
  return total;
}

async function timed(work: () => Promise<void>): Promise<{ wallMs: number; longestTaskMs: number }> {
  let last = performance.now();
  let longest = 0;
  const timer = setInterval(() => {
    const now = performance.now();
    longest = Math.max(longest, now - last - 5);
    last = now;
  }, 5);
  const start = performance.now();
  try {
    await work();
  } finally {
    clearInterval(timer);
  }
  return { wallMs: performance.now() - start, longestTaskMs: Math.max(0, longest) };
}

function signIn({ backend, token, seat }: BenchInput): void {
  Object.assign(appConfig, { dataMode: 'real', apiBaseUrl: backend, bffBaseUrl: `${backend}/graphql`, socketUrl: `${backend}/kova` });
  installAuthSnapshotSource(() => ({ isAuthenticated: true, token, currentTenantId: seat.tenantId }));
  installSessionViewSource(() => ({
    tenantContext: {
      currentTenantId: seat.tenantId,
      tenants: [{ id: seat.tenantId, systemRoomId: seat.systemRoomId }],
      currentTenantInfo: {
        systemRoomId: seat.systemRoomId,
        bossServiceNumber: { id: seat.serviceNumberId, memberRoomId: seat.memberRoomId, ownerId: seat.accountId },
        employeeInfo: { id: seat.employeeId, name: seat.name },
      },
      currentEmployee: { id: seat.employeeId, name: seat.name },
    },
    account: {},
  }));
  installSessionScopeSource(() => ({ accountId: seat.accountId, tenantId: seat.tenantId, dataProfile: 'real' }));
}

/** A first full run into an empty account database, then, after 1% of the rows changed on the backend, an incremental one. */
export async function run(input: BenchInput) {
  signIn(input);
  const { seat } = input;
  await openAccountDatabase(seat.accountId, 'real');
  const db = accountDbClient(seat.accountId);
  const now = Date.now();
  await db.executeBatch([
    { sql: 'INSERT OR REPLACE INTO user_config (key, value, updated_at) VALUES (?, ?, ?)', params: ['current_user_id', seat.accountId, now] },
    {
      sql: 'INSERT OR REPLACE INTO auth_sessions (id, account_id, token, current_tenant_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)',
      params: [`session-${seat.accountId}`, seat.accountId, 'sealed', seat.tenantId, now, now],
    },
  ]);
  const first = await timed(() => syncBffToSqlite(db));
  const firstRows = await rows(db);

  const taskIds = (await db.query<{ business_id: string }>('SELECT business_id FROM tasks ORDER BY id LIMIT 20')).map((r) => r.business_id);
  for (const id of taskIds) await updateTask(id, { taskName: `改名 ${id}` });
  const todos = (await listTodos()).slice(0, 5);
  for (const todo of todos) await updateTodo(todo.id, { content: `${todo.content}（改）` });
  const contactIds = (await db.query<{ id: string }>('SELECT id FROM clients ORDER BY id LIMIT 50')).map((r) => r.id);
  for (const id of contactIds) await updateTenantContact({ id, alias: `別名 ${id}` });
  const second = await timed(() => syncBffToSqlite(db));
  return { first: { ...first, rows: firstRows }, second: { ...second, changed: { tasks: taskIds.length, memos: todos.length, contacts: contactIds.length } } };
}
