// Team administration from the local tables where they hold the data, the backend team repository for the
// rest, and fixed answers where no backend stands behind it (data modes other than real).
import type { AssistantEntry, IdentityEntry, MembershipResult } from '../backend-api/team-members';
import type { BffTenantRepository, TeamRoomMember } from '../bff/tenant-repository';
import type { DbClient } from '@/transport/db-client';
import type { BusinessAccount, ServiceNumberMember, TenantConversation, TenantEmployee } from '../records';
import { readConfigText } from '../sync/cursors';
import { pinDbClient } from '../sync/session-pin';
import { emitDataSyncComplete } from '../sync/events';
import { serviceMemberStatements } from '../sync/steps/tenant';
import { isAssistantType } from './task-rules';
import { conversationOf, str } from './tenant-conversation';
import { NO_BACKEND_ANSWERS } from './tenant-fallbacks';
import { tenantBackendApi } from '../backend-api/tenant';
import { bindToTeam, pinTeam, type TeamPin } from '@/transport/team-pin';

type AdminCall = (...args: unknown[]) => Promise<unknown>;

/** The backend team repository with the administration calls it passes through. */
export type TenantBackend = Pick<BffTenantRepository, 'listMembers' | 'listAssistants' | 'listIdentities' | 'listServiceNumberMembers'> & {
  setMemberPrivilege?(request: { serviceNumberId: string; memberId: string; privilege: string }): Promise<MembershipResult>;
  deleteMembers?(request: { serviceNumberId: string; memberIds: string[] }): Promise<MembershipResult>;
  bindAssistantToRoom?(request: { roomId: string; assistantIds: string[] }): Promise<MembershipResult>;
  unbindAssistantFromRoom?(request: { roomId: string; assistantIds: string[] }): Promise<MembershipResult>;
  [call: string]: unknown;
};

const accepted = (r: MembershipResult | undefined): boolean => !!r && r.success === true && r.data !== false;

export class SqliteTenantRepository {
  private readonly assistantRequests = new Map<string, Promise<AssistantEntry[]>>();
  private readonly memberFills = new Set<string>();

  constructor(
    private readonly db: DbClient,
    private readonly backend: TenantBackend | null,
    private readonly dataMode: () => string = () => 'real',
  ) {}

  private async currentTenant(): Promise<{ accountId: string | null; tenantId: string | null }> {
    const accountId = await readConfigText(this.db, 'current_user_id');
    if (!accountId) return { accountId: null, tenantId: null };
    const row = await this.db.queryOne('SELECT current_tenant_id FROM auth_sessions WHERE account_id = ? ORDER BY updated_at DESC LIMIT 1', [accountId]);
    return { accountId, tenantId: str(row?.current_tenant_id)?.trim() || null };
  }

  /** An administration call: the backend's answer, else the fixed answer of a page without a backend. */
  async call(name: string, ...args: unknown[]): Promise<unknown> {
    const fn = this.backend?.[name];
    if (typeof fn === 'function') return (fn as AdminCall).apply(this.backend, args);
    // The administration functions the backend repository does not wrap go to the team administration API.
    const direct = this.backend ? (tenantBackendApi as Record<string, unknown>)[name] : undefined;
    if (typeof direct === 'function') return (direct as AdminCall)(...args);
    const fallback = NO_BACKEND_ANSWERS[name];
    if (!fallback) throw new Error(`${name} is not available`);
    return fallback(args);
  }

  async getBusinessAccount(): Promise<BusinessAccount> {
    const row = await this.db.queryOne('SELECT * FROM business_accounts WHERE is_deleted = 0 ORDER BY updated_at DESC LIMIT 1');
    if (!row) throw new Error('未找到商務號資料');
    return {
      id: String(row.id),
      name: String(row.name),
      icon: str(row.icon) ?? '',
      color: str(row.color) ?? '',
      description: str(row.description) ?? '',
      createdAt: str(row.created_at) ?? '',
      stats: { totalServed: Number(row.stats_total_served) || 0, satisfaction: Number(row.stats_satisfaction) || 0, responseTime: undefined },
    };
  }

