// @vitest-environment node
// The backend repositories against the development backend (and, where a rule is easier to show with a
// replaced backend function, with that one function replaced).
import { describe, expect, test, vi } from 'vitest';
import { addFavoriteContact, bindVipContact } from '../backend-api/crm';
import { SECOND_TEAM_SEAT, withSignedInSyncKit, type SyncKit } from '../sync/sync-test-kit';
import type { CrmClient, TaskItem, TenantEmployee } from '../records';
import { BffCrmRepository, mergeClients } from './crm-repository';
import { BffTaskRepository, BffTodoRepository } from './task-todo-repositories';
import { BffTenantRepository } from './tenant-repository';

vi.setConfig({ testTimeout: 60_000, hookTimeout: 60_000 });

let kit: SyncKit;
withSignedInSyncKit((opened) => (kit = opened));

const variablesOf = async (operation: string) => (await kit.api.operations(operation)).map((e) => e.variables);

describe('customers', () => {
  const client = (patch: Partial<CrmClient>): CrmClient => ({
    id: 'c1', name: 'Alice', favorites: [], isVIP: false, manuallyMarked: false, joinedAt: new Date(2000), lastInteraction: new Date(2000),
    isFollowingOnly: false, totalMessages: 0, activeDays: 0, conversationCount: 0, referralCount: 0, totalPurchase: 0, orderCount: 0,
    avgOrderValue: 0, unreadCount: 0, ...patch,
  });

  test('two entries of one client merge: favourites united, times widened, flags or-ed, the larger unread count', () => {
    const fav = (userId: string) => ({ userId, serviceNumberId: 'sn', clientId: 'c1', createdAt: new Date(1) });
    const merged = mergeClients(
      client({ favorites: [fav('u1')], joinedAt: new Date(3000), lastInteraction: new Date(3000), unreadCount: 3, alias: 'first' }),
      client({ favorites: [fav('u1'), fav('u2')], isVIP: true, manuallyMarked: true, joinedAt: new Date(1000), lastInteraction: new Date(9000), unreadCount: 5, alias: 'second', lastIncomingAt: new Date(8000) }),
    );
    expect(merged).toMatchObject({
      isVIP: true, manuallyMarked: true, isFollowingOnly: false, joinedAt: new Date(1000), lastInteraction: new Date(9000), lastIncomingAt: new Date(8000),
      unreadCount: 5, alias: 'first',
    });
    expect(merged.favorites.map((f) => f.userId)).toEqual(['u1', 'u2']);
  });

  test('a client that is both a favourite and VIP is listed once, marked VIP, with its favourite', async () => {
    await addFavoriteContact('contact-2');
    await bindVipContact('contact-2');
    const clients = await new BffCrmRepository().listClients();
    expect(clients.map((c) => c.id).sort()).toEqual(['contact-1', 'contact-2', 'contact-3', 'contact-4']);
    const alice = clients.find((c) => c.id === 'contact-2');
    expect(alice).toMatchObject({ isVIP: true, manuallyMarked: true, name: 'Alice Chen' });
    expect(alice?.favorites.map((f) => [f.userId, f.clientId])).toEqual([['acc-demo-1', 'contact-2']]);
    // Latest interaction first.
    const times = clients.map((c) => c.lastInteraction.getTime());
    expect(times).toEqual([...times].sort((a, b) => b - a));
    // One contact detail request per distinct client across the four lists.
    const detailIds = (await variablesOf('TenantContactDetail')).map((v) => (v as { request: { id: string } }).request.id);
    expect(detailIds.filter((id) => id === 'contact-2')).toHaveLength(1);
  });

  test('search matches the lower-cased name; an empty query asks nothing', async () => {
    const repo = new BffCrmRepository();
    expect((await repo.searchClients('  alice ')).map((c) => c.id)).toEqual(['contact-2']);
    const asked = (await kit.api.operations()).length;
    expect(await repo.searchClients('   ')).toEqual([]);
    expect((await kit.api.operations()).length).toBe(asked);
  });
});

