import { getCurrentTenantAvatar, getCurrentUserAvatar, getOwnIds } from './currentContext';
import { classifySender, normalizeBackendRoomType, normalizeRoomStatus, normalizeSessionStatus } from './enums';
import type { ChatRoom, RoomMember, RoomType, ServiceRoomCheckData } from './types';
import { bool, firstText, int, isObj, isoText, millis, text, trimmed, type Obj } from '@/utilities/values';

/** The packaged logo shown for system rooms. */
export const SYSTEM_ROOM_AVATAR = '/logo.png';

const PERSONAL: RoomType[] = ['PERSON', 'ACCOUNT_PERSON'];
const SYSTEM: RoomType[] = ['SYSTEM', 'KOVA_SYSTEM', 'BRELO_SYSTEM'];

function roomName(type: RoomType, item: Obj, contact: Obj | undefined): string {
  if (type === 'SERVICES') return firstText(contact?.alias, contact?.name, item.name) ?? '未命名';
  if (PERSONAL.includes(type)) return '我的聊天室';
  if (SYSTEM.includes(type)) return '系统聊天室';
  if (type === 'SERVICE_MEMBER') return '团队聊天室';
  return firstText(item.name) ?? '未命名';
}

function roomAvatar(type: RoomType, item: Obj, contact: Obj | undefined, detail: boolean): string | undefined {
  const own = type === 'SERVICES' ? text(contact?.avatarId) : text(item.avatarId) ?? (detail ? undefined : text(item.homePagePicId));
  if (PERSONAL.includes(type)) return getCurrentUserAvatar() ?? own;
  if (SYSTEM.includes(type)) return SYSTEM_ROOM_AVATAR;
  if (type === 'SERVICE_MEMBER') return getCurrentTenantAvatar() ?? own;
  return own;
}

function avatarLook(type: RoomType, name: string): Pick<ChatRoom, 'avatarText' | 'avatarBg'> {
  if (PERSONAL.includes(type)) return { avatarText: '我', avatarBg: '#5DADE2' };
  if (SYSTEM.includes(type)) return { avatarText: '系', avatarBg: '#5DADE2' };
  if (type === 'SERVICE_MEMBER') return { avatarText: '团', avatarBg: '#256D67' };
  const first = Array.from(name.trim())[0];
  return first ? { avatarText: first } : {};
}

/** The last message as compact JSON with a fixed key order; no last message gives an empty text. */
export function lastMessageText(lastMessage: unknown): string {
  if (!isObj(lastMessage)) return '';
  const out: Obj = {};
  if (text(lastMessage.type)) out.type = lastMessage.type;
  if ('content' in lastMessage) out.content = lastMessage.content ?? null;
  if (text(lastMessage.sourceType)) out.sourceType = lastMessage.sourceType;
  if (lastMessage.sendTime !== null && lastMessage.sendTime !== undefined) out.sendTime = lastMessage.sendTime;
  if (text(lastMessage.senderId)) out.senderId = lastMessage.senderId;
  if (text(lastMessage.senderName)) out.senderName = lastMessage.senderName;
  return Object.keys(out).length > 0 ? JSON.stringify(out) : '';
}

/**
 * Who wrote the last message, for the preview's prefix: the user's own message (under any of the user's ids)
 * is "me"; a colleague's is a secretary's, named by the message's sender, never by the room's customer.
 */
function lastWriter(last: Obj | undefined): Pick<ChatRoom, 'messageSource' | 'secretaryName'> {
  const senderId = trimmed(last?.senderId);
  if (senderId && getOwnIds().has(senderId)) return { messageSource: 'me' };
  const messageSource = classifySender(last?.sourceType);
  const name = messageSource === 'secretary' ? text(last?.senderName) : undefined;
  return name ? { messageSource, secretaryName: name } : { messageSource };
}

function setIf<K extends keyof ChatRoom>(room: ChatRoom, key: K, value: ChatRoom[K] | undefined): void {
  if (value !== undefined) room[key] = value;
}

