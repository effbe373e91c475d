// Room lists and single rooms from the backend.
import { chatRoomOperations, type OperationRecord } from '../../transport/operations';
import {
  getBasicRoomIds,
  getCurrentEmployeeId,
  getCurrentServiceNumberId,
  getCurrentTenantId,
  mapRoomItem,
  mapRoomListItem,
  type ChatRoom,
} from '../records';
import { text } from '@/utilities/values';
import { callOperation, dataObject, finiteNumber, itemsOf, requireSuccess } from './envelope';

export interface RoomListOptions {
  pageSize?: number;
  refreshTime?: number;
}

export interface RoomListResult {
  rooms: ChatRoom[];
  refreshTime: number;
  hasNextPage: boolean;
}

interface RoomListKind {
  tag: string;
  operation: OperationRecord;
  failure: string;
  /** Drops answer items before mapping (the LINE-group list's tenant filter). */
  keep?: (items: unknown[]) => unknown[];
}

const DEFAULT_ROOM_PAGE_SIZE = 15;
const LOGGED_ROOM_KEYS = 30;

function mapRooms(items: unknown[], serviceNumberId: string): ChatRoom[] {
  return items.map((item) => mapRoomListItem(item, serviceNumberId || undefined)).filter((r): r is ChatRoom => r !== null);
}

async function fetchRoomList(kind: RoomListKind, options: RoomListOptions = {}): Promise<RoomListResult> {
  const request = {
    pageSize: options.pageSize ?? DEFAULT_ROOM_PAGE_SIZE,
    refreshTime: Math.max(0, finiteNumber(options.refreshTime) ?? 0),
    serviceNumberId: getCurrentServiceNumberId(),
  };
  console.info(`[chat] [${kind.tag}][request]`, request);
  try {
    const envelope = await callOperation(kind.operation, { request });
    requireSuccess(envelope, kind.failure);
    const data = dataObject(envelope);
    const items = itemsOf(data);
    const rooms = mapRooms(kind.keep ? kind.keep(items) : items, request.serviceNumberId);
    const result = { rooms, refreshTime: finiteNumber(data.refreshTime) ?? request.refreshTime, hasNextPage: data.hasNextPage === true };
    console.info(`[chat] [${kind.tag}][response]`, { refreshTime: result.refreshTime, hasNextPage: result.hasNextPage, count: rooms.length });
    return result;
  } catch (error) {
    console.error(`[chat] [${kind.tag}][error]`, error);
    throw error;
  }
}

const itemField = (item: unknown, key: string): string | undefined =>
  item && typeof item === 'object' ? text((item as Record<string, unknown>)[key])?.trim() : undefined;

/** LINE groups shared across teams come back in every team's list; only this team's (or unowned) groups stay. */
function keepCurrentTenant(items: unknown[]): unknown[] {
  const tenantId = getCurrentTenantId();
  const kept = items.filter((item) => {
    const owner = itemField(item, 'tenantId');
    return !owner || owner === tenantId;
  });
  console.info('[chat] [LineGroupList][tenant-filter]', {
    tenantId,
    received: items.length,
    kept: kept.length,
    dropped: items.length - kept.length,
    keptRooms: kept
      .slice(0, LOGGED_ROOM_KEYS)
      .map((item) => `${itemField(item, 'id') ?? ''}:${itemField(item, 'tenantId') ?? 'no-tenant'}:${itemField(item, 'serviceNumberId') ?? 'no-sn'}`),
  });
  return kept;
}

const MY_ROOMS: RoomListKind = { tag: 'EndRoomList', operation: chatRoomOperations.listMyChatRooms, failure: '获取聊天室列表失败' };
const ROBOT_ROOMS: RoomListKind = { tag: 'RobotRoomList', operation: chatRoomOperations.listRobotChatRooms, failure: '获取机器人聊天室列表失败' };
const LINE_GROUP_ROOMS: RoomListKind = {
  tag: 'LineGroupList',
  operation: chatRoomOperations.listLineGroupChatRooms,
  failure: '获取群组聊天室列表失败',
  keep: keepCurrentTenant,
};

