// The statements that store a list of rooms: `chat_rooms` (the room list the screens read), the legacy
// `rooms` table, and the room's customer in `customers`, `contacts` and `clients`.
//
// Rooms come back from the backend again and again (every page, every refresh, every push), so these
// are upserts that leave alone what the backend does not know:
// - room flags kept locally (draft, failed send, pinned, favourite, VIP, hidden) survive an upsert;
// - customer details the CRM filled (name, phone, company, channels, notes, remark…) are never
//   replaced by the room's display values; a room only creates a customer that is missing, and only
//   refreshes the name of customers that rooms created themselves (source "chat").
// Shared by the synchronisation engine, the refreshers and the real-time room writers.

import type { DbParam, DbStatement } from '@/transport/db-client';
import type { ChatRoom } from '../records';

const flag = (value: boolean | undefined): number => (value ? 1 : 0);
const orNull = <T>(value: T | undefined | null): T | null => (value === undefined ? null : value);

function epochMs(value: string | undefined): number | null {
  if (!value) return null;
  const ms = Date.parse(value);
  return Number.isNaN(ms) ? null : ms;
}

/** The room's customer contact id (`customerId` and `contactId` are the same contact). */
export function roomContactId(room: ChatRoom): string | null {
  const id = room.customerId ?? room.contactId;
  return id && id.trim() ? id : null;
}

/** Update time of a room in ms (else its last-message time), for "the latest room wins". */
function roomTime(room: ChatRoom): number {
  return epochMs(room.updateTime) ?? epochMs(room.time) ?? 0;
}

/** Columns kept from the stored row when a room is written again: state that only this client holds. */
export const LOCAL_ROOM_COLUMNS = ['has_draft', 'has_failed', 'is_pinned', 'is_favorite', 'is_vip', 'hidden_to_secretary'] as const;

const CHAT_ROOM_COLUMNS = [
  'id', 'name', 'contact_type', 'avatar', 'avatar_bg', 'avatar_text', 'customer_id', 'owner_id', 'tenant_id', 'service_number_id',
  'last_message', 'time', 'update_time', 'status', 'session_status', 'session_id', 'sponsor_id', 'is_transfer', 'transfer_reason',
  'room_type', 'unread_count', 'is_pinned', 'is_favorite', 'is_muted', 'is_read', 'has_draft', 'has_failed', 'is_vip', 'message_source',
  'secretary_name', 'member_count', 'hidden_to_secretary', 'agent_id', 'agent_name', 'service_started_at', 'business_id',
  'parent_room_id', 'merge_target_room_id', 'task_info', 'updated_at', 'synced_at', 'is_deleted',
] as const;

const LOCAL = new Set<string>(LOCAL_ROOM_COLUMNS);

const CHAT_ROOM_UPSERT =
  `INSERT INTO chat_rooms (${CHAT_ROOM_COLUMNS.join(', ')}) VALUES (${CHAT_ROOM_COLUMNS.map(() => '?').join(', ')}) ` +
  `ON CONFLICT(id) DO UPDATE SET ${CHAT_ROOM_COLUMNS.filter((c) => c !== 'id' && !LOCAL.has(c))
    .map((c) => `${c} = excluded.${c}`)
    .join(', ')}`;

function chatRoomParams(room: ChatRoom, now: number): DbParam[] {
  const contactType = room.contactType?.trim() || null;
  const values: Record<(typeof CHAT_ROOM_COLUMNS)[number], DbParam> = {
    id: room.id,
    name: room.name,
    contact_type: contactType,
    avatar: orNull(room.avatar),
    avatar_bg: orNull(room.avatarBg),
    avatar_text: orNull(room.avatarText),
    customer_id: roomContactId(room),
    owner_id: orNull(room.ownerId),
    tenant_id: orNull(room.tenantId),
    service_number_id: orNull(room.serviceNumberId),
    last_message: room.lastMessage ?? '',
    time: room.time ?? '',
    update_time: room.updateTime ?? '',
    status: room.status,
    session_status: orNull(room.sessionStatus),
    session_id: orNull(room.sessionId),
    sponsor_id: orNull(room.sponsorId),
    is_transfer: flag(room.isTransfer),
    transfer_reason: orNull(room.transferReason),
    room_type: room.roomType,
    unread_count: Math.max(0, room.unreadCount ?? 0),
    is_pinned: flag(room.isPinned),
    is_favorite: flag(room.isFavorite),
    is_muted: flag(room.isMuted),
    // Read unless the room is explicitly unread.
    is_read: room.isRead === false ? 0 : 1,
    has_draft: flag(room.hasDraft),
    has_failed: flag(room.hasFailed),
    is_vip: flag(room.isVip),
    message_source: room.messageSource ?? 'customer',
    secretary_name: orNull(room.secretaryName),
    member_count: orNull(room.memberCount),
    hidden_to_secretary: flag(room.hiddenToSecretary),
    agent_id: orNull(room.agentId),
    agent_name: orNull(room.agentName),
    service_started_at: orNull(room.serviceStartedAt),
    business_id: orNull(room.businessId),
    parent_room_id: orNull(room.parentRoomId),
    merge_target_room_id: orNull(room.mergeTargetRoomId),
    task_info: room.taskInfo ? JSON.stringify(room.taskInfo) : null,
    updated_at: now,
    synced_at: now,
    is_deleted: 0,
  };
  return CHAT_ROOM_COLUMNS.map((c) => values[c]);
}

