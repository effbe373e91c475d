// A customer's service chat room: among the agent's own rooms first, else by the room ids the customer's
// detail names, fetched one by one. Shared by the customers page, the profile and the global search.
import type { ChatRoom, ContactDetail } from '@/data/records';
import { isServiceRoom } from '@/data/records/room-model';

export interface RoomLookup {
  listMyChatRooms(): Promise<ChatRoom[]>;
  getRoomById(id: string, options: { refresh: boolean }): Promise<ChatRoom | null>;
  getCustomerDetailById(id: string, options: { serviceNumberId?: string }): Promise<Partial<ContactDetail> | null>;
}

export interface CustomerRoomQuery {
  id: string;
  serviceNumberId?: string;
  chatRoomId?: string;
}

/** A service room of the customer's service number whose customer or contact is the customer. */
export function roomMatchesCustomer(room: ChatRoom | null | undefined, customer: CustomerRoomQuery): room is ChatRoom {
  if (!room || !room.serviceNumberId || !customer.serviceNumberId) return false;
  if (!isServiceRoom(room) || room.serviceNumberId !== customer.serviceNumberId) return false;
  return room.customerId === customer.id || room.contactId === customer.id;
}

/** The candidate room ids in order, trimmed, without blanks and repeats. */
export function candidateRoomIds(chatRoomId: string | undefined, detail: Partial<ContactDetail> | null): string[] {
  const ids = [chatRoomId, detail?.serviceRoomId, detail?.roomId, ...(detail?.scopes ?? []).map((s) => s.roomId)];
  const seen = new Set<string>();
  for (const id of ids) {
    const value = typeof id === 'string' ? id.trim() : '';
    if (value) seen.add(value);
  }
  return [...seen];
}

export async function resolveCustomerChatRoom(lookup: RoomLookup, customer: CustomerRoomQuery): Promise<string | null> {
  const rooms = await lookup.listMyChatRooms();
  const known = customer.chatRoomId ? rooms.find((r) => r.id === customer.chatRoomId) : undefined;
  if (roomMatchesCustomer(known, customer)) return known.id;
  const listed = rooms.find((r) => roomMatchesCustomer(r, customer));
  if (listed) return listed.id;
  const detail = await lookup.getCustomerDetailById(customer.id, { serviceNumberId: customer.serviceNumberId });
  for (const id of candidateRoomIds(customer.chatRoomId, detail)) {
    const room = rooms.find((r) => r.id === id) ?? (await lookup.getRoomById(id, { refresh: true }).catch(() => null));
    if (roomMatchesCustomer(room, customer)) return room.id;
  }
  return null;
}
