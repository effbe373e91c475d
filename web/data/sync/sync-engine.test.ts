// @vitest-environment node
// The synchronisation against the development backend, read back from the account database with sqlite3.
import { describe, expect, test, vi } from 'vitest';
import { COLLEAGUE_SEAT, DEMO_SEAT } from '../backend-api/test-session';
import { createTask } from '../backend-api/tasks';
import { createTodo } from '../backend-api/todos';
import { BffTenantRepository } from '../bff/tenant-repository';
import { sqliteRows, sqliteValue } from '../testing/file-db-client';
import { requestSessionSync } from './session-sync';
import { syncBffToSqlite } from './sync-engine';
import { withSignedInSyncKit, SECOND_TEAM_SEAT, type SyncKit } from './sync-test-kit';

vi.setConfig({ testTimeout: 60_000, hookTimeout: 60_000 });

let kit: SyncKit;
withSignedInSyncKit((opened) => (kit = opened));

const cursor = (key: string) => sqliteValue(kit.db.file, `SELECT value FROM user_config WHERE key = '${key}'`);
const count = (sql: string) => Number(sqliteValue(kit.db.file, sql));
const requestOf = async (operation: string) => (await kit.api.operations(operation)).map((e) => (e.variables as { request?: Record<string, unknown> }).request);
const waitForRequest = async (operation: string) => {
  for (let i = 0; i < 500 && (await kit.api.operations(operation)).length === 0; i++) await new Promise((r) => setTimeout(r, 10));
};

const TASK_KEY = 'sync.cursor.tasks.businessList:tenant-demo-1:acc-demo-1';
const TODO_KEY = 'sync.cursor.todos.todoList:tenant-demo-1:acc-demo-1';
const EMPLOYEE_KEY = 'sync.cursor.tenant.tenantEmployeeList:tenant-demo-1';

describe('cursors', () => {
  test('the first run writes the cursors; the second sends them and adds only what changed', async () => {
    await syncBffToSqlite(kit.db);
    for (const key of [TASK_KEY, TODO_KEY, EMPLOYEE_KEY]) expect(Number(cursor(key))).toBeGreaterThan(0);
    expect(sqliteRows(kit.db.file, 'SELECT id FROM tasks')).toEqual([{ id: 'room-task-1' }]);
    expect(sqliteRows(kit.db.file, 'SELECT id, tenant_id, account_id FROM todos')).toEqual([{ id: 'todo-1', tenant_id: 'tenant-demo-1', account_id: 'acc-demo-1' }]);
    expect(count("SELECT COUNT(*) FROM tenant_employees WHERE tenant_id = 'tenant-demo-1'")).toBe(2);
    const firstSync = sqliteRows(kit.db.file, 'SELECT id, synced_at FROM todos UNION ALL SELECT id, synced_at FROM tasks');
    const stored = { task: Number(cursor(TASK_KEY)), todo: Number(cursor(TODO_KEY)), employee: Number(cursor(EMPLOYEE_KEY)) };

    const added = await createTodo({ content: '第二次同步才有的備忘' });
    await kit.api.signIn(DEMO_SEAT);
    await syncBffToSqlite(kit.db);

    expect((await requestOf('BusinessList'))[0]).toMatchObject({ refreshTime: stored.task });
    expect((await requestOf('GetTodoList'))[0]).toMatchObject({ refreshTime: stored.todo });
    expect((await requestOf('TenantEmployeeList'))[0]).toMatchObject({ refreshTime: stored.employee });
    expect(sqliteRows(kit.db.file, 'SELECT id FROM todos ORDER BY create_time')).toEqual([{ id: 'todo-1' }, { id: added.id }]);
    // Rows that did not change were not rewritten.
    expect(sqliteRows(kit.db.file, `SELECT id, synced_at FROM todos WHERE id <> '${added.id}' UNION ALL SELECT id, synced_at FROM tasks`)).toEqual(firstSync);
    expect(Number(cursor(TODO_KEY))).toBeGreaterThan(stored.todo);
  });

  test('a failing page leaves its cursor where it was, and the run reports the failure', async () => {
    await syncBffToSqlite(kit.db);
    const before = cursor(TODO_KEY);
    await createTodo({ content: '失敗的頁不會寫入' });
    await kit.api.signIn(DEMO_SEAT);
    await kit.api.backend.control('fault', { match: { operationName: 'GetTodoList' }, envelope: { success: false, msg: '暫時無法取得', code: 'E' }, times: 1 });
    await expect(syncBffToSqlite(kit.db)).rejects.toThrow('暫時無法取得');
    expect(cursor(TODO_KEY)).toBe(before);
    expect(count('SELECT COUNT(*) FROM todos')).toBe(1);
    await syncBffToSqlite(kit.db);
    expect(count('SELECT COUNT(*) FROM todos')).toBe(2);
  });

  test('a memo deleted on the backend goes at the next incremental run', async () => {
    await syncBffToSqlite(kit.db);
    const { deleteTodo } = await import('../backend-api/todos');
    await deleteTodo('todo-1');
    await syncBffToSqlite(kit.db);
    expect(count("SELECT COUNT(*) FROM todos WHERE id = 'todo-1'")).toBe(0);
  });
});

