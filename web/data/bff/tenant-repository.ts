// The team from the backend: the current employee's profile (cached per account and tenant), employees in
// pages, room and service-number members with their assistants, and the tenant overview.
import { onSessionReset } from '@/auth/session-reset';
import * as team from '../backend-api/team-members';
import { listMyChatRooms, listRobotChatRooms, syncWeightedChatRooms } from '../backend-api/chatRooms';
import { verifyInvitationCode } from '../backend-api/tenant/people';
import { getCurrentAccountId, getCurrentTenantId, type BusinessAccount, type ChatRoom, type ServiceNumberMember, type TenantConversation, type TenantEmployee, type TenantSummary } from '../records';
import { isKeptMember, isTaskMember } from './member-filters';
import { isAssistantType } from '../local/task-rules';

export interface TeamFunctions {
  listTenantRelations(): Promise<TenantSummary[]>;
  getEmployeeProfile(tenantId?: string): Promise<TenantEmployee | null>;
  listTenantEmployeesPage(request: { refreshTime?: number; pageSize?: number }): Promise<team.TeamPage<TenantEmployee>>;
  getTenantEmployee(id: string): Promise<TenantEmployee | null>;
  listRoomMembersPage(request: { roomId: string; refreshTime?: number; pageSize?: number }): Promise<team.TeamPage<team.RoomMemberEntry>>;
  listMembersOfRooms(roomIds: string[]): Promise<team.RoomMemberEntry[]>;
  listServiceNumberMembersPage(request: { serviceNumberId: string; refreshTime?: number; pageSize?: number }): Promise<team.TeamPage<ServiceNumberMember>>;
  listAssistants(request: { serviceNumberId?: string; refreshTime?: number }): Promise<team.AssistantEntry[]>;
  listIdentities(serviceNumberId: string): Promise<team.IdentityEntry[]>;
  listRobotChatRooms(): Promise<ChatRoom[]>;
  listWeightedChatRooms(): Promise<ChatRoom[]>;
  listMyChatRooms(): Promise<ChatRoom[]>;
}

/** Batched member requests in flight at once. */
const MEMBER_CHUNKS_AT_ONCE = 4;

export interface MemberListOptions {
  /** Keep deleted user members too (a task shows who took part). */
  includeDeletedUserSnapshots?: boolean;
}

export const defaultTeamFunctions: TeamFunctions = {
  listTenantRelations: team.listTenantRelations,
  getEmployeeProfile: team.getEmployeeProfile,
  listTenantEmployeesPage: team.listTenantEmployeesPage,
  getTenantEmployee: team.getTenantEmployee,
  listRoomMembersPage: team.listRoomMembersPage,
  listMembersOfRooms: team.listMembersOfRooms,
  listServiceNumberMembersPage: team.listServiceNumberMembersPage,
  listAssistants: team.listAssistants,
  listIdentities: team.listIdentities,
  listRobotChatRooms: () => listRobotChatRooms(),
  listWeightedChatRooms: async () => (await syncWeightedChatRooms({ scope: 'all' })).rooms,
  listMyChatRooms: () => listMyChatRooms(),
};

/** A room member as the team screens and the task code read it. */
export interface TeamRoomMember {
  memberId: string;
  accountId: string | null;
  roomId: string | null;
  tenantId: string | null;
  serviceNumberId: string | null;
  status: string | null;
  type: string | null;
  name: string | null;
  avatarId: string | null;
  lastReceivedSequence: number | null;
  lastReadSequence: number | null;
  firstSequence: number | null;
}

export interface EmployeePages {
  items: TenantEmployee[];
  refreshTime: number;
  /** The last page said there is no more (or came back empty): the list is the whole team. */
  complete: boolean;
}

const PROFILE_TTL_MS = 30_000;

interface CachedProfile {
  key: string;
  at: number;
  value: Promise<TenantEmployee | null>;
}

const SESSION_STATUS_DONE = new Set(['AgentStop', 'Timeout', 'CustomerStop', 'RobotStop', 'NoWorkTimeStop']);

export function toTenantConversation(room: ChatRoom): TenantConversation {
  const completed = room.status === 'completed' || (!!room.sessionStatus && SESSION_STATUS_DONE.has(room.sessionStatus));
  const type: TenantConversation['type'] = completed ? 'completed' : room.sessionStatus === 'RobotActive' ? 'ai' : 'human';
  const conversation: TenantConversation = {
    id: room.id,
    customer: room.name,
    avatar: room.avatar ?? '',
    channel: room.channel ?? 'line',
    lastMessage: room.lastMessage,
    timestamp: room.updateTime || room.time,
    unread: room.unreadCount ?? 0,
    type,
    tags: [],
    isAlert: false,
    messages: [],
  };
  if (!completed) conversation.status = !room.sessionStatus && (room.status === 'new_case' || room.status === 'new_case_marked') ? 'waiting' : 'serving';
  if (room.customerId) conversation.customerId = room.customerId;
  return conversation;
}

