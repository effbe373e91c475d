// @vitest-environment node
// The whole-domain refreshes against the development backend, read back from the account database with sqlite3.
import { describe, expect, test, vi } from 'vitest';
import { bindVipContact } from '../backend-api/crm';
import { sqliteRows, sqliteValue } from '../testing/file-db-client';
import { syncBffToSqlite } from '../sync/sync-engine';
import { withSignedInSyncKit, type SyncKit } from '../sync/sync-test-kit';
import { refreshChatRoomsFromBff, refreshCrmFromBff, refreshTasksFromBff, refreshTenantFromBff, refreshTodosFromBff } from './refreshers';

vi.setConfig({ testTimeout: 60_000, hookTimeout: 60_000 });

let kit: SyncKit;
withSignedInSyncKit((opened) => (kit = opened));

const rows = <T = Record<string, unknown>>(sql: string) => sqliteRows<T>(kit.db.file, sql);
const requestsOf = async (operation: string) => (await kit.api.operations(operation)).map((e) => (e.variables as { request?: Record<string, unknown> }).request);
const page = (items: unknown[]) => ({ success: true, msg: '', data: { items, hasNextPage: false, pageIndex: 0, totalCount: items.length, count: items.length } });

describe('customers', () => {
  const JOINED = Date.now() - 3_600_000;

  /** The contact list brings only contact-1; the 24-hour list a contact no other list has; contact-2 is VIP. */
  const listsBeyondTheContactList = async () => {
    await bindVipContact('contact-2');
    await kit.api.backend.control('answer', {
      operationName: 'ServiceNumberContactList',
      answer: page([{ id: 'contact-1', name: '王小明', status: 'Enable', channel: 'Line', roomId: 'room-svc-1', createTime: 1, updateTime: 2 }]),
    });
    await kit.api.backend.control('answer', {
      operationName: 'ServiceNumberContact24HList',
      answer: page([{ id: 'contact-new', name: '新朋友', status: 'Enable', channel: 'Line', createTime: JOINED, updateTime: JOINED + 1 }]),
    });
  };

  test('the full refresh adds the VIP, 24-hour and active contacts that the contact list lacks', async () => {
    await listsBeyondTheContactList();
    await refreshCrmFromBff(kit.db);
    expect(rows("SELECT id, is_vip, manually_marked, is_following_only, last_incoming_at IS NOT NULL AS active FROM clients WHERE service_number_id = 'sn-demo-1' ORDER BY id")).toEqual([
      { id: 'contact-1', is_vip: 0, manually_marked: 0, is_following_only: 0, active: 1 },
      { id: 'contact-2', is_vip: 1, manually_marked: 0, is_following_only: 0, active: 1 },
      { id: 'contact-3', is_vip: 0, manually_marked: 0, is_following_only: 0, active: 1 },
      { id: 'contact-4', is_vip: 0, manually_marked: 0, is_following_only: 0, active: 1 },
      { id: 'contact-new', is_vip: 0, manually_marked: 0, is_following_only: 1, active: 0 },
    ]);
    expect(rows("SELECT joined_at, name FROM clients WHERE id = 'contact-new'")).toEqual([{ joined_at: JOINED, name: '新朋友' }]);
    expect(rows("SELECT name FROM clients WHERE id = 'contact-2'")).toEqual([{ name: 'Alice Chen' }]);
    for (const table of ['customers', 'contacts']) {
      expect(rows(`SELECT id FROM ${table} WHERE id IN ('contact-2', 'contact-3', 'contact-4', 'contact-new') ORDER BY id`).length, table).toBe(4);
    }
    expect(Number(sqliteValue(kit.db.file, "SELECT entry_source_id = 'sn-demo-1' FROM customers WHERE id = 'contact-new'"))).toBe(1);
  });

  test('the synchronisation’s snapshot keeps to the contact list', async () => {
    await listsBeyondTheContactList();
    await syncBffToSqlite(kit.db);
    expect(rows("SELECT id FROM clients WHERE service_number_id = 'sn-demo-1'")).toEqual([{ id: 'contact-1' }]);
  });

  test('the refresh replaces only the current service number’s rows, and reloads the favourites from 0', async () => {
    await kit.db.executeBatch([
      { sql: "INSERT INTO clients (id, name, service_number_id, joined_at, last_interaction) VALUES ('gone', '舊', 'sn-demo-1', 1, 1)", params: [] },
      { sql: "INSERT INTO clients (id, name, service_number_id, joined_at, last_interaction) VALUES ('kept', '別的服務號', 'sn-other', 1, 1)", params: [] },
      { sql: "INSERT INTO user_config (key, value) VALUES ('crm.favorite.refreshTime.tenant-demo-1.sn-demo-1.acc-demo-1', '999999999999999')", params: [] },
    ]);
    await refreshCrmFromBff(kit.db);
    const ids = rows<{ id: string }>('SELECT id FROM clients').map((r) => r.id);
    expect(ids).toContain('kept');
    expect(ids).not.toContain('gone');
    expect((await requestsOf('FavoriteList'))[0]).toMatchObject({ refreshTime: 0 });
  });
});

