// Where a mini-app was opened from, in the shape mini-apps read: the room it belongs to (its name, members,
// customer, service number and business) or the application list.
import type { ChatRoom, RoomMember } from '@/data/records';

export interface NuboRoomInfo {
  roomName: string;
  roomAvatar?: string;
  roomMembers: string[];
  roomOwnerId?: string;
  serviceId?: string;
  channel?: string;
}

export interface NuboOpenerUser {
  openId: string;
  nickName: string;
  alias: string;
  userType: string;
  image?: string;
  userAvatar?: string;
  avatar?: string;
  tags: string[];
}

export interface NuboOpener {
  openerScene: 'Room' | 'AppList';
  openerType: string;
  openerSource: string;
  id?: string;
  roomId?: string;
  roomType?: string;
  roomInfo?: NuboRoomInfo;
  userInfo?: NuboOpenerUser;
  businessObj?: NuboBusiness;
  objectInfo?: NuboBusiness;
  msgId?: string;
  msg?: string;
}

interface NuboBusiness {
  businessCode?: string;
  businessId?: string;
  ownerId?: string;
  customerId?: string;
  executorId?: string;
}

const OPENER_TYPES: ReadonlyArray<[string, readonly string[]]> = [
  ['mainFrame', ['AppList']],
  ['self', ['ACCOUNT_PERSON', 'PERSON', 'FRIEND', 'accountPerson', 'person']],
  ['system', ['KOVA_SYSTEM', 'BRELO_SYSTEM', 'SYSTEM', 'system']],
  ['business', ['BUSINESS', 'business']],
  ['group', ['DISCUSS', 'GROUP', 'LINE_GROUP', 'group', 'lineGroup']],
  ['serviceRoom', ['SERVICES', 'services']],
  ['serviceMember', ['SERVICE_MEMBER', 'serviceMember']],
];

/** The opener type mini-apps know for a room type; "unkonw" (the text mini-apps expect) for any other. */
export function resolveOpenerType(roomType: string | undefined): string {
  return OPENER_TYPES.find(([, types]) => roomType !== undefined && types.includes(roomType))?.[0] ?? 'unkonw';
}

const CUSTOMER_TYPES = new Set(['contact', 'customer', 'friend', 'visitor']);
const trim = (value: string | null | undefined): string => (typeof value === 'string' ? value.trim() : '');
/** A member that stands for the customer side of a room. */
export const isCustomerMember = (member: RoomMember): boolean => CUSTOMER_TYPES.has(trim(member.type).toLowerCase());

const unique = (values: string[]): string[] => [...new Set(values.filter(Boolean))];

function roomMembers(room: ChatRoom): string[] {
  const listed = (room as { roomMembers?: unknown }).roomMembers;
  const texts = Array.isArray(listed) ? unique(listed.filter((v): v is string => typeof v === 'string').map((v) => v.trim())) : [];
  if (texts.length) return texts;
  return unique((room.members ?? []).map((m) => trim(m.openId) || trim(m.userInfo?.openId) || (isCustomerMember(m) ? trim(m.userInfo?.id) || trim(m.memberId) : '')));
}

const ROOM_KINDS: Readonly<Record<string, string>> = {
  ACCOUNT_PERSON: 'accountPerson', KOVA_SYSTEM: 'system', BRELO_SYSTEM: 'system', SYSTEM: 'system', BUSINESS: 'business',
  GROUP: 'group', LINE_GROUP: 'group', DISCUSS: 'group', PERSON: 'person', FRIEND: 'person', SERVICE_MEMBER: 'serviceMember', SERVICES: 'services',
};

function roomName(room: ChatRoom, members: string[]): string {
  const kind = ROOM_KINDS[room.roomType] ?? room.roomType;
  if (kind === 'person' || kind === 'accountPerson') return '我的聊天室';
  if (kind === 'system') return '系統聊天室';
  if (kind === 'serviceMember') {
    const n = room.memberCount || members.length;
    return n ? `團隊聊天室(${n})` : '團隊聊天室';
  }
  if (kind === 'business') return [room.taskInfo?.name, room.name].find((v) => trim(v)) ?? '';
  return trim(room.name);
}

function roomOwnerId(room: ChatRoom): string | undefined {
  const customer = (room.members ?? []).find(isCustomerMember);
  const fromMember = customer && (trim(customer.openId) || trim(customer.userInfo?.openId) || trim(customer.userInfo?.id) || trim(customer.memberId));
  return fromMember || room.customerId || room.contactId || room.ownerId || undefined;
}

export function buildOpenerRoomInfo(room: ChatRoom): NuboRoomInfo {
  const members = roomMembers(room);
  const info: NuboRoomInfo = { roomName: roomName(room, members), roomAvatar: room.avatar, roomMembers: members, serviceId: room.serviceNumberId, channel: room.channel };
  if (resolveOpenerType(room.roomType) === 'serviceRoom') info.roomOwnerId = roomOwnerId(room);
  return info;
}

export function buildOpenerUserInfo(room: ChatRoom): NuboOpenerUser {
  return {
    openId: room.customerId || room.id,
    nickName: room.name,
    alias: room.name,
    userType: room.roomType === 'SERVICE_MEMBER' ? 'employee' : 'contact',
    image: room.avatar,
    userAvatar: room.avatar,
    avatar: room.avatar,
    tags: [],
  };
}

const appListOpener = (): NuboOpener => ({ openerScene: 'AppList', openerType: 'mainFrame', openerSource: 'mainFrame' });

export function buildNuboOpener(room: ChatRoom | undefined, userId: string | undefined): NuboOpener {
  if (!room) return appListOpener();
  const business = room.businessId || room.serviceNumberId;
  const businessObj: NuboBusiness = { businessCode: business, businessId: business, ownerId: userId, customerId: room.customerId, executorId: userId };
  return {
    openerScene: 'Room',
    openerType: resolveOpenerType(room.roomType),
    openerSource: 'roomToolbar',
    id: room.id,
    roomId: room.id,
    roomType: room.roomType,
    roomInfo: buildOpenerRoomInfo(room),
    userInfo: buildOpenerUserInfo(room),
    businessObj,
    objectInfo: businessObj,
  };
}

/** The opener of a mini-app picked from a message's menu: the room's, with the message. */
export function buildMessageOpener(room: ChatRoom, userId: string | undefined, message: { id: string; type: string; text: string }): NuboOpener {
  return { ...buildNuboOpener(room, userId), openerSource: 'message', msgId: message.id, ...(message.type === 'text' ? { msg: message.text } : {}) };
}
