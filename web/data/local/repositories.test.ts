// @vitest-environment node
// The local repositories over a real SQLite file, filled by the synchronisation from the development backend.
import { describe, expect, test, vi } from 'vitest';
import { notifySessionReset } from '@/auth/session-reset';
import { COLLEAGUE_SEAT, DEMO_SEAT } from '../backend-api/test-session';
import { BffTenantRepository } from '../bff/tenant-repository';
import { sqliteRows } from '../testing/file-db-client';
import { syncBffToSqlite } from '../sync/sync-engine';
import { withSignedInSyncKit, SECOND_TEAM_SEAT, type SyncKit } from '../sync/sync-test-kit';
import { createTaskBackend, crmBackend, todoBackend } from './backend-bindings';
import { SqliteCrmRepository } from './crm-repository';
import { SqliteTaskRepository } from './task-repository';
import { SqliteTodoRepository, SyncedTodoRepository } from './todo-repository';
import { isSessionChanged } from '../sync/session-pin';
import { NuboRuntimeRepository } from './nubo-runtime-repository';
import { SearchHistoryRepository } from './search-history-repository';
import { SqliteTenantRepository } from './tenant-repository';

vi.setConfig({ testTimeout: 60_000, hookTimeout: 60_000 });

let kit: SyncKit;
withSignedInSyncKit((opened) => (kit = opened));

const tasks = () => new SqliteTaskRepository({ db: kit.db, isRealMode: () => true, backend: createTaskBackend(new BffTenantRepository()) });
const memoScope = () => ({ accountId: kit.seat.accountId, tenantId: kit.seat.tenantId });
const waitForOperation = (operation: string) => vi.waitFor(async () => expect((await kit.api.operations(operation)).length).toBeGreaterThan(0), { timeout: 20_000 });

describe('tasks', () => {
  test('a renamed task keeps its name and its pin through the next synchronisation', async () => {
    await syncBffToSqlite(kit.db);
    const repo = tasks();
    await repo.updateTask('room-task-1', { taskName: '訂單 A1024 退貨（已改名）' });
    await repo.togglePin('room-task-1');
    expect((await kit.api.operations('UpdateBusiness')).map((e) => (e.variables as { request: unknown }).request)).toEqual([
      { id: 'BIZ-0042', name: '訂單 A1024 退貨（已改名）' },
    ]);
    await syncBffToSqlite(kit.db);
    expect(sqliteRows(kit.db.file, 'SELECT task_name, is_pinned FROM tasks')).toEqual([{ task_name: '訂單 A1024 退貨（已改名）', is_pinned: 1 }]);
    expect((await repo.listTasks()).map((t) => [t.taskName, t.isPinned])).toEqual([['訂單 A1024 退貨（已改名）', true]]);
  });

  test('a refused rename changes nothing locally', async () => {
    await syncBffToSqlite(kit.db);
    await kit.api.backend.control('fault', { match: { operationName: 'UpdateBusiness' }, envelope: { success: false, msg: '無權限', code: 'E' }, times: 1 });
    await expect(tasks().updateTask('room-task-1', { taskName: '不會寫入' })).rejects.toThrow('無權限');
    expect(sqliteRows(kit.db.file, 'SELECT task_name FROM tasks')).toEqual([{ task_name: '訂單 A1024 退貨' }]);
  });

  test('someone who is not a member does not see the task in lists or search, but can open it', async () => {
    await kit.signIn(COLLEAGUE_SEAT);
    await syncBffToSqlite(kit.db);
    const repo = tasks();
    expect(await repo.listTasks()).toEqual([]);
    expect(await repo.searchTasks('A1024')).toEqual([]);
    expect((await repo.getTask('room-task-1'))?.taskName).toBe('訂單 A1024 退貨');
    await kit.signIn(DEMO_SEAT);
    expect((await repo.searchTasks('A1024')).map((t) => t.id)).toEqual(['room-task-1']);
  });

  test('search text is matched literally', async () => {
    await syncBffToSqlite(kit.db);
    expect(await tasks().searchTasks('%')).toEqual([]);
    expect(await tasks().searchTasks('_')).toEqual([]);
  });
});