function baseRoom(item: Obj, serviceNumberId: string | undefined, detail: boolean): ChatRoom | null {
  const id = trimmed(item.id);
  if (!id) return null;
  const roomType = normalizeBackendRoomType(item.type);
  const contact = isObj(item.contactInfo) ? item.contactInfo : undefined;
  const last = isObj(item.lastMessage) ? item.lastMessage : undefined;
  const name = roomName(roomType, item, contact);
  const unreadCount = Math.max(0, int(item.unreadCount) ?? 0);
  const lastTime = isoText(last?.sendTime);
  const room: ChatRoom = {
    id,
    name,
    ...avatarLook(roomType, name),
    lastMessage: lastMessageText(last),
    time: lastTime || isoText(item.updateTime),
    // The room's last activity: its last message. The backend moves its own update time on every change
    // (a read, a claim, a check), which is no activity the list should sort or date the room by.
    updateTime: lastTime || isoText(item.updateTime),
    status: normalizeRoomStatus(item.status),
    roomType,
    ...lastWriter(last),
    unreadCount,
    isRead: unreadCount <= 0,
    isPinned: bool(item.isTop),
    isMuted: bool(item.isMute),
    isFavorite: false,
    hasDraft: false,
    serviceStartedAt: null,
  };
  setIf(room, 'tenantId', text(item.tenantId));
  setIf(room, 'bffType', text(item.type));
  setIf(room, 'avatar', roomAvatar(roomType, item, contact, detail));
  setIf(room, 'lastSequence', int(item.lastSequence));
  setIf(room, 'sessionStatus', normalizeSessionStatus(item.sessionStatus));
  const check = isObj(item.serviceRoomCheckData) ? item.serviceRoomCheckData : undefined;
  const lastSession = isObj(check?.lastSession) ? check.lastSession : undefined;
  setIf(room, 'sessionId', text(item.sessionId) ?? text(lastSession?.id));
  setIf(room, 'contactType', text(contact?.contactType));
  setIf(room, 'customerId', text(contact?.id));
  setIf(room, 'contactId', text(contact?.id));
  setIf(room, 'customerStatus', text(contact?.status));
  setIf(room, 'memberCount', int(item.memberCount));
  setIf(room, 'serviceNumberId', text(item.serviceNumberId) ?? text(serviceNumberId));
  setIf(room, 'agentId', text(item.agentId));
  setIf(room, 'agentName', text(item.agentName));
  setIf(room, 'ownerId', text(item.ownerId));
  setIf(room, 'sponsorId', text(item.sponsorId));
  if (item.isTransfer !== undefined && item.isTransfer !== null) room.isTransfer = bool(item.isTransfer);
  setIf(room, 'transferReason', text(item.transferReason));
  setIf(room, 'mergeTargetRoomId', trimmed(item.mergeTargetRoomId));
  return room;
}

export function mapRoomListItem(item: unknown, serviceNumberId?: string): ChatRoom | null {
  return isObj(item) ? baseRoom(item, serviceNumberId, false) : null;
}

const intOrNull = (value: unknown) => int(value) ?? null;
const textOrNull = (value: unknown) => text(value) ?? null;

export function mapRoomMember(member: unknown): RoomMember | null {
  if (!isObj(member)) return null;
  const memberId = text(member.memberId);
  if (!memberId) return null;
  const user = isObj(member.userInfo) ? member.userInfo : undefined;
  return {
    id: textOrNull(member.id),
    memberId,
    openId: text(member.openId) ?? text(user?.openId) ?? null,
    type: textOrNull(member.type),
    roomId: textOrNull(member.roomId),
    tenantId: textOrNull(member.tenantId),
    serviceNumberId: textOrNull(member.serviceNumberId),
    status: textOrNull(member.status),
    privilege: textOrNull(member.privilege),
    lastReadSequence: intOrNull(member.lastReadSequence),
    lastReceivedSequence: intOrNull(member.lastReceivedSequence),
    firstSequence: intOrNull(member.firstSequence),
    userInfo: user
      ? { id: textOrNull(user.id), openId: textOrNull(user.openId), name: textOrNull(user.name), avatarId: textOrNull(user.avatarId) }
      : null,
  };
}

function serviceRoomCheck(check: Obj): ServiceRoomCheckData {
  const out: ServiceRoomCheckData = {};
  if (typeof check.useConsultAI === 'boolean') out.useConsultAI = check.useConsultAI;
  if (typeof check.useAssistAI === 'boolean') out.useAssistAI = check.useAssistAI;
  if (isObj(check.lastSession)) {
    const s = check.lastSession;
    out.lastSession = {
      sessionId: text(s.id), customerId: text(s.customerId), agentId: text(s.agentId), startTime: s.startTime, serviceTime: s.serviceTime,
      status: text(s.status),
    };
  }
  return out;
}

/** The room detail: the list fields plus the task link, the service check and the members. */
export function mapRoomItem(item: unknown, serviceNumberId?: string): ChatRoom | null {
  if (!isObj(item)) return null;
  const room = baseRoom(item, serviceNumberId, true);
  if (!room) return null;
  room.hasFailed = false;
  setIf(room, 'businessId', text(item.businessId));
  if (isObj(item.serviceRoomCheckData)) {
    room.serviceRoomCheckData = serviceRoomCheck(item.serviceRoomCheckData);
    const session = room.serviceRoomCheckData.lastSession;
    if (!room.customerId && session?.customerId) {
      room.customerId = session.customerId;
      room.contactId = session.customerId;
    }
    room.serviceStartedAt = millis(session?.startTime) ?? null;
  }
  if (Array.isArray(item.members)) room.members = item.members.map(mapRoomMember).filter((m): m is RoomMember => m !== null);
  return room;
}