export const listMyChatRoomsWithRefresh = (options?: RoomListOptions) => fetchRoomList(MY_ROOMS, options);
export const listRobotChatRoomsWithRefresh = (options?: RoomListOptions) => fetchRoomList(ROBOT_ROOMS, options);
export const listLineGroupChatRoomsWithRefresh = (options?: RoomListOptions) => fetchRoomList(LINE_GROUP_ROOMS, options);
export const listMyChatRooms = async (options?: RoomListOptions) => (await listMyChatRoomsWithRefresh(options)).rooms;
export const listRobotChatRooms = async (options?: RoomListOptions) => (await listRobotChatRoomsWithRefresh(options)).rooms;
export const listLineGroupChatRooms = async (options?: RoomListOptions) => (await listLineGroupChatRoomsWithRefresh(options)).rooms;

export interface WeightedSyncOptions {
  scope?: 'all' | 'mine';
  memberId?: string;
  weight?: number;
  pageIndex?: number;
  pageSize?: number;
  /** Tracing only: these go to the logs, never to the backend. */
  traceId?: string;
  source?: string;
  scopeSignature?: string;
}

export interface WeightedSyncResult {
  rooms: ChatRoom[];
  weight: number;
  totalCount: number;
  hasNextPage?: boolean;
}

export async function syncWeightedChatRooms(options: WeightedSyncOptions = {}): Promise<WeightedSyncResult> {
  const scope = options.scope ?? 'all';
  const weight = finiteNumber(options.weight) ?? 0;
  const trace = { traceId: options.traceId, source: options.source, scopeSignature: options.scopeSignature, scope };
  const memberId = text(options.memberId) ?? (scope === 'mine' ? getCurrentEmployeeId() ?? undefined : undefined);
  if (scope === 'mine' && !memberId) {
    console.warn('[chat] [WeightSyncRoomList][mine-missing-memberId]', trace);
    return { rooms: [], weight, totalCount: 0, hasNextPage: false };
  }
  const request: Record<string, unknown> = {
    pageIndex: options.pageIndex ?? 0,
    pageSize: options.pageSize ?? DEFAULT_ROOM_PAGE_SIZE,
    serviceNumberId: getCurrentServiceNumberId(),
    weight,
  };
  if (memberId) request.memberId = memberId;
  console.info('[chat] [WeightSyncRoomList][request]', { ...request, ...trace });
  try {
    const envelope = await callOperation(chatRoomOperations.syncWeightedChatRooms, { request });
    requireSuccess(envelope, '同步聊天室列表失败');
    const data = dataObject(envelope);
    const rooms = mapRooms(itemsOf(data), request.serviceNumberId as string);
    const result: WeightedSyncResult = {
      rooms,
      weight: finiteNumber(data.weight) ?? weight,
      totalCount: finiteNumber(data.totalCount) ?? rooms.length,
    };
    if (typeof data.hasNextPage === 'boolean') result.hasNextPage = data.hasNextPage;
    console.info('[chat] [WeightSyncRoomList][response]', { weight: result.weight, hasNextPage: result.hasNextPage, count: rooms.length, ...trace });
    return result;
  } catch (error) {
    console.error('[chat] [WeightSyncRoomList][error]', error, trace);
    throw error;
  }
}

async function fetchRoomItem(roomId: string): Promise<ChatRoom | null> {
  const envelope = await callOperation(chatRoomOperations.roomItem, { request: { roomId } });
  requireSuccess(envelope, `获取聊天室 ${roomId} 失败`);
  return mapRoomItem(envelope.data, getCurrentServiceNumberId() || undefined);
}

export async function getRoomById(roomId: string | null | undefined): Promise<ChatRoom | null> {
  const id = text(roomId)?.trim();
  return id ? fetchRoomItem(id) : null;
}

/** The account's own, the team's system and the team's member rooms; a room that fails is left out. */
export async function listBasicChatRooms(): Promise<ChatRoom[]> {
  const rooms = await Promise.all(
    getBasicRoomIds().map(async (roomId) => {
      try {
        return await fetchRoomItem(roomId);
      } catch (error) {
        console.warn('[chat] [BasicRoomList][roomItem-error]', { roomId, error });
        return null;
      }
    }),
  );
  return rooms.filter((room): room is ChatRoom => room !== null);
}