describe('memos', () => {
  test('memos of another tenant or account are never listed or changed', async () => {
    await syncBffToSqlite(kit.db);
    await kit.db.execute(
      "INSERT INTO todos (id, title, status, account_id, tenant_id, create_time, update_time) VALUES ('todo-other', '別人的', 'Progress', 'acc-demo-2', 'tenant-demo-1', 1, 1)",
    );
    const local = new SqliteTodoRepository(kit.db, memoScope);
    expect((await local.listTodos()).map((t) => t.id)).toEqual(['todo-1']);
    expect(await local.getTodoById('todo-other')).toBeNull();
    await expect(local.completeTodo('todo-other')).rejects.toThrow('未找到待办');
    await local.deleteTodo('todo-other');
    expect(sqliteRows(kit.db.file, "SELECT status, delete_time FROM todos WHERE id = 'todo-other'")).toEqual([{ status: 'Progress', delete_time: null }]);

    await kit.signIn(SECOND_TEAM_SEAT);
    expect(await local.listTodos()).toEqual([]);
    expect(await local.searchTodos('訂單')).toEqual([]);
  });

  test('a memo created through the backend is stored with the backend’s id in the current scope', async () => {
    await syncBffToSqlite(kit.db);
    const synced = new SyncedTodoRepository(new SqliteTodoRepository(kit.db, memoScope), todoBackend);
    const created = await synced.createTodo({ content: '打電話給客戶', relatedChatRoomId: 'room-svc-1' });
    const backendTodos = (await kit.api.backend.control(`workspace?tenantId=tenant-demo-1&kind=todos`)) as Record<string, unknown>;
    expect(Object.keys(backendTodos)).toContain(created.id);
    expect(sqliteRows(kit.db.file, `SELECT title, room_id, account_id, tenant_id FROM todos WHERE id = '${created.id}'`)).toEqual([
      { title: '打電話給客戶', room_id: 'room-svc-1', account_id: 'acc-demo-1', tenant_id: 'tenant-demo-1' },
    ]);
    const updated = await synced.updateTodo(created.id, { content: '打電話給客戶（下午）' });
    expect(updated.content).toBe('打電話給客戶（下午）');
    expect(updated.relatedChatRoomId).toBe('room-svc-1');
  });

  test('a memo made from a message keeps its message through the backend, the local table and a full synchronisation', async () => {
    await syncBffToSqlite(kit.db);
    const synced = new SyncedTodoRepository(new SqliteTodoRepository(kit.db, memoScope), todoBackend);
    const created = await synced.createTodo({ content: '看這則訊息', relatedChatRoomId: 'room-svc-1', relatedMessageId: 'room-svc-1-msg-2' });
    const backendTodos = (await kit.api.backend.control(`workspace?tenantId=tenant-demo-1&kind=todos`)) as Record<string, { messageId: string }>;
    expect(backendTodos[created.id]?.messageId).toBe('room-svc-1-msg-2');
    expect((await synced.getTodoById(created.id))?.relatedMessageId).toBe('room-svc-1-msg-2');
    await kit.db.executeBatch([{ sql: 'DELETE FROM todos', params: [] }, { sql: "DELETE FROM user_config WHERE key LIKE 'sync.cursor.todos.%'", params: [] }]);
    await syncBffToSqlite(kit.db);
    expect(sqliteRows(kit.db.file, `SELECT room_id, related_message_id FROM todos WHERE id = '${created.id}'`)).toEqual([
      { room_id: 'room-svc-1', related_message_id: 'room-svc-1-msg-2' },
    ]);
  });

  test('a completed memo reopens and a cleared reminder clears, on the backend too', async () => {
    await syncBffToSqlite(kit.db);
    const synced = new SyncedTodoRepository(new SqliteTodoRepository(kit.db, memoScope), todoBackend);
    await synced.completeTodo('todo-1');
    await synced.updateTodo('todo-1', { status: 'pending', reminderTime: null });
    const backendTodos = (await kit.api.backend.control(`workspace?tenantId=tenant-demo-1&kind=todos`)) as Record<string, { status: string; remindTime: unknown }>;
    expect(backendTodos['todo-1']).toMatchObject({ status: 'Progress', remindTime: null });
    expect(sqliteRows(kit.db.file, "SELECT status, remind_time FROM todos WHERE id = 'todo-1'")).toEqual([{ status: 'Progress', remind_time: null }]);
  });

  test.each([
    [500, 100],
    [0, 1],
    [undefined, 20],
  ])('search with limit %j returns at most %d memos', async (limit, most) => {
    const rows = Array.from({ length: 120 }, (_, i) => ({
      sql: "INSERT INTO todos (id, title, status, account_id, tenant_id, create_time, update_time) VALUES (?, ?, 'Progress', 'acc-demo-1', 'tenant-demo-1', ?, ?)",
      params: [`t-${i}`, `備忘 ${i}`, i, i],
    }));
    await kit.db.executeBatch(rows);
    const local = new SqliteTodoRepository(kit.db, memoScope);
    expect((await local.searchTodos('備忘', { limit })).length).toBe(most);
  });
});

