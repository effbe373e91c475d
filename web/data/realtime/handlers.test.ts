// @vitest-environment node
// The socket domain handlers over a real account database, fed through the page's local socket session the
// way replay feeds them, with the development backend behind the lookups they make.
import { describe, expect, it, test, vi } from 'vitest';
import type { AuthSession, TenantRelation } from '@/auth/records';
import type { SocketEnvelope } from '@/transport/socket/envelope';
import { LocalSocketSession } from '@/transport/socket/socket-session';
import { BffTenantRepository } from '../bff/tenant-repository';
import { BffTodoRepository } from '../bff/task-todo-repositories';
import { crmBackend } from '../local/backend-bindings';
import { SqliteCrmRepository } from '../local/crm-repository';
import { SqliteTodoRepository } from '../local/todo-repository';
import { sqliteRows } from '../testing/file-db-client';
import { withSignedInSyncKit, type SyncKit } from '../sync/sync-test-kit';
import { createCrmHandler, CRM_REPOSITORY_MISSING } from './crm-handler';
import { createTenantHandler, type TenantHandlerDeps } from './tenant-handler';
import { removeTenantFromSession } from './tenant-session';
import { createTodoHandler } from './todo-handler';

vi.setConfig({ testTimeout: 60_000, hookTimeout: 60_000 });

let kit: SyncKit;
withSignedInSyncKit((opened) => (kit = opened));

const notice = (code: string, event: string, content: unknown, tenantId = 'tenant-demo-1'): SocketEnvelope => ({ name: 'Kova.Notice', code, event, tenantId, content });

function crmSetup() {
  const session = new LocalSocketSession();
  const notify = vi.fn();
  const repository = new SqliteCrmRepository({ db: kit.db, backend: crmBackend, isRealMode: () => true });
  createCrmHandler({ db: kit.db, session, repository, notify, currentTenantId: () => 'tenant-demo-1' }).start();
  return { session, notify };
}

describe('CRM handler', () => {
  it('needs the customer repository', () => {
    expect(() => createCrmHandler({ db: kit.db, session: new LocalSocketSession(), repository: null })).toThrow(CRM_REPOSITORY_MISSING);
  });

  it('a favourite added without an owner is the current user\'s; without any user nothing is written', async () => {
    const { session, notify } = crmSetup();
    await session.replayEnvelope(notice('Favorite', 'Add', { objectId: 'contact-1', serviceNumberId: 'sn-demo-1', createTime: 1234 }));
    expect(sqliteRows(kit.db.file, 'SELECT user_id, service_number_id, client_id, created_at FROM client_favorites')).toEqual([
      { user_id: 'acc-demo-1', service_number_id: 'sn-demo-1', client_id: 'contact-1', created_at: 1234 },
    ]);
    await session.replayEnvelope(notice('Favorite', 'Remove', { objectId: 'contact-1', ownerId: 'acc-demo-1' }));
    expect(sqliteRows(kit.db.file, 'SELECT * FROM client_favorites')).toEqual([]);
    expect(notify).toHaveBeenCalledTimes(2);

    await kit.db.execute("DELETE FROM user_config WHERE key = 'current_user_id'");
    const fresh = crmSetup();
    await fresh.session.replayEnvelope(notice('Favorite', 'Add', { objectId: 'contact-2' }));
    expect(sqliteRows(kit.db.file, 'SELECT * FROM client_favorites')).toEqual([]);
    expect(fresh.notify).not.toHaveBeenCalled();
  });

  it('a binding marked deleted removes the VIP even when the event is not an unbind; another team\'s notice changes nothing', async () => {
    const { session } = crmSetup();
    await kit.db.execute("INSERT INTO clients (id, name, service_number_id, is_vip, manually_marked, joined_at, last_interaction) VALUES ('contact-2', 'Alice', 'sn-demo-1', 0, 0, 1, 1)");
    const binding = { id: 'vip-1', objectId: 'contact-2', labelId: 'label-vip-sn-demo-1', status: 'Enable', createTime: 10 };
    await session.replayEnvelope(notice('LabelObject', 'VIPBind', { labelObject: binding }));
    expect(sqliteRows(kit.db.file, 'SELECT vip_id, client_id, service_number_id, label_id, status, create_time FROM vip_contacts')).toEqual([
      { vip_id: 'vip-1', client_id: 'contact-2', service_number_id: 'sn-demo-1', label_id: 'label-vip-sn-demo-1', status: 'Enable', create_time: 10 },
    ]);
    await session.replayEnvelope(notice('LabelObject', 'VIPUnBind', { labelObject: binding }, 'tenant-demo-2'));
    expect(sqliteRows(kit.db.file, 'SELECT is_vip, manually_marked FROM clients')).toEqual([{ is_vip: 1, manually_marked: 1 }]);
    await session.replayEnvelope(notice('LabelObject', 'Update', { labelObject: { ...binding, status: 'Delete' } }));
    expect(sqliteRows(kit.db.file, 'SELECT * FROM vip_contacts')).toEqual([]);
    expect(sqliteRows(kit.db.file, 'SELECT is_vip, manually_marked FROM clients')).toEqual([{ is_vip: 0, manually_marked: 0 }]);
  });
});

