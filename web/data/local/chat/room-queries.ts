// Rooms as the lists read them: `chat_rooms` with the favourite and VIP marks the CRM tables hold for the
// room's customer (or owner) under the room's service number, and the members of every listed room.
import type { DbClient } from '@/transport/db-client';
import { mapChatRoomRow } from '../../records/rowMappers';
import type { ChatRoom, RoomMember } from '../../records/types';
import { int, text } from '@/utilities/values';
import type { Row } from './message-rows';

const ROOM_COLUMNS = [
  'id', 'name', 'contact_type', 'avatar', 'avatar_bg', 'avatar_text', 'customer_id', 'owner_id', 'tenant_id', 'service_number_id',
  'last_message', 'last_message_id', 'time', 'update_time', 'status', 'session_status', 'session_id', 'sponsor_id', 'is_transfer',
  'transfer_reason', 'room_type', 'unread_count', 'is_pinned', 'is_muted', 'is_read', 'has_draft', 'has_failed', 'message_source',
  'secretary_name', 'member_count', 'hidden_to_secretary', 'agent_id', 'agent_name', 'service_started_at', 'business_id', 'parent_room_id',
  'merge_target_room_id', 'task_info', 'updated_at', 'synced_at', 'is_deleted',
];

const clientOf = (alias: string) => `${alias} IN (cr.customer_id, cr.owner_id)`;

const FAVORITE =
  'SELECT COALESCE(f.entity_id, f.client_id) FROM client_favorites f WHERE ' +
  `${clientOf('COALESCE(f.entity_id, f.client_id)')} AND f.service_number_id = cr.service_number_id ` +
  'AND COALESCE(f.account_id, f.user_id) = ? AND COALESCE(f.deleted, 0) = 0 LIMIT 1';
const VIP =
  'SELECT COALESCE(v.object_id, v.client_id) FROM vip_contacts v WHERE ' +
  `${clientOf('COALESCE(v.object_id, v.client_id)')} AND v.service_number_id = cr.service_number_id ` +
  "AND COALESCE(v.status, 'Enable') = 'Enable' AND COALESCE(v.deleted, 0) = 0 LIMIT 1";
const CLIENT_VIP =
  `SELECT MAX(c.is_vip) FROM clients c WHERE ${clientOf('c.id')} AND c.service_number_id = cr.service_number_id AND c.is_deleted = 0`;

/** The projected room row; the one parameter is the favourite projection user ('' when none). */
export const ROOM_PROJECTION =
  `SELECT ${ROOM_COLUMNS.map((c) => `cr.${c}`).join(', ')}, cr.is_favorite AS raw_chat_is_favorite, cr.is_vip AS raw_chat_is_vip, ` +
  `(${FAVORITE}) AS favorite_projection_client_id, (${VIP}) AS vip_projection_client_id, (${CLIENT_VIP}) AS client_is_vip_projection ` +
  'FROM chat_rooms cr';

/** Marks from the projected columns: the room's own flag or a CRM row. */
export function projectRow(row: Row): Row {
  return {
    ...row,
    is_favorite: row.raw_chat_is_favorite === 1 || row.favorite_projection_client_id != null ? 1 : 0,
    is_vip: row.raw_chat_is_vip === 1 || row.client_is_vip_projection === 1 || row.vip_projection_client_id != null ? 1 : 0,
  };
}

export const GROUP_ROOM = "LOWER(REPLACE(cr.room_type, '_', '')) IN ('group', 'linegroup', 'discuss')";
export const LINE_GROUP_SORT_KEY = "COALESCE(NULLIF(cr.update_time, ''), NULLIF(cr.time, ''), '')";

function memberOf(row: Row): RoomMember {
  const userInfo = ['user_info_id', 'user_info_open_id', 'user_info_name', 'user_info_avatar_id'].some((c) => text(row[c]))
    ? { id: text(row.user_info_id) ?? null, openId: text(row.user_info_open_id) ?? null, name: text(row.user_info_name) ?? null, avatarId: text(row.user_info_avatar_id) ?? null }
    : null;
  const orNull = (c: string) => text(row[c]) ?? null;
  return {
    id: orNull('id'), memberId: String(row.member_id), openId: text(row.open_id) ?? userInfo?.openId ?? null, type: orNull('type'),
    roomId: orNull('room_id'), tenantId: orNull('tenant_id'), serviceNumberId: orNull('service_number_id'), status: orNull('status'),
    privilege: orNull('privilege'), lastReadSequence: int(row.last_read_sequence) ?? null, lastReceivedSequence: int(row.last_received_sequence) ?? null,
    firstSequence: int(row.first_sequence) ?? null, userInfo,
  };
}

/** Attaches the stored members of every room with one query; a room without member rows keeps what it had. */
export async function attachMembers(db: DbClient, rooms: ChatRoom[]): Promise<ChatRoom[]> {
  if (rooms.length === 0) return rooms;
  const rows = await db.query('SELECT * FROM room_members WHERE room_id IN (SELECT value FROM json_each(?)) ORDER BY create_time', [
    JSON.stringify(rooms.map((r) => r.id)),
  ]);
  const byRoom = new Map<string, RoomMember[]>();
  for (const row of rows) {
    if (!text(row.room_id) || !text(row.member_id)) continue;
    const list = byRoom.get(String(row.room_id)) ?? [];
    list.push(memberOf(row));
    byRoom.set(String(row.room_id), list);
  }
  return rooms.map((room) => (byRoom.has(room.id) ? { ...room, members: byRoom.get(room.id) } : room));
}

export const roomsFromRows = (rows: Row[]): ChatRoom[] => rows.map((row) => mapChatRoomRow(projectRow(row)));