describe('labels', () => {
  const crm = () => new SqliteCrmRepository({ db: kit.db, backend: crmBackend, isRealMode: () => true });
  const labelRows = (names: string[]) =>
    names.map((name, i) => ({
      sql: "INSERT INTO labels (id, name, tenant_id, service_number_id, status) VALUES (?, ?, 'tenant-demo-1', 'sn-demo-1', 'Enable')",
      params: [`local-label-${i}`, name],
    }));

  test('the 51st label of a scope is refused before any request', async () => {
    await kit.db.executeBatch(labelRows(Array.from({ length: 50 }, (_, i) => `標籤 ${i}`)));
    expect(await crm().createLabel({ name: '第五十一個' })).toBeNull();
    expect(await kit.api.operations('CreateLabel')).toEqual([]);
  });

  test('"VIP" is refused when "vip " exists, and a new name is created through the backend', async () => {
    await kit.db.executeBatch(labelRows(['vip ']));
    const repo = crm();
    expect(await repo.createLabel({ name: 'VIP' })).toBeNull();
    expect(await kit.api.operations('CreateLabel')).toEqual([]);
    const created = await repo.createLabel({ name: '回購客' });
    expect(created?.name).toBe('回購客');
    expect(sqliteRows(kit.db.file, `SELECT name, status, tenant_id, service_number_id FROM labels WHERE id = '${created?.id}'`)).toEqual([
      { name: '回購客', status: 'Enable', tenant_id: 'tenant-demo-1', service_number_id: 'sn-demo-1' },
    ]);
  });

  test('a label already on 100 customers is not added to another; the whole request answers false', async () => {
    await kit.db.executeBatch([
      ...labelRows(['熱門', '冷門']),
      ...Array.from({ length: 100 }, (_, i) => ({
        sql: "INSERT INTO contact_labels (label_id, contact_id, tenant_id, service_number_id, status) VALUES ('local-label-0', ?, 'tenant-demo-1', 'sn-demo-1', 'Enable')",
        params: [`c-${i}`],
      })),
    ]);
    expect(await crm().addLabelsToCustomer({ contactId: 'contact-1', labelIds: ['local-label-1', 'local-label-0'] })).toBe(false);
    expect(await kit.api.operations('AddObjectToLabel')).toEqual([]);
  });

  test('a contact’s description becomes its note and never its last message', async () => {
    await syncBffToSqlite(kit.db);
    await kit.db.execute("UPDATE clients SET last_message = '最後一句話' WHERE id = 'contact-1'");
    expect(await crm().updateTenantContact({ id: 'contact-1', alias: '小明', description: '喜歡早上聯絡' })).toBe(true);
    expect(sqliteRows(kit.db.file, "SELECT alias, last_message FROM clients WHERE id = 'contact-1'")).toEqual([{ alias: '小明', last_message: '最後一句話' }]);
    expect(sqliteRows(kit.db.file, "SELECT notes, remark_name FROM customers WHERE id = 'contact-1'")).toEqual([{ notes: '喜歡早上聯絡', remark_name: '小明' }]);
  });
});