describe('team', () => {
  test('an assistant member without a name takes it from the assistants of its service number, else from its identities', async () => {
    const fromAssistants = await new BffTenantRepository().listMembers('room-team-1');
    expect(fromAssistants.map((m) => [m.memberId, m.name])).toEqual([
      ['emp-demo-1', '示範客服'],
      ['emp-demo-2', '王同事'],
      ['asst-1', '客服機器人'],
    ]);
    const identity = { id: 'asst-1', name: '官方身份', avatarId: 'av-id', serviceNumberId: 'sn-demo-1', tenantId: 'tenant-demo-1', type: 'Official', isDefault: true };
    const fromIdentities = await new BffTenantRepository({ listAssistants: async () => [], listIdentities: async () => [identity] }).listMembers('room-team-1');
    expect(fromIdentities.find((m) => m.memberId === 'asst-1')).toMatchObject({ name: '官方身份', avatarId: 'av-id' });
  });

  test('the profile is shared by concurrent callers and kept per account and tenant', async () => {
    const repo = new BffTenantRepository();
    const [a, b] = await Promise.all([repo.getCurrentEmployeeProfile(), repo.getCurrentEmployeeProfile()]);
    expect(a?.id).toBe('emp-demo-1');
    expect(b).toBe(a);
    expect(await kit.api.operations('EmployeeProfile')).toHaveLength(1);
    await kit.signIn(SECOND_TEAM_SEAT);
    expect((await repo.getCurrentEmployeeProfile())?.id).toBe('emp-demo-3');
  });

  test('the business account comes from the first relation and the profile', async () => {
    expect(await new BffTenantRepository().getBusinessAccount()).toMatchObject({
      id: 'tenant-demo-1', name: '示範團隊', icon: '示範', color: '', description: '當前成員：示範客服',
      stats: { totalServed: 0, satisfaction: 0 },
    });
    await expect(new BffTenantRepository({ listTenantRelations: async () => [] }).getBusinessAccount()).rejects.toThrow('未找到租戶資料');
  });

  const employee = (id: string, name = id): TenantEmployee => ({ id, name }) as TenantEmployee;
  test.each([
    // A later page's entry replaces the earlier one of the same employee.
    ['stops when a page says there is no more', [[['e1'], 10, true], [['e2', 'e1'], 20, false], [['never'], 30, false]], ['e1@20', 'e2@20'], 20, true, 2],
    ['stops on an empty page', [[['e1'], 10, true], [[], 10, true]], ['e1@10'], 10, true, 2],
    ['stops, incomplete, when a page returns the time it was asked for', [[['e1'], 10, true], [['e2'], 10, true]], ['e1@10', 'e2@10'], 10, false, 2],
  ] as const)('employee paging %s', async (_name, pages, names, refreshTime, complete, requests) => {
    const asked: number[] = [];
    const repo = new BffTenantRepository({
      listTenantEmployeesPage: async ({ refreshTime: from }) => {
        const [items, time, more] = pages[asked.length];
        asked.push(from ?? 0);
        return { items: items.map((id) => employee(id, `${id}@${time}`)), refreshTime: time, hasNextPage: more };
      },
    });
    const result = await repo.listEmployeesWithRefresh({ refreshTime: 0 });
    expect(result.items.map((e) => e.name)).toEqual(names);
    expect(result).toMatchObject({ refreshTime, complete });
    expect(asked).toEqual([0, 10].slice(0, requests));
  });

  test('employees from the development backend, every page', async () => {
    const result = await new BffTenantRepository().listEmployeesWithRefresh({ refreshTime: 0, pageSize: 1 });
    expect(result.items.map((e) => e.id).sort()).toEqual(['emp-demo-1', 'emp-demo-2']);
    expect(result.complete).toBe(true);
    expect(result.refreshTime).toBeGreaterThan(0);
  });
});

describe('tasks and memos', () => {
  const task: TaskItem = {
    id: 'task-1', taskRoomId: 'room-task-9', businessId: 'B1', taskNumber: 1, taskName: 'T', description: '', status: 'in_progress',
    createdAt: new Date(1), lastUpdateTime: new Date(1), unreadCount: 2, isPinned: false, isUrgent: false, messages: [], ownerId: 'm-old',
    ownerName: 'Old', members: [
      { id: 'm-old', name: 'Old', role: 'owner' },
      { id: 'm-prev', name: 'Prev', role: 'member' },
      { id: 'm-new', name: 'New', avatar: 'av-new', role: 'member', status: 'Enable' },
    ],
  } as TaskItem;
  const repo = () => new BffTaskRepository({ listTasks: async () => [task] });

  test.each([
    ['the given room unread count', 7, 7],
    ['one more than the listed count without one', null, 3],
  ])('a socket message on the task room sets its preview and %s', async (_name, roomUnreadCount, unread) => {
    const updated = await repo().applySocketMessageSnapshot({ roomId: 'room-task-9', preview: 'hi', rawContent: '{"text":"hi"}', sendTime: 5000, roomUnreadCount });
    expect(updated).toMatchObject({ lastMessage: 'hi', lastMessageRaw: '{"text":"hi"}', lastUpdateTime: new Date(5000), unreadCount: unread });
    expect(await repo().applySocketMessageSnapshot({ roomId: 'elsewhere', preview: '', rawContent: '', sendTime: 1 })).toBeNull();
  });

  test('an owner transfer re-roles the members and names the new owner', async () => {
    const updated = await repo().applyOwnerTransferNotice({ roomId: 'task-1', memberId: 'm-new', previousOwnerId: 'm-prev' });
    expect(updated).toMatchObject({ ownerId: 'm-new', ownerName: 'New', ownerAvatar: 'av-new' });
    expect(updated?.members?.map((m) => [m.id, m.role, m.status])).toEqual([
      ['m-old', 'member', undefined],
      ['m-prev', 'member', undefined],
      ['m-new', 'owner', undefined],
    ]);
  });

  test.each([
    ['task', () => new BffTaskRepository({ createTask: undefined }).createTask({ taskName: 'x' }), 'BFF createTask 尚未实现'],
    ['memo', () => new BffTodoRepository({ createTodo: undefined }).createTodo({ content: 'x' }), 'BFF createTodo 尚未實作'],
  ])('a %s function the client lacks fails with its name', async (_name, call, message) => {
    expect(call).toThrow(message);
  });

  test('deleting a memo sends its related room, read first', async () => {
    await new BffTodoRepository().deleteTodo('todo-1');
    expect(await variablesOf('DeleteTodo')).toEqual([{ id: 'todo-1', roomId: 'room-svc-1' }]);
  });

  test('reading a task marks its task room read', async () => {
    await new BffTaskRepository().markTaskAsRead('room-task-1');
    expect((await variablesOf('ReadMessage')).map((v) => (v as { request: { roomId: string } }).request.roomId)).toEqual(['room-task-1']);
  });
});