  async listConversations(): Promise<TenantConversation[]> {
    const rows = await this.db.query('SELECT * FROM tenant_conversations WHERE is_deleted = 0 ORDER BY timestamp DESC');
    const conversations: TenantConversation[] = [];
    for (const row of rows) {
      const messages = await this.db.query('SELECT * FROM tenant_messages WHERE conversation_id = ? AND is_deleted = 0 ORDER BY timestamp ASC', [row.id as string]);
      conversations.push(conversationOf(row, messages));
    }
    return conversations;
  }

  async getConversationById(id: string): Promise<TenantConversation | null> {
    const row = await this.db.queryOne('SELECT * FROM tenant_conversations WHERE id = ? AND is_deleted = 0', [id]);
    if (!row) return null;
    const messages = await this.db.query('SELECT * FROM tenant_messages WHERE conversation_id = ? AND is_deleted = 0 ORDER BY timestamp ASC', [id]);
    return conversationOf(row, messages);
  }

  async listEmployees(): Promise<TenantEmployee[]> {
    const { tenantId } = await this.currentTenant();
    if (!tenantId) return [];
    const rows = await this.db.query('SELECT * FROM tenant_employees WHERE tenant_id = ? AND is_deleted = 0 ORDER BY name ASC, updated_at DESC', [tenantId]);
    return rows.map((r) => ({
      id: String(r.id),
      tenantId: str(r.tenant_id),
      accountId: str(r.account_id),
      name: str(r.name),
      channel: str(r.channel),
      personRoomId: str(r.person_room_id),
      joinType: str(r.join_type),
      status: str(r.status),
      avatarId: str(r.avatar_id),
    }));
  }

  /**
   * The backend for a call begun in `team` about the rows stored under `tenantId`: its requests go out in that
   * team, and not at all once the team moved on. None when the stored session already names another team (a
   * switch stores it first): the call's rows were then looked up in the new team, and asking about the missing
   * ones would name the previous team's rooms there.
   */
  private backendFor(team: TeamPin, tenantId: string | null): TenantBackend | null {
    if (!this.backend || (team.tenantId && tenantId && team.tenantId !== tenantId)) return null;
    return bindToTeam(this.backend, team);
  }

  async listMembers(roomId: string): Promise<Partial<TeamRoomMember>[]> {
    const team = pinTeam();
    const { tenantId } = await this.currentTenant();
    const backend = this.backendFor(team, tenantId);
    if (roomId && tenantId) {
      const rows = await this.db.query(
        'SELECT rm.*, tm.name AS member_name, tm.avatar_id AS member_avatar, ac.name AS assistant_name, ac.avatar_id AS assistant_avatar, ' +
          'ac.avatar_url AS assistant_avatar_url FROM room_members rm ' +
          'LEFT JOIN tenant_members tm ON tm.tenant_id = rm.tenant_id AND tm.member_id = rm.member_id ' +
          'LEFT JOIN tenant_assistant_cache ac ON ac.tenant_id = rm.tenant_id AND ac.service_number_id = rm.service_number_id AND ac.assistant_id = rm.member_id ' +
          'WHERE rm.room_id = ? AND rm.tenant_id = ?',
        [roomId, tenantId],
      );
      if (rows.length > 0) {
        return rows.map((r) => {
          const assistant = isAssistantType(r.type);
          return {
            memberId: String(r.member_id),
            accountId: str(r.account_id) ?? null,
            roomId,
            tenantId,
            serviceNumberId: str(r.service_number_id) ?? null,
            status: str(r.status) ?? null,
            type: str(r.type) ?? null,
            name: (assistant ? str(r.assistant_name) : undefined) ?? str(r.member_name) ?? String(r.member_id),
            avatarId: (assistant ? str(r.assistant_avatar) ?? str(r.assistant_avatar_url) : str(r.member_avatar)) ?? null,
            lastReceivedSequence: (r.last_received_sequence as number | null) ?? null,
            lastReadSequence: (r.last_read_sequence as number | null) ?? null,
            firstSequence: (r.first_sequence as number | null) ?? null,
          };
        });
      }
    }
    if (roomId && backend) {
      const remote = await backend.listMembers(roomId).catch(() => []);
      if (remote.length > 0) return remote;
    }
    return (await this.listEmployees()).map((e) => ({ memberId: e.id, accountId: e.accountId ?? null, tenantId: e.tenantId ?? null, status: e.status ?? null, name: e.name ?? null, avatarId: e.avatarId ?? null }));
  }