describe('LINE-group contacts', () => {
  const crm = () => new SqliteCrmRepository({ db: kit.db, backend: crmBackend, isRealMode: () => true });
  const group = { serviceNumberId: 'sn-demo-1', lineGroupId: 'room-line-group-1' };
  const relations = () => sqliteRows<{ id: string }>(kit.db.file, 'SELECT contact_id AS id FROM line_group_contact_relations ORDER BY contact_id').map((r) => r.id);
  const staleRelation = () =>
    kit.db.execute(
      "INSERT INTO line_group_contact_relations (service_number_id, line_group_id, contact_id, status) VALUES ('sn-demo-1', 'room-line-group-1', 'contact-9', 'Enable')",
    );

  test('a group whose stored relations are gone starts from 0 despite its cursor, and the whole list replaces the old relations', async () => {
    await kit.db.execute("INSERT INTO user_config (key, value) VALUES ('line_group_contact_refresh::sn-demo-1::room-line-group-1', '999999999999999')");
    expect((await crm().refreshLineGroupContacts(group)).map((c) => c.contactId)).toEqual(['contact-1']);
    expect((await kit.api.operations('LineGroupContactList')).map((e) => (e.variables as { request: { refreshTime: number } }).request.refreshTime)).toEqual([0]);
    await staleRelation();
    await kit.db.execute("DELETE FROM user_config WHERE key LIKE 'line_group_contact_refresh::%'");
    await crm().refreshLineGroupContacts(group);
    expect(relations()).toEqual(['contact-1']);
  });

  test('a run from 0 that never reaches the end keeps the relations it did not see', async () => {
    await staleRelation();
    const endless = {
      success: true, msg: '',
      data: { items: [{ id: 'lgc-x', serviceNumberId: 'sn-demo-1', lineGroupId: 'room-line-group-1', contactId: 'contact-2', status: 'Enable' }], hasNextPage: true, refreshTime: 0 },
    };
    await kit.api.backend.control('answer', { operationName: 'LineGroupContactList', answer: endless });
    await crm().refreshLineGroupContacts(group);
    expect(relations()).toEqual(['contact-2', 'contact-9']);
  });
});


describe('a call that outlives its session', () => {
  test('a memo whose backend answer arrives after a team switch is stored nowhere', async () => {
    const synced = new SyncedTodoRepository(new SqliteTodoRepository(kit.db, memoScope), todoBackend);
    await kit.api.backend.control('hold', { operationName: 'CreateTodo' });
    const created = synced.createTodo({ content: '換團隊前建立' });
    await waitForOperation('CreateTodo');
    await kit.signIn(SECOND_TEAM_SEAT);
    await kit.api.backend.control('release', { operationName: 'CreateTodo' });
    await expect(created).rejects.toSatisfy(isSessionChanged);
    expect(sqliteRows(kit.db.file, "SELECT id FROM todos WHERE title = '換團隊前建立'")).toEqual([]);
  });

  test('a member privilege confirmed after a team switch changes no member of the new team', async () => {
    const now = Date.now();
    await kit.db.executeBatch(
      ['tenant-demo-1', 'tenant-demo-2'].map((tenant) => ({
        sql: "INSERT INTO tenant_members (member_id, tenant_id, room_id, service_number_id, privilege, type, create_time, update_time, deleted) VALUES ('emp-x', ?, 'sn-x', 'sn-x', 'Common', 'User', ?, ?, 0)",
        params: [tenant, now, now],
      })),
    );
    let answer!: (value: unknown) => void;
    const backend = { setMemberPrivilege: () => new Promise((resolve) => (answer = resolve)) } as unknown as ConstructorParameters<typeof SqliteTenantRepository>[1];
    const pending = new SqliteTenantRepository(kit.db, backend).setMemberPrivilege({ serviceNumberId: 'sn-x', memberId: 'emp-x', privilege: 'Manager' });
    await vi.waitFor(() => expect(answer).toBeTypeOf('function'), { timeout: 20_000 });
    await kit.signIn(SECOND_TEAM_SEAT);
    answer({ success: true, msg: null, data: true });
    await expect(pending).rejects.toSatisfy(isSessionChanged);
    expect(sqliteRows(kit.db.file, "SELECT tenant_id, privilege FROM tenant_members WHERE member_id = 'emp-x' ORDER BY tenant_id")).toEqual([
      { tenant_id: 'tenant-demo-1', privilege: 'Common' },
      { tenant_id: 'tenant-demo-2', privilege: 'Common' },
    ]);
  });
});

