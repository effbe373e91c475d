// For store tests: a facade whose answers the test sets, whose pushes the test makes, and which
// records what the store asked of it.
import type { ChatMessage, ChatRoom } from '@/data/records';
import type { ChatData, ChatFacade, MessageQuery } from '../chat-data';
import type { MessageAck } from '../message-merge';
import { createPlaceholderRoom } from '@/data/records/room-model';

export const roomOf = (id: string, patch: Partial<ChatRoom> = {}): ChatRoom => ({
  ...createPlaceholderRoom(id, new Date('2026-01-01T00:00:00Z')), name: id, hydrationStatus: 'hydrated', avatar: 'a', ...patch,
});

export const messageOf = (id: string, patch: Partial<ChatMessage> = {}): ChatMessage => ({
  id, roomId: 'r1', sender: 'customer', type: 'text', text: id, createdAt: Date.now(), status: 'sent', ...patch,
});

type Feed = (messages: readonly ChatMessage[]) => void;

export function scriptedChatData() {
  const calls: Array<[string, unknown[]]> = [];
  const feeds = { all: new Set<Feed>(), rooms: new Map<string, Feed>(), acks: new Map<string, (a: MessageAck) => void>() };
  const script = {
    myRooms: [] as ChatRoom[],
    robotRooms: [] as ChatRoom[],
    basicRooms: [] as ChatRoom[],
    remoteMessages: {} as Record<string, ChatMessage[]>,
    check: {} as Record<string, unknown> | Error,
    send: (input: { id?: string; text?: string }) => Promise.resolve(messageOf(input.id ?? 'x', { sender: 'me', text: input.text ?? '' })),
  };
  const record = (name: string) => (...args: unknown[]) => { calls.push([name, args]); };
  const chat: ChatFacade = {
    listMyChatRooms: async () => script.myRooms,
    listRobotChatRooms: async () => script.robotRooms,
    listLineGroupChatRooms: async () => [],
    listBasicChatRooms: async () => script.basicRooms,
    getRoomById: async (id) => script.myRooms.find((r) => r.id === id) ?? null,
    updateRoomState: async (...args) => record('updateRoomState')(...args),
    subscribeAllRoomMessages: (handler) => {
      feeds.all.add(handler);
      return () => feeds.all.delete(handler);
    },
    subscribeRoomMessages: (roomId, handler) => {
      feeds.rooms.set(roomId, handler);
      return () => feeds.rooms.delete(roomId);
    },
    subscribeRoomMessageAcks: (roomId, handler) => {
      feeds.acks.set(roomId, handler);
      return () => feeds.acks.delete(roomId);
    },
    listRoomMessages: async (roomId: string, query: MessageQuery) => {
      record('listRoomMessages')(roomId, query);
      return script.remoteMessages[roomId] ?? [];
    },
    sendMessage: (input) => {
      record('sendMessage')(input);
      return script.send(input);
    },
    keepUnsentMessage: async (input) => {
      record('keepUnsentMessage')(input);
      return messageOf(input.id ?? 'x', { sender: 'me', text: input.text ?? '', status: 'failed' });
    },
    deleteMessageLocally: async (...args) => record('deleteMessageLocally')(...args),
    recallMessage: async (...args) => record('recallMessage')(...args),
    markRoomAsRead: async (...args) => record('markRoomAsRead')(...args),
    checkServiceRoom: async (roomId) => {
      record('checkServiceRoom')(roomId);
      if (script.check instanceof Error) throw script.check;
      return script.check;
    },
    startService: async (...args) => record('startService')(...args),
    takeoverService: async (...args) => record('takeoverService')(...args),
    takeoverRobotService: async (...args) => record('takeoverRobotService')(...args),
    stopService: async (...args) => record('stopService')(...args),
  };
  const data: ChatData = {
    chat,
    crm: { addFavoriteClient: async () => undefined, removeFavoriteClient: async () => undefined, bindVipClient: async () => undefined, unbindVipClient: async () => undefined },
    auth: {},
    pages: {
      processingPage: async () => ({ rooms: [], weight: 0, totalCount: 0, hasNextPage: false }),
      donePage: async () => ({ rooms: [], refreshTime: 0, hasNextPage: false }),
      robotPage: async () => ({ rooms: [], refreshTime: 0, hasNextPage: false }),
      basicRooms: async () => [],
      syncLineGroupRooms: async () => undefined,
    },
  };
  return {
    data, script, calls, feeds,
    /** Pushes messages to the all-rooms feed as one batch. */
    push: (...messages: ChatMessage[]) => feeds.all.forEach((handler) => handler(messages)),
    called: (name: string) => calls.filter(([n]) => n === name).map(([, args]) => args),
  };
}
