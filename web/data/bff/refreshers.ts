// Whole-domain refreshes from the backend (the socket recovery and the screens' "refresh" use them). Each holds
// its domain's lock, so it never runs beside the synchronisation step of the same tables, and is pinned to
// the session it started in.
import { listBasicChatRooms, listMyChatRoomsWithRefresh, listRobotChatRooms, syncWeightedChatRooms } from '../backend-api/chatRooms';
import type { DbClient, DbStatement } from '@/transport/db-client';
import type { ChatRoom } from '../records';
import { chatRoomStatements } from '../sync/chat-room-statements';
import { writeCrmSnapshot } from '../sync/crm-sync';
import { withDomainLock } from '../sync/domain-locks';
import { stopQuietlyOnSessionChange } from '../sync/session-pin';
import { employeeStatement, storedOwnerDirectory } from '../sync/steps/employees';
import { syncTasks } from '../sync/steps/tasks';
import { tenantOverviewStatements } from '../sync/steps/tenant';
import { syncTodos } from '../sync/steps/todos';
import { startSyncRun, type SyncSources } from '../sync/sync-run';

export interface ChatRoomSources {
  listRobotChatRooms(): Promise<ChatRoom[]>;
  listWeightedChatRooms(): Promise<{ rooms: ChatRoom[]; complete: boolean }>;
  listMyChatRoomsFirstPage(): Promise<{ rooms: ChatRoom[]; complete: boolean }>;
  listBasicChatRooms(): Promise<ChatRoom[]>;
}

export const defaultChatRoomSources: ChatRoomSources = {
  listRobotChatRooms: () => listRobotChatRooms(),
  listWeightedChatRooms: async () => {
    const page = await syncWeightedChatRooms({ scope: 'all' });
    return { rooms: page.rooms, complete: page.hasNextPage !== true };
  },
  listMyChatRoomsFirstPage: async () => {
    const page = await listMyChatRoomsWithRefresh();
    return { rooms: page.rooms, complete: !page.hasNextPage };
  },
  listBasicChatRooms: () => listBasicChatRooms(),
};