  async listAssistants(serviceNumberId: string): Promise<AssistantEntry[]> {
    if (serviceNumberId && this.backend) {
      let pending = this.assistantRequests.get(serviceNumberId);
      if (!pending) {
        pending = this.backend.listAssistants(serviceNumberId);
        this.assistantRequests.set(serviceNumberId, pending);
        const clear = () => this.assistantRequests.delete(serviceNumberId);
        pending.then(clear, clear);
      }
      try {
        return await pending;
      } catch (error) {
        console.warn('sqlite tenant listAssistants remote failed', JSON.stringify({ serviceNumberId, dataMode: this.dataMode(), message: error instanceof Error ? error.message : String(error) }));
      }
    }
    const { tenantId } = await this.currentTenant();
    if (tenantId && serviceNumberId) {
      const rows = await this.db.query('SELECT * FROM tenant_assistant_cache WHERE tenant_id = ? AND service_number_id = ? ORDER BY name ASC, update_time DESC', [tenantId, serviceNumberId]);
      if (rows.length > 0) {
        return rows.map((r) => ({
          id: String(r.assistant_id),
          tenantId,
          serviceNumberId,
          name: str(r.name) ?? String(r.assistant_id),
          description: str(r.description),
          avatarId: str(r.avatar_id),
          avatarUrl: str(r.avatar_url),
          source: str(r.source),
          status: str(r.status),
        }));
      }
    }
    return [];
  }

  async listIdentities(serviceNumberId: string): Promise<IdentityEntry[]> {
    if (!this.backend) return [];
    try {
      return await this.backend.listIdentities(serviceNumberId);
    } catch {
      return [];
    }
  }

  async listServiceNumberMembers(serviceNumberId: string): Promise<ServiceNumberMember[]> {
    const team = pinTeam();
    const { tenantId, accountId } = await this.currentTenant();
    const backend = this.backendFor(team, tenantId);
    if (tenantId && serviceNumberId) {
      const rows = await this.db.query(
        "SELECT * FROM tenant_members WHERE tenant_id = ? AND service_number_id = ? AND COALESCE(deleted, 0) = 0 AND LOWER(COALESCE(type, 'user')) = 'user' ORDER BY name ASC, update_time DESC",
        [tenantId, serviceNumberId],
      );
      if (rows.length > 0) {
        return rows.map((r) => ({
          memberId: String(r.member_id),
          accountId: str(r.account_id),
          tenantId,
          serviceNumberId,
          status: str(r.status),
          type: str(r.type),
          privilege: str(r.privilege),
          name: str(r.name),
          avatarId: str(r.avatar_id),
        }));
      }
      if (backend) void this.fillServiceMembers(backend, tenantId, serviceNumberId, accountId);
    }
    return (await this.listEmployees()).map((e) => ({ memberId: e.id, accountId: e.accountId, tenantId: e.tenantId, serviceNumberId, status: e.status, name: e.name, avatarId: e.avatarId }));
  }

