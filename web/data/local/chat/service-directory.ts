// The people of a room's service number (its members and, for LINE groups and business rooms, its
// assistants): the names event lines use. Loaded from the backend once per room and service number,
// kept in the local tables for the next page's lookups.
import type { AssistantEntry } from '../../backend-api/team-members';
import type { DirectoryEntry } from '../../content/types';
import type { DbClient, DbStatement } from '@/transport/db-client';
import { getCurrentTenantId } from '../../records/currentContext';
import type { ServiceNumberMember } from '../../records/types';
import { emitDataSyncComplete } from '../../sync/events';

export interface DirectorySource {
  listServiceNumberMembers(serviceNumberId: string): Promise<ServiceNumberMember[]>;
  listAssistants(serviceNumberId?: string): Promise<AssistantEntry[]>;
}

const MEMBER_EVENTS = new Set(['RoomMemberAdd', 'RoomMemberExit', 'RoomMemberDelete']);
const WITH_ASSISTANTS = new Set(['linegroup', 'business']);

const SERVICE_NUMBER_UPSERT =
  'INSERT INTO service_numbers (id, update_time, tenant_id, member_room_id) VALUES (?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET ' +
  // The service number's own member room, once known, is not replaced by the room that asked.
  'update_time = excluded.update_time, tenant_id = COALESCE(excluded.tenant_id, service_numbers.tenant_id), ' +
  'member_room_id = COALESCE(service_numbers.member_room_id, excluded.member_room_id)';

const TENANT_MEMBER_UPSERT =
  'INSERT INTO tenant_members (member_id, tenant_id, room_id, service_number_id, account_id, name, avatar_id, status, privilege, type, update_time, deleted) ' +
  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'User', ?, 0) ON CONFLICT(tenant_id, member_id) DO UPDATE SET " +
  'service_number_id = excluded.service_number_id, account_id = excluded.account_id, name = excluded.name, avatar_id = excluded.avatar_id, ' +
  'status = excluded.status, privilege = excluded.privilege, update_time = excluded.update_time, deleted = 0';

const ASSISTANT_UPSERT =
  'INSERT OR REPLACE INTO tenant_assistant_cache (tenant_id, service_number_id, assistant_id, name, avatar_id, avatar_url, status, description, source, update_time) ' +
  'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)';

const orNull = (value: string | undefined | null) => (value === undefined || value === '' ? null : value);

export interface DirectoryRequest {
  force?: boolean;
  notify?: boolean;
  eventName?: string;
}

export class ServiceNumberDirectory {
  private readonly cache = new Map<string, Promise<DirectoryEntry[]>>();

  constructor(
    private readonly db: DbClient,
    private readonly source: () => DirectorySource | null,
  ) {}

  clear(): void {
    this.cache.clear();
  }

  async forRoom(roomId: string, request: DirectoryRequest = {}): Promise<DirectoryEntry[]> {
    const room = await this.db.queryOne('SELECT service_number_id, room_type FROM chat_rooms WHERE id = ?', [roomId]);
    const serviceNumberId = typeof room?.service_number_id === 'string' ? room.service_number_id.trim() : '';
    const source = this.source();
    if (!serviceNumberId || !source) return [];
    const key = `${roomId}\u0000${serviceNumberId}`;
    let entry = request.force ? undefined : this.cache.get(key);
    if (!entry) {
      const roomType = String(room?.room_type ?? '').toLowerCase().replace(/[_\s-]/g, '');
      entry = this.load(source, roomId, serviceNumberId, WITH_ASSISTANTS.has(roomType));
      this.cache.set(key, entry);
      entry.catch(() => this.cache.delete(key));
    }
    const directory = await entry;
    if (request.notify && request.eventName && MEMBER_EVENTS.has(request.eventName)) emitDataSyncComplete();
    return directory;
  }

  private async load(source: DirectorySource, roomId: string, serviceNumberId: string, withAssistants: boolean): Promise<DirectoryEntry[]> {
    const [members, assistants] = await Promise.all([
      source.listServiceNumberMembers(serviceNumberId).catch(() => [] as ServiceNumberMember[]),
      withAssistants ? source.listAssistants(serviceNumberId).catch(() => [] as AssistantEntry[]) : Promise.resolve([] as AssistantEntry[]),
    ]);
    const seen = new Set<string>();
    const directory: DirectoryEntry[] = [];
    const add = (entry: DirectoryEntry) => {
      const ids = [entry.id, entry.accountId].filter((id): id is string => !!id);
      if (ids.length === 0 || ids.some((id) => seen.has(id))) return;
      ids.forEach((id) => seen.add(id));
      directory.push(entry);
    };
    for (const m of members) add({ id: m.memberId, ...(m.accountId ? { accountId: m.accountId } : {}), ...(m.name ? { name: m.name } : {}) });
    for (const a of assistants) add({ id: a.id, accountId: a.id, name: a.name });
    await this.persist(roomId, serviceNumberId, members, assistants);
    return directory;
  }

  private async persist(roomId: string, serviceNumberId: string, members: ServiceNumberMember[], assistants: AssistantEntry[]): Promise<void> {
    const tenantId = getCurrentTenantId();
    if (!tenantId) return;
    const now = Date.now();
    const statements: DbStatement[] = [{ sql: SERVICE_NUMBER_UPSERT, params: [serviceNumberId, now, tenantId, roomId] }];
    for (const m of members) {
      if (!m.memberId) continue;
      statements.push({
        sql: TENANT_MEMBER_UPSERT,
        params: [m.memberId, tenantId, roomId, serviceNumberId, orNull(m.accountId), orNull(m.name), orNull(m.avatarId), orNull(m.status), orNull(m.privilege), now],
      });
    }
    for (const a of assistants) {
      if (!a.id) continue;
      statements.push({
        sql: ASSISTANT_UPSERT,
        params: [tenantId, serviceNumberId, a.id, orNull(a.name), orNull(a.avatarId), orNull(a.avatarUrl), orNull(a.status), orNull(a.description), orNull(a.source), now],
      });
    }
    await this.db.executeBatch(statements);
  }
}