const LEGACY_ROOM_COLUMNS = [
  'id', 'create_time', 'update_time', 'unread_count', 'name', 'type', 'tenant_id', 'owner_id', 'avatar_id', 'status', 'last_message',
  'is_mute', 'service_number_id', 'is_transfer', 'transfer_reason', 'session_status', 'session_id', 'agent_id', 'business_id',
  'business_name', 'business_status', 'business_description', 'main_room_id', 'member_count', 'contact_id', 'synced_at', 'updated_at',
] as const;

// An upsert of the columns a room carries: what the legacy table holds beyond them (member ids, weight,
// business times) stays as it was.
const LEGACY_ROOM_UPSERT =
  `INSERT INTO rooms (${LEGACY_ROOM_COLUMNS.join(', ')}) VALUES (${LEGACY_ROOM_COLUMNS.map(() => '?').join(', ')}) ` +
  `ON CONFLICT(id) DO UPDATE SET ${LEGACY_ROOM_COLUMNS.filter((c) => c !== 'id').map((c) => `${c} = excluded.${c}`).join(', ')}`;

function legacyRoomParams(room: ChatRoom, now: number): DbParam[] {
  const created = epochMs(room.time);
  return [
    room.id, created, epochMs(room.updateTime) ?? created, Math.max(0, room.unreadCount ?? 0), room.name, room.roomType,
    orNull(room.tenantId), orNull(room.ownerId), orNull(room.avatar), room.status, room.lastMessage || null, flag(room.isMuted),
    orNull(room.serviceNumberId), flag(room.isTransfer), orNull(room.transferReason), orNull(room.sessionStatus),
    orNull(room.sessionId), orNull(room.agentId), orNull(room.businessId), orNull(room.taskInfo?.name),
    orNull(room.taskInfo?.status), orNull(room.taskInfo?.description), orNull(room.parentRoomId), orNull(room.memberCount),
    roomContactId(room), now, now,
  ];
}

const CUSTOMER_UPSERT =
  'INSERT INTO customers (id, name, status, channels, tags, source, first_contact, last_contact, total_conversations, ' +
  'entry_source_id, updated_at, synced_at, is_deleted) VALUES (?, ?, ?, \'[]\', \'[]\', \'chat\', ?, ?, 1, ?, ?, ?, 0) ' +
  'ON CONFLICT(id) DO UPDATE SET ' +
  "name = CASE WHEN customers.source = 'chat' THEN excluded.name ELSE customers.name END, " +
  'status = COALESCE(customers.status, excluded.status), ' +
  'entry_source_id = COALESCE(customers.entry_source_id, excluded.entry_source_id), ' +
  'last_contact = MAX(COALESCE(customers.last_contact, 0), COALESCE(excluded.last_contact, 0)), ' +
  'updated_at = excluded.updated_at, synced_at = excluded.synced_at';

const CONTACT_UPSERT =
  'INSERT INTO contacts (id, create_time, update_time, name, status, service_number_id, avatar_id, room_id, contact_type, ' +
  'updated_at, synced_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET ' +
  'create_time = COALESCE(contacts.create_time, excluded.create_time), ' +
  'update_time = MAX(COALESCE(contacts.update_time, 0), COALESCE(excluded.update_time, 0)), ' +
  'name = COALESCE(contacts.name, excluded.name), status = COALESCE(contacts.status, excluded.status), ' +
  'service_number_id = COALESCE(contacts.service_number_id, excluded.service_number_id), ' +
  'avatar_id = COALESCE(contacts.avatar_id, excluded.avatar_id), room_id = COALESCE(excluded.room_id, contacts.room_id), ' +
  'contact_type = COALESCE(contacts.contact_type, excluded.contact_type), updated_at = excluded.updated_at, synced_at = excluded.synced_at';

const CLIENT_ROOM_LINK =
  'UPDATE clients SET chat_room_id = ?, updated_at = ? WHERE id = ? AND service_number_id = ? AND is_deleted = 0';

/** Per key, the room with the latest update time. */
function latestBy(rooms: ChatRoom[], key: (room: ChatRoom) => string | null): Map<string, ChatRoom> {
  const latest = new Map<string, ChatRoom>();
  for (const room of rooms) {
    const k = key(room);
    if (k === null) continue;
    const seen = latest.get(k);
    if (!seen || roomTime(room) >= roomTime(seen)) latest.set(k, room);
  }
  return latest;
}

/** Every statement that stores `rooms`; run them in one batch (with the page's cursor when there is one). */
export function chatRoomStatements(rooms: ChatRoom[], now = Date.now()): DbStatement[] {
  const statements: DbStatement[] = [];
  for (const room of rooms) {
    statements.push({ sql: CHAT_ROOM_UPSERT, params: chatRoomParams(room, now) });
    statements.push({ sql: LEGACY_ROOM_UPSERT, params: legacyRoomParams(room, now) });
  }
  for (const [contactId, room] of latestBy(rooms, roomContactId)) {
    const time = roomTime(room) || null;
    statements.push({
      sql: CUSTOMER_UPSERT,
      params: [contactId, room.name, orNull(room.customerStatus), time, time, orNull(room.serviceNumberId), now, now],
    });
    statements.push({
      sql: CONTACT_UPSERT,
      params: [
        contactId, time, time, room.name || null, orNull(room.customerStatus), orNull(room.serviceNumberId),
        room.roomType === 'SERVICES' ? orNull(room.avatar) : null, room.id, room.contactType?.trim() || null, now, now,
      ],
    });
  }
  const services = rooms.filter((r) => r.roomType === 'SERVICES' && r.serviceNumberId);
  for (const room of latestBy(services, (r) => (roomContactId(r) ? `${roomContactId(r)}\u0000${r.serviceNumberId}` : null)).values()) {
    statements.push({ sql: CLIENT_ROOM_LINK, params: [room.id, now, roomContactId(room), room.serviceNumberId] });
  }
  return statements;
}
