import { ROOM_STATUSES, ROOM_TYPES, SESSION_STATUSES, type CustomerChannel, type RoomStatus, type RoomType, type SenderKind, type SessionStatus } from './types';

const ROOM_TYPE_ALIASES: Record<string, RoomType> = {
  services: 'SERVICES', serviceMember: 'SERVICE_MEMBER', person: 'PERSON', accountPerson: 'ACCOUNT_PERSON', system: 'SYSTEM',
  kovaSystem: 'KOVA_SYSTEM', breloSystem: 'BRELO_SYSTEM', business: 'BUSINESS', group: 'GROUP', lineGroup: 'LINE_GROUP',
  friend: 'FRIEND', discuss: 'DISCUSS',
};

const COMPACT_ROOM_TYPES: Record<string, RoomType> = {
  linegroup: 'LINE_GROUP', servicemember: 'SERVICE_MEMBER', accountperson: 'ACCOUNT_PERSON', kovasystem: 'KOVA_SYSTEM', brelosystem: 'BRELO_SYSTEM',
};

const isRoomType = (value: string): value is RoomType => (ROOM_TYPES as readonly string[]).includes(value);

export function normalizeBackendRoomType(type: unknown): RoomType {
  if (typeof type !== 'string') return 'SERVICES';
  if (isRoomType(type)) return type;
  if (Object.prototype.hasOwnProperty.call(ROOM_TYPE_ALIASES, type)) return ROOM_TYPE_ALIASES[type];
  const trimmed = type.trim();
  const compact = trimmed.replace(/[_\-\s]/g, '').toLowerCase();
  if (Object.prototype.hasOwnProperty.call(COMPACT_ROOM_TYPES, compact)) return COMPACT_ROOM_TYPES[compact];
  return isRoomType(trimmed) ? trimmed : 'SERVICES';
}

export function normalizeRoomStatus(status: unknown): RoomStatus {
  return typeof status === 'string' && (ROOM_STATUSES as readonly string[]).includes(status) ? (status as RoomStatus) : 'new_case';
}

export function normalizeSessionStatus(status: unknown): SessionStatus | undefined {
  return typeof status === 'string' && (SESSION_STATUSES as readonly string[]).includes(status) ? (status as SessionStatus) : undefined;
}

export function classifySender(sourceType: unknown): SenderKind {
  if (typeof sourceType !== 'string' || !sourceType) return 'customer';
  const s = sourceType.toLowerCase();
  if (['customer', 'client', 'user'].some((w) => s.includes(w))) return 'customer';
  if (['secretary', 'agent', 'admin'].some((w) => s.includes(w))) return 'secretary';
  if (s.includes('system')) return 'system';
  if (s.includes('ai') || s.includes('robot')) return 'ai';
  if (s === 'me' || s === 'self' || s.includes('owner')) return 'me';
  return 'customer';
}

const CHANNELS: CustomerChannel[] = ['line', 'facebook', 'instagram', 'whatsapp', 'webchat'];

/** A backend channel name as one of the customer channels, else undefined. */
export function normalizeChannel(channel: unknown): CustomerChannel | undefined {
  if (typeof channel !== 'string') return undefined;
  const lower = channel.trim().toLowerCase();
  return CHANNELS.find((c) => c === lower);
}

const BADGES: Partial<Record<CustomerChannel, string>> = { line: 'L', facebook: 'F', instagram: 'I', whatsapp: 'W' };

export function clientStatusBadge(channel: unknown): string | undefined {
  const c = normalizeChannel(channel);
  return c ? BADGES[c] : undefined;
}

export { SYSTEM_SENDER_NAMES } from '../content/names';