const LEGACY_QUERY = /Cannot query field ["']listMyChatRooms["']/;

type LocalSession = {
  id: string;
  status: string;
  session_status: string | null;
  session_id: string | null;
  agent_id: string | null;
  agent_name: string | null;
  service_started_at: number | null;
  sponsor_id: string | null;
  is_transfer: number | null;
  transfer_reason: string | null;
};

/** The session state of every stored room, by room id. */
export async function storedSessions(db: DbClient, ids?: string[]): Promise<Map<string, LocalSession>> {
  const columns = 'SELECT id, status, session_status, session_id, agent_id, agent_name, service_started_at, sponsor_id, is_transfer, transfer_reason FROM chat_rooms';
  const rows = ids ? await db.query<LocalSession>(`${columns} WHERE id IN (SELECT value FROM json_each(?))`, [JSON.stringify(ids)]) : await db.query<LocalSession>(columns);
  return new Map(rows.map((r) => [r.id, r]));
}

/** The stored session state merged into a fetched room: a local agent session is not lost to a stale list. */
export function mergeLocalSession(room: ChatRoom, local: LocalSession | undefined): ChatRoom {
  if (!local) return room;
  const merged: ChatRoom = { ...room };
  const localActive = local.session_status === 'AgentActive';
  const fetchedActive = room.sessionStatus === 'AgentActive';
  if (localActive && !fetchedActive) {
    merged.status = local.status as ChatRoom['status'];
    merged.sessionStatus = 'AgentActive';
    merged.sessionId = local.session_id ?? room.sessionId;
    merged.agentId = local.agent_id ?? room.agentId;
    merged.serviceStartedAt = local.service_started_at ?? room.serviceStartedAt;
    merged.sponsorId = local.sponsor_id ?? room.sponsorId;
    merged.isTransfer = local.is_transfer === 1;
    merged.agentName = room.agentName ?? local.agent_name ?? undefined;
    merged.transferReason = room.transferReason ?? local.transfer_reason ?? undefined;
  } else if (localActive && fetchedActive) {
    merged.agentId = room.agentId ?? local.agent_id ?? undefined;
    merged.agentName = room.agentName ?? local.agent_name ?? undefined;
    merged.serviceStartedAt = room.serviceStartedAt ?? local.service_started_at;
  }
  if (room.isTransfer || local.is_transfer === 1) {
    merged.isTransfer = room.isTransfer ?? false;
    merged.transferReason = room.transferReason;
    merged.sponsorId = room.sponsorId;
  }
  return merged;
}

export async function refreshChatRoomsFromBff(db: DbClient, sources: ChatRoomSources = defaultChatRoomSources): Promise<void> {
  const run = startSyncRun(db);
  await withDomainLock('chatRooms', () =>
    stopQuietlyOnSessionChange('[Sync]', async () => {
      const names = new Map(
        (await run.db.query<{ account_id: string; name: string }>('SELECT account_id, name FROM tenant_employees WHERE is_deleted = 0')).map((r) => [r.account_id, r.name]),
      );
      const locals = await storedSessions(run.db);
      let lists: [ChatRoom[], { rooms: ChatRoom[]; complete: boolean }, { rooms: ChatRoom[]; complete: boolean }, ChatRoom[]];
      try {
        lists = await Promise.all([
          sources.listRobotChatRooms().catch((error: unknown) => {
            console.warn('[Sync] Robot chat rooms refresh skipped', error);
            return [];
          }),
          sources.listWeightedChatRooms(),
          sources.listMyChatRoomsFirstPage(),
          sources.listBasicChatRooms(),
        ]);
      } catch (error) {
        if (error instanceof Error && LEGACY_QUERY.test(error.message)) {
          console.warn('[Sync] Chat rooms refresh skipped: legacy listMyChatRooms query is no longer supported by BFF');
          return;
        }
        throw error;
      }
      const [robot, weighted, mine, basic] = lists;
      console.info('[chat][refresh][bff-snapshot]', {
        robot: robot.map((r) => r.id),
        weighted: weighted.rooms.map((r) => r.id),
        mine: mine.rooms.map((r) => r.id),
        basic: basic.map((r) => r.id),
      });
      const byId = new Map<string, ChatRoom>();
      for (const list of [robot, weighted.rooms, mine.rooms, basic]) for (const room of list) byId.set(room.id, room);
      const rooms = [...byId.values()].map((room) => {
        const named = !room.agentName && room.agentId && names.get(room.agentId) ? { ...room, agentName: names.get(room.agentId) } : room;
        return mergeLocalSession(named, locals.get(room.id));
      });
      run.db.assertCurrent();
      const statements: DbStatement[] = [];
      // Rooms the lists no longer hold go only when the lists came back whole, and only this tenant's.
      if (weighted.complete && mine.complete) {
        // Rooms that come back are upserted, not deleted and re-inserted, so their local flags stay.
        statements.push({
          sql:
            "DELETE FROM chat_rooms WHERE (room_type IS NULL OR LOWER(REPLACE(room_type, '_', '')) NOT IN ('group', 'linegroup', 'discuss')) " +
            'AND id NOT IN (SELECT value FROM json_each(?))' +
            (run.tenantId ? ' AND (tenant_id IS NULL OR tenant_id = ?)' : ''),
          params: run.tenantId ? [JSON.stringify(rooms.map((r) => r.id)), run.tenantId] : [JSON.stringify(rooms.map((r) => r.id))],
        });
        statements.push({ sql: 'DELETE FROM rooms' + (run.tenantId ? ' WHERE tenant_id IS NULL OR tenant_id = ?' : ''), params: run.tenantId ? [run.tenantId] : [] });
      }
      statements.push(...chatRoomStatements(rooms));
      await run.db.executeBatch(statements);
      console.info(`[Sync] Chat rooms refreshed: ${rooms.length} rooms`);
    }),
  );
}

export async function refreshTasksFromBff(db: DbClient, options: { forceFullSync?: boolean } = {}, sources?: SyncSources): Promise<void> {
  const run = startSyncRun(db, sources);
  await withDomainLock('tasks', () =>
    stopQuietlyOnSessionChange('[Sync]', async () => {
      const count = await syncTasks(run, await storedOwnerDirectory(run), { forceFullSync: options.forceFullSync });
      console.info(`[Sync] Tasks refreshed: ${count} tasks`);
    }),
  );
}

export async function refreshTodosFromBff(db: DbClient, options: { forceFullSync?: boolean } = {}, sources?: SyncSources): Promise<void> {
  const run = startSyncRun(db, sources);
  await withDomainLock('todos', () =>
    stopQuietlyOnSessionChange('[Todo]', async () => {
      const result = await syncTodos(run, options);
      console.info('[Todo]', 'response refresh todos from bff', result);
    }),
  );
}

export async function refreshCrmFromBff(db: DbClient, sources?: SyncSources): Promise<void> {
  const run = startSyncRun(db, sources);
  await withDomainLock('crm', () =>
    stopQuietlyOnSessionChange('[CRM]', async () => {
      console.groupCollapsed?.('[CRM][Sync] refreshCrmFromBff');
      try {
        const written = await writeCrmSnapshot(run, { addListedClients: true, forceFavorites: true });
        console.info(`[Sync] CRM refreshed: ${written?.clients ?? 0} clients, ${written?.customers ?? 0} customers`);
      } catch (error) {
        console.error('[Sync] CRM refresh failed:', error);
        throw error;
      } finally {
        console.groupEnd?.();
      }
    }),
  );
}

export async function refreshTenantFromBff(db: DbClient, sources?: SyncSources): Promise<{ conversations: number; employees: number } | undefined> {
  const run = startSyncRun(db, sources);
  return withDomainLock('tenantOverview', () =>
    stopQuietlyOnSessionChange('[Sync]', async () => {
      try {
        const [account, conversations, employees] = await Promise.all([
          run.sources.tenant.getBusinessAccount(),
          run.sources.tenant.listConversations(),
          run.sources.tenant.listEmployeesWithRefresh({ refreshTime: 0 }),
        ]);
        run.db.assertCurrent();
        const now = Date.now();
        await run.db.executeBatch([
          ...tenantOverviewStatements(account, conversations, now),
          ...employees.items.map((e) => employeeStatement(e, run.tenantId, now, now)),
        ]);
        console.info(`[Sync] Tenant refreshed: ${conversations.length} conversations, ${employees.items.length} employees`);
        return { conversations: conversations.length, employees: employees.items.length };
      } catch (error) {
        console.error('[Sync] Tenant refresh failed:', error);
        throw error;
      }
    }),
  );
}