describe('deletes', () => {
  const stale = async () => {
    await kit.db.executeBatch([
      { sql: "INSERT INTO clients (id, name, service_number_id, joined_at, last_interaction) VALUES ('stale', '舊客戶', 'sn-demo-1', 1, 1)", params: [] },
      { sql: "INSERT INTO clients (id, name, service_number_id, joined_at, last_interaction) VALUES ('other-sn', '別的服務號', 'sn-other', 1, 1)", params: [] },
    ]);
  };

  test('a complete customer snapshot replaces the service number’s clients and leaves other service numbers alone', async () => {
    await stale();
    await syncBffToSqlite(kit.db);
    const ids = sqliteRows<{ id: string }>(kit.db.file, 'SELECT id FROM clients ORDER BY id').map((r) => r.id);
    expect(ids).toContain('other-sn');
    expect(ids).not.toContain('stale');
    expect(ids).toContain('contact-1');
  });

  test('a customer snapshot that stops advancing deletes nothing', async () => {
    await stale();
    const page = { success: true, msg: '', data: { items: [{ id: 'contact-x', name: '無盡頁', createTime: 1, updateTime: 2 }], totalCount: 9999, count: 1, hasNextPage: true, refreshTime: 5 } };
    await kit.api.backend.control('answer', { operationName: 'ServiceNumberContactList', answer: page });
    await syncBffToSqlite(kit.db);
    // The second page brought only the contact of the first: asking again would bring it once more.
    expect((await kit.api.operations('ServiceNumberContactList')).length).toBe(2);
    const ids = sqliteRows<{ id: string }>(kit.db.file, 'SELECT id FROM clients ORDER BY id').map((r) => r.id);
    expect(ids).toEqual(expect.arrayContaining(['stale', 'other-sn', 'contact-x']));
  });
});

describe('task members', () => {
  test('a first run fetches the members of many tasks in a few batched requests, each task with its own members', async () => {
    for (let i = 0; i < 150; i++) await createTask({ taskName: `批次任務 ${i}`, relatedChatRoomId: 'room-svc-1' });
    await syncBffToSqlite(kit.db);

    const asked = await requestOf('MemberList');
    expect(asked.map((r) => (r?.roomIds as string[]).length)).toEqual([100, 51]);
    const taskIds = sqliteRows<{ id: string }>(kit.db.file, 'SELECT id FROM tasks ORDER BY id').map((r) => r.id);
    expect(new Set(asked.flatMap((r) => r?.roomIds as string[]))).toEqual(new Set(taskIds));
    // Each task holds exactly the members its own room has on the backend (read room by room for the check).
    const tenant = new BffTenantRepository();
    for (const taskId of [taskIds[0], taskIds[75], taskIds.at(-1)!]) {
      const expected = (await tenant.listMembers(taskId, { includeDeletedUserSnapshots: true })).map((m) => m.memberId).sort();
      const stored = sqliteRows<{ member_id: string }>(kit.db.file, `SELECT member_id FROM task_members WHERE task_id = '${taskId}' ORDER BY member_id`);
      expect(stored.map((r) => r.member_id)).toEqual(expected);
      expect(expected.length).toBeGreaterThan(0);
    }
  });
});

describe('session', () => {
  test('a team switch in mid-run leaves no rows of the old team', async () => {
    await kit.api.backend.control('hold', { operationName: 'BusinessList' });
    const oldRun = syncBffToSqlite(kit.db);
    await waitForRequest('BusinessList');
    await kit.signIn(SECOND_TEAM_SEAT);
    await kit.api.backend.control('release', { operationName: 'BusinessList' });
    await expect(oldRun).resolves.toBeUndefined();
    expect(count('SELECT COUNT(*) FROM tasks')).toBe(0);
    expect(count('SELECT COUNT(*) FROM todos')).toBe(0);
    expect(cursor(TASK_KEY)).toBeUndefined();

    await syncBffToSqlite(kit.db);
    expect(count("SELECT COUNT(*) FROM clients WHERE service_number_id = 'sn-demo-1'")).toBe(0);
    expect(sqliteRows(kit.db.file, 'SELECT DISTINCT service_number_id AS sn FROM clients')).toEqual([{ sn: 'sn-demo-2' }]);
    expect(count('SELECT COUNT(*) FROM tasks')).toBe(0);
    expect(cursor('sync.tasks.tenant')).toBe('tenant-demo-2');
  });

  test('two triggers during a run make one more run, not two', async () => {
    await kit.api.backend.control('hold', { operationName: 'TenantEmployeeList' });
    const runs = [requestSessionSync(kit.db), requestSessionSync(kit.db), requestSessionSync(kit.db)];
    await waitForRequest('TenantEmployeeList');
    await kit.api.backend.control('release', { operationName: 'TenantEmployeeList' });
    await Promise.all(runs);
    expect((await kit.api.operations('TenantEmployeeList')).length).toBe(2);
    expect((await kit.api.operations('BusinessList')).length).toBe(2);
  });

  test('memos of another tenant are never written into this tenant’s scope', async () => {
    await syncBffToSqlite(kit.db);
    await kit.signIn(SECOND_TEAM_SEAT);
    await syncBffToSqlite(kit.db);
    expect(sqliteRows(kit.db.file, 'SELECT id, tenant_id FROM todos')).toEqual([{ id: 'todo-1', tenant_id: 'tenant-demo-1' }]);
    await kit.signIn(COLLEAGUE_SEAT);
    await syncBffToSqlite(kit.db);
    expect(sqliteRows(kit.db.file, "SELECT id FROM todos WHERE account_id = 'acc-demo-2'")).toEqual([]);
  });
});