export class BffTenantRepository {
  private profile: CachedProfile | null = null;
  private readonly fns: TeamFunctions;

  constructor(fns: Partial<TeamFunctions> = {}) {
    this.fns = { ...defaultTeamFunctions, ...fns };
    onSessionReset(() => {
      this.profile = null;
    });
  }

  /** The current employee, cached for 30 s per account and tenant; concurrent callers share one request. */
  getCurrentEmployeeProfile(): Promise<TenantEmployee | null> {
    const tenantId = getCurrentTenantId();
    const key = JSON.stringify([getCurrentAccountId(), tenantId]);
    const now = Date.now();
    if (this.profile && this.profile.key === key && now - this.profile.at < PROFILE_TTL_MS) return this.profile.value;
    const value = this.fns.getEmployeeProfile(tenantId || undefined);
    const entry: CachedProfile = { key, at: now, value };
    this.profile = entry;
    value.catch(() => {
      if (this.profile === entry) this.profile = null;
    });
    return value;
  }

  async getBusinessAccount(): Promise<BusinessAccount> {
    const [relations, profile] = await Promise.all([this.fns.listTenantRelations(), this.getCurrentEmployeeProfile().catch(() => null)]);
    const first = relations[0];
    if (!first) throw new Error('未找到租戶資料');
    const joined = typeof first.joinTime === 'number' || typeof first.joinTime === 'string' ? new Date(first.joinTime) : null;
    return {
      id: first.id,
      name: first.name,
      icon: first.shortName || first.name.charAt(0),
      color: '',
      description: profile?.name ? `當前成員：${profile.name}` : '',
      createdAt: joined && !Number.isNaN(joined.getTime()) ? joined.toISOString() : '',
      stats: { totalServed: 0, satisfaction: 0, responseTime: undefined },
    };
  }

  async listConversations(): Promise<TenantConversation[]> {
    const lists = await Promise.all([this.fns.listRobotChatRooms(), this.fns.listWeightedChatRooms(), this.fns.listMyChatRooms()]);
    const byId = new Map<string, ChatRoom>();
    for (const list of lists) for (const room of list) byId.set(room.id, room);
    return [...byId.values()].map(toTenantConversation);
  }

  async getConversationById(id: string): Promise<TenantConversation | null> {
    return (await this.listConversations()).find((c) => c.id === id) ?? null;
  }

  /**
   * Employees changed since `refreshTime`, page after page; later pages replace earlier entries. Stops when a page
   * says there is no more or is empty (complete), or when a page returns the time it was asked for, or at `maxPages`.
   */
  async listEmployeesWithRefresh(options: { refreshTime?: number; pageSize?: number; maxPages?: number } = {}): Promise<EmployeePages> {
    const pageSize = options.pageSize ?? 500;
    const maxPages = options.maxPages ?? 100;
    let cursor = Math.max(0, options.refreshTime ?? 0);
    const byId = new Map<string, TenantEmployee>();
    let complete = false;
    for (let pages = 0; pages < maxPages; pages++) {
      const page = await this.fns.listTenantEmployeesPage({ refreshTime: cursor, pageSize });
      for (const employee of page.items) byId.set(employee.id, employee);
      const asked = cursor;
      if (page.refreshTime > cursor) cursor = page.refreshTime;
      if (!page.hasNextPage || page.items.length === 0) {
        complete = true;
        break;
      }
      if (page.refreshTime === asked) break;
    }
    return { items: [...byId.values()], refreshTime: cursor, complete };
  }

  async listEmployees(): Promise<TenantEmployee[]> {
    return (await this.listEmployeesWithRefresh()).items;
  }

  getEmployeeById(id: string): Promise<TenantEmployee | null> {
    return this.fns.getTenantEmployee(id);
  }

  /** Joining a team by invitation is verifying its code: the backend makes the account a member. */
  joinTenantByInvitationCode(code: string): Promise<Record<string, unknown>> {
    return verifyInvitationCode({ code });
  }

  listIdentities(serviceNumberId: string): Promise<team.IdentityEntry[]> {
    return this.fns.listIdentities(serviceNumberId);
  }

  listAssistants(serviceNumberId?: string): Promise<team.AssistantEntry[]> {
    return this.fns.listAssistants({ serviceNumberId, refreshTime: 0 });
  }