describe('memo handler', () => {
  const setup = (backend = new BffTodoRepository()) => {
    const session = new LocalSocketSession();
    const local = new SqliteTodoRepository(kit.db, () => ({ accountId: 'acc-demo-1', tenantId: 'tenant-demo-1' }));
    createTodoHandler({ session, local, backend, notify: () => undefined, currentTenantId: () => 'tenant-demo-1' }).start();
    return { session, local };
  };

  it('stores the backend\'s copy of an added memo', async () => {
    const { session } = setup();
    await session.replayEnvelope(notice('ToDo', 'Add', { data: { id: 'todo-1', title: 'stale title' } }));
    expect(sqliteRows(kit.db.file, 'SELECT id, title, status, room_id FROM todos')).toEqual([
      { id: 'todo-1', title: '回覆王小明的訂單問題', status: 'Progress', room_id: 'room-svc-1' },
    ]);
  });

  it('a completion whose lookup fails is stored completed with the notice\'s title, keeping what the local copy knew', async () => {
    const { session, local } = setup({ getTodoById: async () => Promise.reject(new Error('offline')) } as unknown as BffTodoRepository);
    await local.upsertTodo({ id: 't-9', content: 'old', createdAt: new Date(5), updatedAt: new Date(6), status: 'pending', relatedChatRoomId: 'room-svc-2' });
    await session.replayEnvelope(notice('ToDo', 'Complete', { todo: { id: 't-9', title: '  寄出發票  ', updateTime: 99 } }));
    expect(sqliteRows(kit.db.file, 'SELECT id, title, status, create_time, update_time, room_id FROM todos')).toEqual([
      { id: 't-9', title: '寄出發票', status: 'Done', create_time: 5, update_time: 99, room_id: 'room-svc-2' },
    ]);
    await session.replayEnvelope(notice('ToDo', 'Update', { todo: { id: 't-9', title: '寄出發票（改）' } }));
    expect(sqliteRows(kit.db.file, 'SELECT title, status FROM todos')).toEqual([{ title: '寄出發票（改）', status: 'Done' }]);
    await session.replayEnvelope(notice('ToDo', 'Delete', { id: 't-9' }));
    expect(await local.getTodoById('t-9')).toBeNull();
  });
});

const relation = (id: string): TenantRelation => ({ id, name: `團隊 ${id}` });

function storedSession(tenants: string[], current: string): AuthSession {
  return {
    user: { id: 'acc-demo-1', name: '示範客服', phone: '', tenantId: current, tenantName: `團隊 ${current}` },
    token: 'tok',
    isNewUser: false,
    auth: { token: 'tok', isAuthenticated: true, isNewUser: false, account: { id: 'acc-demo-1', name: '示範客服' } },
    tenant: {
      accountId: 'acc-demo-1',
      tenants: tenants.map(relation),
      currentTenantId: current,
      currentTenantInfo: { id: current, name: `團隊 ${current}`, bossServiceNumber: null, employeeInfo: null },
      currentEmployee: null,
    },
  };
}

test.each([
  ['another team: current stays', ['a', 'b', 'c'], 'a', 'b', { changed: true, current: 'a', tenants: ['a', 'c'], info: 'a' }],
  ['the current team: the first remaining becomes current', ['a', 'b'], 'a', 'a', { changed: true, current: 'b', tenants: ['b'], info: null }],
  ['a team not listed: unchanged', ['a'], 'a', 'z', { changed: false, current: 'a', tenants: ['a'], info: 'a' }],
  ['the last team: none', ['a'], 'a', 'a', { changed: true, current: null, tenants: null, info: null }],
])('removing a team from the session: %s', (_name, tenants, current, removed, expected) => {
  const edit = removeTenantFromSession(storedSession(tenants, current), removed);
  expect({
    changed: edit.changed,
    current: edit.session?.tenant?.currentTenantId ?? null,
    tenants: edit.session?.tenant?.tenants.map((t) => t.id) ?? null,
    info: edit.session?.tenant?.currentTenantInfo?.id ?? null,
  }).toEqual(expected);
  if (edit.session) expect(edit.session.user.tenantId).toBe(expected.current);
});

