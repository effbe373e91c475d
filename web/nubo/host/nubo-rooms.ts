// Finding the rooms and people a mini-app names by id, in the chat store's room list.
import type { ChatRoom, RoomMember } from '@/data/records';
import { isCustomerMember } from './nubo-opener';

const trim = (value: string | null | undefined): string => (typeof value === 'string' ? value.trim() : '');

/** The first room whose customer or own id is the open id. */
export const findRoomByOpenId = (rooms: readonly ChatRoom[], openId: string): ChatRoom | undefined =>
  openId ? rooms.find((room) => room.customerId === openId || room.id === openId) : undefined;

/** The first room whose customer, contact or own id is the (trimmed) id: the customer chat of that person. */
export function findContactRoom(rooms: readonly ChatRoom[], id: string): ChatRoom | undefined {
  const wanted = id.trim();
  return wanted ? rooms.find((room) => room.customerId === wanted || room.contactId === wanted || room.id === wanted) : undefined;
}

/** The first member, over the rooms and their members in order, that one of whose ids is the (trimmed) id. */
export function findMember(rooms: readonly ChatRoom[], id: string): RoomMember | undefined {
  const wanted = id.trim();
  if (!wanted) return undefined;
  for (const room of rooms) {
    const member = (room.members ?? []).find((m) => [m.openId, m.userInfo?.openId, m.userInfo?.id, m.memberId, m.id].some((value) => trim(value) === wanted));
    if (member) return member;
  }
  return undefined;
}

export interface NuboUser {
  openId: string;
  nickName: string;
  alias: string;
  userType: 'contact' | 'employee';
  image: string;
}

export function roomUser(room: ChatRoom): NuboUser {
  return { openId: room.customerId || room.id, nickName: room.name, alias: room.name, userType: room.roomType === 'SERVICE_MEMBER' ? 'employee' : 'contact', image: room.avatar ?? '' };
}

export function memberUser(member: RoomMember, searchedId: string, image: string): NuboUser {
  const openId = trim(member.openId) || trim(member.userInfo?.openId) || searchedId;
  const name = trim(member.userInfo?.name) || openId || member.memberId;
  return { openId, nickName: name, alias: name, userType: isCustomerMember(member) ? 'contact' : 'employee', image };
}