  /** Assistants joining or leaving a room (a group's assistants); the answer carries `success` and `msg`. */
  bindAssistantToRoom(request: { roomId: string; assistantIds: string[] }): Promise<team.MembershipResult> {
    return team.bindAssistantToRoom(request);
  }

  unbindAssistantFromRoom(request: { roomId: string; assistantIds: string[] }): Promise<team.MembershipResult> {
    return team.unbindAssistantFromRoom(request);
  }

  /** The room's members. */
  async listMembers(roomId: string, options: MemberListOptions = {}): Promise<TeamRoomMember[]> {
    const page = await this.fns.listRoomMembersPage({ roomId, refreshTime: 0, pageSize: 500 });
    return this.describeMembers(page.items, options, roomId);
  }

  /**
   * The members of many rooms, by room, in batched requests of up to MEMBER_ROOMS_PER_REQUEST rooms (a few at a
   * time) rather than one request per room; a room without members maps to an empty list.
   */
  async listMembersOfRooms(roomIds: string[], options: MemberListOptions = {}): Promise<Map<string, TeamRoomMember[]>> {
    const rooms = [...new Set(roomIds)];
    const chunks: string[][] = [];
    for (let i = 0; i < rooms.length; i += team.MEMBER_ROOMS_PER_REQUEST) chunks.push(rooms.slice(i, i + team.MEMBER_ROOMS_PER_REQUEST));
    const entries: team.RoomMemberEntry[] = [];
    for (let i = 0; i < chunks.length; i += MEMBER_CHUNKS_AT_ONCE) {
      const answers = await Promise.all(chunks.slice(i, i + MEMBER_CHUNKS_AT_ONCE).map((chunk) => this.fns.listMembersOfRooms(chunk)));
      answers.forEach((answer) => entries.push(...answer));
    }
    const byRoom = new Map<string, TeamRoomMember[]>(rooms.map((id) => [id, []]));
    for (const member of await this.describeMembers(entries, options)) {
      if (member.roomId) byRoom.get(member.roomId)?.push(member);
    }
    return byRoom;
  }

  /**
   * Members as the screens read them. An assistant without a user name or avatar is looked up among the
   * assistants, then the identities, of its service number (one pair of requests per service number).
   */
  private async describeMembers(items: team.RoomMemberEntry[], options: MemberListOptions, roomId: string | null = null): Promise<TeamRoomMember[]> {
    const needLookup = items.filter((m) => isAssistantType(m.type) && !m.userInfo?.name && !m.userInfo?.avatarId);
    const serviceNumbers = [...new Set(needLookup.map((m) => m.serviceNumberId).filter((s): s is string => !!s))];
    const directories = new Map<string, { assistants: team.AssistantEntry[]; identities: team.IdentityEntry[] }>();
    await Promise.all(
      serviceNumbers.map(async (sn) => {
        const [assistants, identities] = await Promise.all([
          this.fns.listAssistants({ serviceNumberId: sn, refreshTime: 0 }).catch(() => []),
          this.fns.listIdentities(sn).catch(() => []),
        ]);
        directories.set(sn, { assistants, identities });
      }),
    );
    const keep = options.includeDeletedUserSnapshots ? isTaskMember : isKeptMember;
    return items.filter(keep).map((m) => {
      const directory = m.serviceNumberId ? directories.get(m.serviceNumberId) : undefined;
      const find = <T extends { id: string }>(list: T[] | undefined) => list?.find((e) => e.id === m.memberId) ?? list?.find((e) => e.id === m.accountId);
      const assistant = find(directory?.assistants);
      const identity = find(directory?.identities);
      return {
        memberId: m.memberId,
        accountId: m.accountId,
        roomId: m.roomId ?? roomId,
        tenantId: m.tenantId,
        serviceNumberId: m.serviceNumberId,
        status: m.status,
        type: m.type,
        name: m.userInfo?.name ?? assistant?.name ?? identity?.name ?? null,
        avatarId: m.userInfo?.avatarId ?? assistant?.avatarId ?? assistant?.avatarUrl ?? identity?.avatarId ?? null,
        lastReceivedSequence: m.lastReceivedSequence,
        lastReadSequence: m.lastReadSequence,
        firstSequence: m.firstSequence,
      };
    });
  }

  async listServiceNumberMembers(serviceNumberId: string): Promise<ServiceNumberMember[]> {
    return (await this.fns.listServiceNumberMembersPage({ serviceNumberId, refreshTime: 0, pageSize: 500 })).items;
  }
}