describe('tenant handler', () => {
  function setup(stored: AuthSession | null, view: Partial<ReturnType<TenantHandlerDeps['authView']>> = {}) {
    const session = new LocalSocketSession();
    const calls: string[] = [];
    const deps: TenantHandlerDeps = {
      db: kit.db,
      session,
      auth: {
        getStoredSession: async () => stored,
        listTenantRelations: async () => [],
        switchTenant: async (tenantId) => {
          calls.push(`switch ${tenantId}`);
          return storedSession([tenantId], tenantId);
        },
        logout: async () => void calls.push('logout'),
      },
      authView: () => ({ currentTenantId: 'tenant-demo-1', accountId: 'acc-demo-1', bossServiceNumber: { id: 'sn-demo-1', memberRoomId: 'room-team-1' }, ...view }),
      refreshTenant: async () => calls.push('refresh'),
      members: new BffTenantRepository(),
      completeLogin: async (s) => void calls.push(`commit ${s.tenant?.currentTenantId}`),
      endSession: () => calls.push('end session'),
      notify: () => calls.push('notify'),
    };
    createTenantHandler(deps).start();
    return { session, calls };
  }

  test.each([
    ['with another team left, it switches to that team', ['tenant-demo-1', 'tenant-demo-2'], ['switch tenant-demo-2', 'commit tenant-demo-2', 'notify']],
    ['with no team left, it signs out', ['tenant-demo-1'], ['logout', 'end session', 'notify']],
  ])('the signed-in account deleted from the current team: %s', async (_name, tenants, calls) => {
    await kit.db.execute("INSERT INTO tenant_employees (id, tenant_id, account_id, name, status, is_deleted) VALUES ('emp-demo-1', 'tenant-demo-1', 'acc-demo-1', 'me', 'Enable', 0)");
    const { session, calls: seen } = setup(storedSession(tenants, 'tenant-demo-1'));
    await session.replayEnvelope(notice('Employee', 'Delete', { tenantId: 'tenant-demo-1', accountId: 'acc-demo-1', affectedIds: { employeeId: 'emp-demo-1' } }));
    expect(seen).toEqual(calls);
    expect(sqliteRows(kit.db.file, 'SELECT is_deleted, status FROM tenant_employees')).toEqual([{ is_deleted: 1, status: 'Delete' }]);
  });

  it('the account deleted from another team only drops that team from the session', async () => {
    const { session, calls } = setup(storedSession(['tenant-demo-1', 'tenant-demo-2'], 'tenant-demo-1'));
    await session.replayEnvelope(notice('Employee', 'Delete', { tenantId: 'tenant-demo-2', accountId: 'acc-demo-1', employeeId: 'emp-demo-3' }, 'tenant-demo-2'));
    expect(calls).toEqual(['commit tenant-demo-1', 'notify']);
  });

  it('service number members are read again for the current team only', async () => {
    const { session, calls } = setup(null);
    await session.replayEnvelope(notice('ServiceMember', 'Add', { tenantId: 'tenant-demo-2', serviceNumberId: 'sn-demo-2' }, 'tenant-demo-2'));
    expect(sqliteRows(kit.db.file, 'SELECT * FROM tenant_members')).toEqual([]);
    await session.replayEnvelope(notice('ServiceMember', 'Add', { tenantId: 'tenant-demo-1', serviceNumberId: 'sn-demo-1' }));
    expect(sqliteRows(kit.db.file, 'SELECT member_id, room_id FROM tenant_members ORDER BY member_id')).toEqual([
      { member_id: 'emp-demo-1', room_id: 'room-team-1' },
      { member_id: 'emp-demo-2', room_id: 'room-team-1' },
    ]);
    expect(sqliteRows<{ id: string }>(kit.db.file, "SELECT id FROM room_members WHERE room_id = 'room-team-1'").length).toBeGreaterThan(0);
    expect(calls).toEqual(['notify']);
  });
});
