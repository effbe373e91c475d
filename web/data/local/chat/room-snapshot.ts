// A room fetched from the backend, written through: the room list row, the legacy room, its customer
// (never over what the CRM filled), and its members. Local flags (draft, failed send, pin, marks) stay.
import type { DbParam, DbStatement } from '@/transport/db-client';
import type { ChatRoom, RoomMember } from '../../records/types';
import { chatRoomStatements } from '../../sync/chat-room-statements';

const MEMBER_COLUMNS = [
  'id', 'create_time', 'update_time', 'member_id', 'open_id', 'type', 'room_id', 'room_type', 'account_id', 'tenant_id', 'status', 'privilege',
  'last_received_sequence', 'last_read_sequence', 'first_sequence', 'service_number_id', 'user_info_id', 'user_info_open_id', 'user_info_name',
  'user_info_avatar_id',
];

const MEMBER_INSERT = `INSERT OR REPLACE INTO room_members (${MEMBER_COLUMNS.join(', ')}) VALUES (${MEMBER_COLUMNS.map(() => '?').join(', ')})`;

function memberParams(room: ChatRoom, member: RoomMember & { accountId?: string | null }, now: number): DbParam[] {
  return [
    member.id || `${room.id}:${member.memberId}`, now, now, member.memberId, member.openId, member.type, room.id, room.roomType,
    member.accountId ?? null, member.tenantId ?? room.tenantId ?? null, member.status, member.privilege, member.lastReceivedSequence,
    member.lastReadSequence, member.firstSequence, member.serviceNumberId ?? room.serviceNumberId ?? null, member.userInfo?.id ?? null,
    member.userInfo?.openId ?? null, member.userInfo?.name ?? null, member.userInfo?.avatarId ?? null,
  ];
}

export function roomSnapshotStatements(room: ChatRoom, now = Date.now()): DbStatement[] {
  const statements = chatRoomStatements([room], now);
  const members = (room.members ?? []).filter((m) => m.memberId);
  if (members.length > 0) {
    statements.push({ sql: 'DELETE FROM room_members WHERE room_id = ?', params: [room.id] });
    for (const member of members) statements.push({ sql: MEMBER_INSERT, params: memberParams(room, member, now) });
  }
  return statements;
}