describe('tenant', () => {
  test('the refresh rewrites the account, the conversations and the employees, and counts them', async () => {
    await kit.db.execute("INSERT INTO tenant_conversations (id, customer, type) VALUES ('stale', '舊對話', 'human')");
    const counts = await refreshTenantFromBff(kit.db);
    expect(counts?.employees).toBe(2);
    expect(counts?.conversations).toBeGreaterThan(0);
    expect(rows('SELECT id, name FROM business_accounts')).toEqual([{ id: 'tenant-demo-1', name: '示範團隊' }]);
    expect(Number(sqliteValue(kit.db.file, 'SELECT COUNT(*) FROM tenant_conversations'))).toBe(counts?.conversations);
    expect(rows("SELECT id FROM tenant_conversations WHERE id = 'stale'")).toEqual([]);
    expect(rows("SELECT id, is_deleted FROM tenant_employees WHERE tenant_id = 'tenant-demo-1' ORDER BY id")).toEqual([
      { id: 'emp-demo-1', is_deleted: 0 },
      { id: 'emp-demo-2', is_deleted: 0 },
    ]);
  });

  test('a failed fetch leaves the tables as they were and reports the failure', async () => {
    await refreshTenantFromBff(kit.db);
    const before = rows('SELECT * FROM tenant_conversations ORDER BY id');
    await kit.api.backend.control('fault', { match: { operationName: 'TenantEmployeeList' }, envelope: { success: false, msg: '暫停服務', code: 'E' }, times: 1 });
    await expect(refreshTenantFromBff(kit.db)).rejects.toThrow('暫停服務');
    expect(rows('SELECT * FROM tenant_conversations ORDER BY id')).toEqual(before);
  });
});

describe('tasks and memos', () => {
  test('a forced task refresh asks from 0 and names owners from the stored employees', async () => {
    await syncBffToSqlite(kit.db);
    await kit.api.signIn(kit.seat);
    await refreshTasksFromBff(kit.db, { forceFullSync: true });
    expect((await requestsOf('BusinessList'))[0]?.refreshTime ?? 0).toBe(0);
    expect(await kit.api.operations('TenantEmployeeList')).toEqual([]);
    expect(await kit.api.operations('TenantEmployee')).toEqual([]);
    expect(rows('SELECT id, owner_name FROM tasks')).toEqual([{ id: 'room-task-1', owner_name: '示範客服' }]);
  });

  test('a plain memo refresh goes on from the cursor; a forced one starts at 0 and stamps every row', async () => {
    await syncBffToSqlite(kit.db);
    const stored = Number(sqliteValue(kit.db.file, "SELECT value FROM user_config WHERE key = 'sync.cursor.todos.todoList:tenant-demo-1:acc-demo-1'"));
    await kit.api.signIn(kit.seat);
    await refreshTodosFromBff(kit.db);
    await refreshTodosFromBff(kit.db, { forceFullSync: true });
    expect((await requestsOf('GetTodoList')).map((r) => r?.refreshTime)).toEqual([stored, 0]);
    expect(rows('SELECT id, synced_at > 0 AS stamped FROM todos')).toEqual([{ id: 'todo-1', stamped: 1 }]);
  });
});

describe('chat rooms', () => {
  test('a local agent session survives a backend copy that still says the robot serves', async () => {
    await refreshChatRoomsFromBff(kit.db);
    expect(rows("SELECT session_status FROM chat_rooms WHERE id = 'room-svc-4'")).toEqual([{ session_status: 'RobotActive' }]);
    await kit.db.execute("UPDATE chat_rooms SET session_status = 'AgentActive', status = 'my_serving', agent_id = 'acc-demo-1', session_id = 'local-session' WHERE id = 'room-svc-4'");
    await refreshChatRoomsFromBff(kit.db);
    expect(rows("SELECT status, session_status, agent_id, session_id FROM chat_rooms WHERE id = 'room-svc-4'")).toEqual([
      { status: 'my_serving', session_status: 'AgentActive', agent_id: 'acc-demo-1', session_id: 'local-session' },
    ]);
  });

  test('the team room keeps its own unread count: the service\'s unread customers are counted in their own rooms', async () => {
    await kit.api.backend.control('answer', { operationName: 'TenantUnreadStatistics', answer: { success: true, msg: '', data: { serviceUnreadCount: 7 } } });
    await kit.api.backend.control('colleague-writes', { tenantId: 'tenant-demo-1', roomId: 'room-team-1', accountId: 'acc-demo-2', text: '開會了' });
    await refreshChatRoomsFromBff(kit.db);
    expect(rows("SELECT unread_count, is_read FROM chat_rooms WHERE id = 'room-team-1'")).toEqual([{ unread_count: 1, is_read: 0 }]);
    expect(await requestsOf('TenantUnreadStatistics')).toEqual([]);
  });

  test('a backend that no longer knows the room-list query ends the refresh with nothing changed', async () => {
    await refreshChatRoomsFromBff(kit.db);
    const before = rows<{ id: string }>('SELECT id FROM chat_rooms ORDER BY id').map((r) => r.id);
    await kit.api.backend.control('fault', {
      match: { operationName: 'EndRoomList' },
      status: 200,
      body: JSON.stringify({ errors: [{ message: 'Cannot query field "listMyChatRooms" on type "Query".' }] }),
    });
    await kit.db.execute("INSERT INTO chat_rooms (id, name, room_type, status) VALUES ('local-only', '本地', 'SERVICES', 'new_case')");
    await expect(refreshChatRoomsFromBff(kit.db)).resolves.toBeUndefined();
    expect(rows<{ id: string }>('SELECT id FROM chat_rooms ORDER BY id').map((r) => r.id)).toEqual([...before, 'local-only'].sort());
  });
});