describe('tenant, search history and mini-apps', () => {
  const tenant = () => new SqliteTenantRepository(kit.db, new BffTenantRepository() as unknown as ConstructorParameters<typeof SqliteTenantRepository>[1]);

  test('service number members: the employees at once and a background fill, then the stored members', async () => {
    await syncBffToSqlite(kit.db);
    await kit.db.execute('DELETE FROM tenant_members');
    const repo = tenant();
    expect((await repo.listServiceNumberMembers('sn-demo-1')).map((m) => m.memberId).sort()).toEqual(['emp-demo-1', 'emp-demo-2']);
    await vi.waitFor(() => expect(sqliteRows(kit.db.file, "SELECT COUNT(*) AS n FROM tenant_members WHERE service_number_id = 'sn-demo-1'")).toEqual([{ n: 2 }]), { timeout: 20_000 });
    const asked = (await kit.api.operations('ServiceNumberMemberList')).length;
    expect((await repo.listServiceNumberMembers('sn-demo-1')).map((m) => m.name).sort()).toEqual(['王同事', '示範客服']);
    expect((await kit.api.operations('ServiceNumberMemberList')).length).toBe(asked);
  });

  test('a background fill whose backend list omits the current employee changes nothing', async () => {
    await syncBffToSqlite(kit.db);
    await kit.db.execute('DELETE FROM tenant_members');
    const others = { success: true, msg: '', data: { items: [{ id: 'x', memberId: 'emp-other', accountId: 'acc-other', status: 'Enable', type: 'User' }], hasNextPage: false, refreshTime: 1 } };
    await kit.api.backend.control('answer', { operationName: 'ServiceNumberMemberList', answer: others });
    const warn = vi.spyOn(console, 'warn');
    await tenant().listServiceNumberMembers('sn-demo-1');
    await vi.waitFor(() => expect(warn).toHaveBeenCalledWith('skip service member preheat because remote snapshot omits local employees'), { timeout: 20_000 });
    warn.mockRestore();
    expect(sqliteRows(kit.db.file, 'SELECT COUNT(*) AS n FROM tenant_members')).toEqual([{ n: 0 }]);
  });

  test('an assistant member of a room is shown with the name the assistant cache holds', async () => {
    await syncBffToSqlite(kit.db);
    await kit.db.execute(
      "INSERT INTO room_members (id, member_id, type, room_id, account_id, tenant_id, status, service_number_id) VALUES ('room-team-1:asst-1', 'asst-1', 'Assistant', 'room-team-1', 'asst-1', 'tenant-demo-1', 'Enable', 'sn-demo-1')",
    );
    await kit.db.execute(
      "INSERT INTO tenant_assistant_cache (tenant_id, service_number_id, assistant_id, name, update_time) VALUES ('tenant-demo-1', 'sn-demo-1', 'asst-1', '快取中的助手', 1)",
    );
    const members = await tenant().listMembers('room-team-1');
    expect(members.find((m) => m.memberId === 'asst-1')?.name).toBe('快取中的助手');
  });

  // A team switch stores the new session before the screens move to the new team: a read the old team's
  // screen began then must not ask the backend about the old team's room in the new team.
  test.each([
    ['the stored session is still the shown team', 'tenant-demo-1', 1],
    ['the stored session already moved to another team', 'tenant-demo-2', 0],
  ])('a room member read asks the backend when %s', async (_, storedTeam, asked) => {
    await kit.db.execute('UPDATE auth_sessions SET current_tenant_id = ?', [storedTeam]);
    const listMembers = vi.fn(async () => []);
    const backend = { listMembers } as unknown as ConstructorParameters<typeof SqliteTenantRepository>[1];
    await new SqliteTenantRepository(kit.db, backend).listMembers('room-unknown');
    expect(listMembers).toHaveBeenCalledTimes(asked);
  });

  test('searching the same words twice keeps one entry, at the later time', async () => {
    const history = new SearchHistoryRepository(kit.db);
    const first = await history.addHistory('abc');
    await history.addHistory('xyz');
    const again = await history.addHistory('abc');
    expect(again.id).not.toBe(first.id);
    expect((await history.getHistory()).map((e) => e.keyword)).toEqual(['abc', 'xyz']);
    expect((await history.getHistory(1)).map((e) => e.id)).toEqual([again.id]);
    await history.deleteHistory(again.id);
    expect((await history.getHistory()).map((e) => e.keyword)).toEqual(['xyz']);
    await history.clearHistory();
    expect(await history.getHistory()).toEqual([]);
  });

  test.each([
    ['a desktop app', { id: 'app-1', name: ' 訂單 ', supportDevice: 'Desktop', endPointUrl: 'https://apps.example/1' }, [{ id: 'app-1', name: '訂單', title: '訂單', url: 'https://apps.example/1', preventDefaultClose: false }]],
    ['a desktop app that keeps its close', { id: 'app-3', name: '表單', supportDevice: 'Desktop', preventDefaultClose: true }, [{ id: 'app-3', name: '表單', title: '表單', url: '', preventDefaultClose: true }]],
    ['an app for the web', { id: 'app-2', name: '網頁', supportDevice: 'Web' }, []],
    ['an entry without id', { name: '沒有 id', supportDevice: 'Desktop' }, []],
  ])('the mini-app catalogue holds %s only when it is a desktop app with an id', async (_name, data, expected) => {
    await kit.api.backend.control('answer', { operationName: 'NuboListOne', answer: { success: true, msg: '', data: [data] } });
    const items = await new NuboRuntimeRepository().listRuntimeItems();
    expect(items.map((i) => ({ id: i.id, name: i.name, title: i.title, url: i.url, preventDefaultClose: i.preventDefaultClose }))).toEqual(expected);
    expect((await kit.api.operations('NuboListOne')).map((e) => e.variables)).toEqual([{ supportDevice: 'Desktop' }]);
  });
});

describe('session reset', () => {
  test('the customer repository and the team profile forget what they remembered of the last session', async () => {
    const repo = new SqliteCrmRepository({ db: kit.db, backend: crmBackend, isRealMode: () => true });
    const team = new BffTenantRepository();
    expect([await repo.getCurrentUserId(), await repo.getServiceNumberId(), (await team.getCurrentEmployeeProfile())?.id]).toEqual(['acc-demo-1', 'sn-demo-1', 'emp-demo-1']);
    // The next session's account, on a screen without a service number yet: until the reset the old values stay.
    await kit.signIn(COLLEAGUE_SEAT);
    await kit.api.signIn(COLLEAGUE_SEAT, '');
    expect([await repo.getCurrentUserId(), await repo.getServiceNumberId()]).toEqual(['acc-demo-1', 'sn-demo-1']);
    notifySessionReset();
    expect([await repo.getCurrentUserId(), await repo.getServiceNumberId(), (await team.getCurrentEmployeeProfile())?.id]).toEqual(['acc-demo-2', '', 'emp-demo-2']);
    expect(await kit.api.operations('EmployeeProfile')).toHaveLength(1);
  });
});
