// The data the chat store works with: the members of the data client it calls, plus the backend room
// pages and the group synchronisation that the room lists page through. The store reads them only
// through `chatData()`, so a test can put a development-backend-backed facade in their place.
import type { ChatMessage, ChatRoom } from '@/data/records';
import {
  listBasicChatRooms, listMyChatRoomsWithRefresh, listRobotChatRoomsWithRefresh, syncWeightedChatRooms,
  type OutgoingMessage, type RoomListOptions, type RoomListResult, type WeightedSyncOptions, type WeightedSyncResult,
} from '@/data/backend-api';
import { storingRooms } from '@/data/bff/listed-rooms';
import type { DbClient } from '@/transport/db-client';
import type { MessageAck } from './message-merge';
import type { ServiceCheck } from './session-rules';

export type Unsubscribe = () => void;

export interface MessageQuery {
  pageSize: number;
  sequence: number;
  localOnly?: boolean;
}

/** The `chat` member of the data client, as far as the store uses it; optional members are tested before use. */
export interface ChatFacade {
  listMyChatRooms(): Promise<ChatRoom[]>;
  listRobotChatRooms(): Promise<ChatRoom[]>;
  listLineGroupChatRooms(): Promise<ChatRoom[]>;
  listLineGroupChatRoomsWithPagination?(options: { limit: number; cursor?: { updateTime: string; id: string } }): Promise<{ rooms: ChatRoom[]; hasMore: boolean }>;
  countLineGroupChatRooms?(): Promise<number>;
  listBasicChatRooms(): Promise<ChatRoom[]>;
  hydrateRoomsWithCrmProjection?(rooms: ChatRoom[]): Promise<ChatRoom[]>;
  getLatestMessageSequenceByRoomIds?(roomIds: string[]): Promise<Record<string, number>>;
  prefetchRoomMessagesBatch?(roomIds: string[]): Promise<unknown>;
  getRoomById(roomId: string, options?: { refresh?: boolean }): Promise<ChatRoom | null>;
  updateRoomState(roomId: string, patch: Record<string, unknown>): Promise<void>;
  /** The handler gets the messages handled together (a stored batch) in one call, in arrival order. */
  subscribeAllRoomMessages(handler: (messages: readonly ChatMessage[]) => void): Unsubscribe;
  subscribeRoomMessages(roomId: string, handler: (messages: readonly ChatMessage[]) => void): Unsubscribe;
  subscribeRoomMessageAcks(roomId: string, handler: (ack: MessageAck) => void): Unsubscribe;
  /** Every send the backend answered, also one that came after the send had timed out here. */
  onSendAcknowledged?(listener: (ack: MessageAck & { roomId: string }) => void): Unsubscribe;
  listLocalRoomMessages?(roomId: string, query: MessageQuery): Promise<ChatMessage[]>;
  listRoomMessages(roomId: string, query: MessageQuery): Promise<ChatMessage[]>;
  sendMessage(input: OutgoingMessage): Promise<ChatMessage>;
  /** Stores a message that could not go as failed, without sending it. */
  keepUnsentMessage(input: OutgoingMessage): Promise<ChatMessage>;
  deleteMessageLocally(roomId: string, messageId: string): Promise<unknown>;
  recallMessage(roomId: string, messageId: string): Promise<unknown>;
  markRoomAsRead(roomId: string): Promise<unknown>;
  checkServiceRoom(roomId: string): Promise<ServiceCheck | null | undefined>;
  startService(roomId: string): Promise<unknown>;
  takeoverService(roomId: string): Promise<unknown>;
  takeoverRobotService(roomId: string): Promise<unknown>;
  stopService(request: Record<string, unknown>): Promise<unknown>;
}

export interface CrmFacade {
  addFavoriteClient(input: { clientId: string }): Promise<unknown>;
  removeFavoriteClient(clientId: string): Promise<unknown>;
  bindVipClient(input: { clientId: string }): Promise<unknown>;
  unbindVipClient(input: { clientId: string }): Promise<unknown>;
}

export interface AuthFacade {
  getTenantUnreadSummary?(tenantId: string, serviceNumberId: string): Promise<{ messageTabUnread?: number } | null>;
}

/** The backend room pages the lists page through, and the background group synchronisation. */
export interface RoomPages {
  processingPage(options: WeightedSyncOptions): Promise<WeightedSyncResult>;
  donePage(options: RoomListOptions): Promise<RoomListResult>;
  robotPage(options: RoomListOptions): Promise<RoomListResult>;
  basicRooms(): Promise<ChatRoom[]>;
  syncLineGroupRooms(options: { forceFullSync: boolean }): Promise<unknown>;
}

export interface ChatData {
  chat: ChatFacade;
  crm: CrmFacade;
  auth: AuthFacade;
  pages: RoomPages;
}

/** The backend room pages of the lists, each page's rooms kept in the given database as they come; group synchronisation writes there too. */
export function backendRoomPages(db: () => Promise<DbClient>, syncGroups: (options: { forceFullSync: boolean }) => Promise<unknown>): RoomPages {
  return {
    processingPage: storingRooms(db, syncWeightedChatRooms, (page) => page.rooms),
    donePage: storingRooms(db, listMyChatRoomsWithRefresh, (page) => page.rooms),
    robotPage: storingRooms(db, listRobotChatRoomsWithRefresh, (page) => page.rooms),
    basicRooms: storingRooms(db, listBasicChatRooms, (rooms) => rooms),
    syncLineGroupRooms: syncGroups,
  };
}

let source: (() => ChatData) | null = null;

/** Installed once when the data client exists; tests install their own. */
export function installChatData(read: (() => ChatData) | null): void {
  source = read;
}

export function chatData(): ChatData {
  if (!source) throw new Error('[ChatStore] data client not installed');
  return source();
}

export type { OutgoingMessage };
