// The rooms the memos link to: the chat store's rooms, the rooms fetched one by one because the store
// did not hold them, and for customers whose chat room neither knows, a stand-in customer room built
// from the customer. A service room of a known customer shows the customer's name and avatar.
import type { ChatRoom, CrmClient, TodoItem } from '@/data/records';

const clientName = (client: CrmClient): string => client.alias?.trim() || client.name;

function placeholderRoom(roomId: string, client: CrmClient): ChatRoom {
  const updated = client.lastInteraction instanceof Date && !Number.isNaN(client.lastInteraction.getTime()) ? client.lastInteraction.toISOString() : '';
  return {
    id: roomId,
    name: clientName(client),
    ...(client.avatar ? { avatar: client.avatar } : {}),
    contactId: client.id,
    customerId: client.id,
    ...(client.serviceNumberId ? { serviceNumberId: client.serviceNumberId } : {}),
    lastMessage: '',
    time: '',
    updateTime: updated,
    status: 'serving',
    roomType: 'SERVICES',
    unreadCount: client.unreadCount,
    isRead: client.unreadCount === 0,
    messageSource: 'customer',
    isPinned: false,
    isMuted: false,
    isFavorite: false,
    hasDraft: false,
    handover: { status: 'idle' },
  };
}

/** The related room ids of the memos that none of the known rooms carry. */
export function missingRoomIds(todos: readonly TodoItem[], known: readonly ChatRoom[]): string[] {
  const have = new Set(known.map((room) => room.id));
  const wanted = new Set<string>();
  for (const todo of todos) if (todo.relatedChatRoomId && !have.has(todo.relatedChatRoomId)) wanted.add(todo.relatedChatRoomId);
  return [...wanted];
}

export function linkedRoomList(storeRooms: readonly ChatRoom[], fetched: readonly ChatRoom[], clients: readonly CrmClient[]): ChatRoom[] {
  const byRoom = new Map<string, CrmClient>();
  for (const client of clients) if (client.chatRoomId) byRoom.set(client.chatRoomId, client);
  const rooms: ChatRoom[] = [];
  const seen = new Set<string>();
  for (const room of [...storeRooms, ...fetched]) {
    if (seen.has(room.id)) continue;
    seen.add(room.id);
    const client = room.roomType === 'SERVICES' ? byRoom.get(room.id) : undefined;
    rooms.push(client ? { ...room, name: clientName(client), ...(client.avatar ? { avatar: client.avatar } : {}) } : room);
  }
  for (const [roomId, client] of byRoom) {
    if (!seen.has(roomId)) rooms.push(placeholderRoom(roomId, client));
  }
  return rooms;
}
