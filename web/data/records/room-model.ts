// What kind of room a record is, how it is named, and the stand-in shown while a room is fetched.
// Backend and local records may carry an older alias of a room type; every test maps it first.
import type { ChatRoom, SenderKind, SessionStatus } from '@/data/records';

export type CanonicalRoomType =
  | 'SERVICES' | 'SERVICE_MEMBER' | 'PERSON' | 'ACCOUNT_PERSON' | 'SYSTEM' | 'KOVA_SYSTEM' | 'BRELO_SYSTEM'
  | 'BUSINESS' | 'GROUP' | 'LINE_GROUP' | 'DISCUSS';

const ALIASES: Record<string, string> = {
  customer_online: 'SERVICES',
  service_member: 'SERVICE_MEMBER',
  my_chat_room: 'PERSON',
  system_chat_room: 'SYSTEM',
  task_room: 'BUSINESS',
  group: 'GROUP',
  lineGroup: 'LINE_GROUP',
  line_group: 'LINE_GROUP',
  robot: 'KOVA_SYSTEM',
};

/** The canonical type of a room type or its alias; any other value stays as it is, none gives none. */
export function canonicalRoomType(type: unknown): string | undefined {
  if (typeof type !== 'string' || type === '') return undefined;
  return Object.prototype.hasOwnProperty.call(ALIASES, type) ? ALIASES[type] : type;
}

type RoomLike = Pick<ChatRoom, 'roomType'> & { sessionStatus?: SessionStatus | string | null } | null | undefined;

const typeIn = (types: readonly string[]) => (room: RoomLike): boolean => {
  const type = canonicalRoomType(room?.roomType);
  return type !== undefined && types.includes(type);
};

export const GROUP_ROOM_TYPES = ['GROUP', 'LINE_GROUP', 'DISCUSS'] as const;
export const ENDED_SESSION_STATUSES = ['AgentStop', 'Timeout', 'CustomerStop', 'RobotStop', 'NoWorkTimeStop'] as const;

export const isServiceRoom = typeIn(['SERVICES']);
export const isTeamRoom = typeIn(['SERVICE_MEMBER']);
export const isPersonalRoom = typeIn(['PERSON', 'ACCOUNT_PERSON']);
export const isSystemRoom = typeIn(['SYSTEM', 'KOVA_SYSTEM', 'BRELO_SYSTEM']);
export const isTaskRoom = typeIn(['BUSINESS']);
export const isGroupRoom = typeIn(GROUP_ROOM_TYPES);
export const isLineGroupRoom = typeIn(['LINE_GROUP']);

export const isFixedRoom = (room: RoomLike): boolean => isTeamRoom(room) || isPersonalRoom(room) || isSystemRoom(room);
export const isRobotServedRoom = (room: RoomLike): boolean => room?.sessionStatus === 'RobotActive';
export const isServiceLikeRoom = (room: RoomLike): boolean => isServiceRoom(room) || isRobotServedRoom(room);

export function isEndedSession(status: unknown): boolean {
  return typeof status === 'string' && (ENDED_SESSION_STATUSES as readonly string[]).includes(status);
}

/** Who wrote a room's last message, as the room list tells it apart. */
export function messageSourceOf(sender: unknown): SenderKind {
  if (sender === 'me' || sender === 'agent') return 'me';
  if (sender === 'system' || sender === 'ai' || sender === 'secretary') return sender;
  return 'customer';
}

/** A room the workspace must show before it holds it; `refreshRoom` fills it in. */
export function createPlaceholderRoom(roomId: string, now: Date = new Date()): ChatRoom {
  const iso = now.toISOString();
  return {
    id: roomId,
    name: '',
    avatar: '',
    lastMessage: '',
    time: iso,
    updateTime: iso,
    status: 'new_case',
    roomType: 'SERVICES',
    unreadCount: 0,
    isRead: true,
    isPinned: false,
    isMuted: false,
    isFavorite: false,
    hasDraft: false,
    messageSource: 'customer',
    handover: { status: 'idle' },
    hydrationStatus: 'loading',
  };
}

/** A translation function of the `chat` namespace; without one the Traditional Chinese texts are used. */
export type ChatTranslate = (key: string, options?: { count?: number }) => string;

const FALLBACK_NAMES: Record<string, string> = {
  'chat:roomNames.personal': '我的聊天室',
  'chat:roomNames.system': '系統聊天室',
  'chat:roomNames.team': '團隊聊天室',
  'chat:roomNames.teamWithCount': '團隊聊天室 ({{count}})',
  'chat:roomNames.loading': '載入中',
  'chat:roomNames.unknownCustomer': '未知客戶',
};

function fallbackTranslate(key: string, options?: { count?: number }): string {
  const text = FALLBACK_NAMES[key] ?? key;
  return options?.count === undefined ? text : text.replace('{{count}}', String(options.count));
}

// The first bracketed number of a team room's name, e.g. "客服部（12）" or "Team ( 3 )".
const BRACKETED_COUNT = /[(（]\s*(\d+)\s*[)）]/;

function teamMemberCount(room: Pick<ChatRoom, 'name' | 'memberCount'>): number {
  if (typeof room.memberCount === 'number' && Number.isFinite(room.memberCount)) return room.memberCount;
  const match = typeof room.name === 'string' ? BRACKETED_COUNT.exec(room.name) : null;
  return match ? Number(match[1]) : 0;
}

type NamedRoom = Pick<ChatRoom, 'roomType' | 'name'> & Partial<Pick<ChatRoom, 'memberCount' | 'hydrationStatus' | 'sessionStatus'>>;

export function getRoomDisplayName(room: NamedRoom | null | undefined, t: ChatTranslate = fallbackTranslate): string {
  if (!room) return '';
  if (isPersonalRoom(room)) return t('chat:roomNames.personal');
  if (isSystemRoom(room)) return t('chat:roomNames.system');
  if (isTeamRoom(room)) {
    const count = teamMemberCount(room);
    return count > 0 ? t('chat:roomNames.teamWithCount', { count }) : t('chat:roomNames.team');
  }
  const name = typeof room.name === 'string' ? room.name.trim() : '';
  if (name) return name;
  return room.hydrationStatus === 'loading' ? t('chat:roomNames.loading') : t('chat:roomNames.unknownCustomer');
}