  /** Fills the service number's members in the background, unless the backend's list misses our own employee. */
  private async fillServiceMembers(backend: TenantBackend, tenantId: string, serviceNumberId: string, accountId: string | null): Promise<void> {
    const key = `${tenantId}\u0000${serviceNumberId}`;
    if (this.memberFills.has(key)) return;
    this.memberFills.add(key);
    const db = pinDbClient(this.db);
    try {
      const members = await backend.listServiceNumberMembers(serviceNumberId);
      if (members.length === 0) return;
      const own = accountId ? await db.queryOne('SELECT id FROM tenant_employees WHERE tenant_id = ? AND account_id = ? AND is_deleted = 0', [tenantId, accountId]) : null;
      if (own && !members.some((m) => m.memberId === own.id || m.accountId === accountId)) {
        console.warn('skip service member preheat because remote snapshot omits local employees');
        return;
      }
      await db.executeBatch(serviceMemberStatements(tenantId, serviceNumberId, serviceNumberId, members, Date.now()));
      emitDataSyncComplete();
    } catch (error) {
      console.warn('preheat service members failed', error);
    } finally {
      this.memberFills.delete(key);
    }
  }

  // The follow-ups below write to the tenant and database of the session the call began in (read before the
  // backend is asked): a team switch while the backend answers must not change the new team's rows.
  async setMemberPrivilege(request: { serviceNumberId: string; memberId: string; privilege: string }): Promise<unknown> {
    const db = pinDbClient(this.db);
    const { tenantId } = await this.currentTenant();
    const result = (await this.call('setMemberPrivilege', request)) as MembershipResult;
    if (accepted(result) && tenantId) {
      await db.execute('UPDATE tenant_members SET privilege = ?, update_time = ? WHERE tenant_id = ? AND service_number_id = ? AND member_id = ?', [
        request.privilege, Date.now(), tenantId, request.serviceNumberId, request.memberId,
      ]);
    }
    return result;
  }

  async deleteMembers(request: { serviceNumberId: string; memberIds: string[] }): Promise<unknown> {
    const db = pinDbClient(this.db);
    const { tenantId } = await this.currentTenant();
    const result = (await this.call('deleteMembers', request)) as MembershipResult;
    if (accepted(result) && tenantId && request.memberIds.length > 0) {
      await db.execute(
        `UPDATE tenant_members SET deleted = 1, update_time = ? WHERE tenant_id = ? AND service_number_id = ? AND member_id IN (${request.memberIds.map(() => '?').join(', ')})`,
        [Date.now(), tenantId, request.serviceNumberId, ...request.memberIds],
      );
    }
    return result;
  }

  async bindAssistantToRoom(request: { roomId: string; assistantIds: string[] }): Promise<unknown> {
    const db = pinDbClient(this.db);
    const { tenantId } = await this.currentTenant();
    const result = (await this.call('bindAssistantToRoom', request)) as MembershipResult;
    if (accepted(result)) await this.refreshRoomMembers(db, tenantId, request.roomId);
    return result;
  }

  async unbindAssistantFromRoom(request: { roomId: string; assistantIds: string[] }): Promise<unknown> {
    const db = pinDbClient(this.db);
    const { tenantId } = await this.currentTenant();
    const result = (await this.call('unbindAssistantFromRoom', request)) as MembershipResult;
    if (accepted(result)) await this.refreshRoomMembers(db, tenantId, request.roomId);
    return result;
  }

  /** The room's member snapshot again from the backend, in one batch. */
  private async refreshRoomMembers(db: DbClient, tenantId: string | null, roomId: string): Promise<void> {
    if (!roomId || !this.backend || !tenantId) return;
    const members = await this.backend.listMembers(roomId);
    const now = Date.now();
    await db.executeBatch([
      { sql: 'DELETE FROM room_members WHERE tenant_id = ? AND room_id = ?', params: [tenantId, roomId] },
      ...members.map((m) => ({
        sql:
          'INSERT OR REPLACE INTO room_members (id, create_time, update_time, member_id, type, room_id, account_id, tenant_id, status, ' +
          'last_received_sequence, last_read_sequence, first_sequence, service_number_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
        params: [
          `${roomId}:${m.memberId}`, now, now, m.memberId, m.type ?? 'User', roomId, m.accountId, tenantId, m.status, m.lastReceivedSequence,
          m.lastReadSequence, m.firstSequence, m.serviceNumberId,
        ],
      })),
    ]);
    emitDataSyncComplete();
  }
}
