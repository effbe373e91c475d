// How rooms that arrive (local lists, server pages, snapshots) are laid over the rooms already held.
// Local-only flags, a known agent session and a real preview are never lost to a poorer copy.
import type { ChatRoom, RoomMember } from '@/data/records';
import { isPlaceholderPreview } from '../chat/message-preview';
import { isGroupRoom } from '@/data/records/room-model';

const timeOf = (value: unknown): number => {
  if (typeof value !== 'string' || !value) return 0;
  const parsed = Date.parse(value);
  return Number.isNaN(parsed) ? 0 : parsed;
};

// Rooms are replaced, never changed in place, so a room's parsed time can be kept with it: a list
// of thousands is re-sorted on every incoming message.
const parsedTimes = new WeakMap<object, number>();

/** A room's time for sorting: `updateTime`, else `time`; missing or unparsable counts as 0. */
export function roomTime(room: Pick<ChatRoom, 'updateTime' | 'time'>): number {
  const cached = parsedTimes.get(room);
  if (cached !== undefined) return cached;
  const time = timeOf(room.updateTime) || timeOf(room.time);
  parsedTimes.set(room, time);
  return time;
}

/** Newest first, stable. */
export function sortRooms(rooms: readonly ChatRoom[]): ChatRoom[] {
  const times = rooms.map(roomTime);
  if (times.every((time, i) => i === 0 || times[i - 1]! >= time)) return [...rooms];
  return rooms
    .map((room, index) => ({ room, index, time: times[index]! }))
    .sort((a, b) => b.time - a.time || a.index - b.index)
    .map(({ room }) => room);
}

const hasSequence = (member: RoomMember): boolean =>
  [member.lastReadSequence, member.lastReceivedSequence, member.firstSequence].some((v) => typeof v === 'number' && Number.isFinite(v));

function mergeMembers(existing: RoomMember[] | undefined, incoming: RoomMember[] | undefined): RoomMember[] | undefined {
  if (!existing?.length) return incoming ?? existing;
  if (!incoming?.length) return existing;
  const held = existing.filter(hasSequence).length;
  const fresh = incoming.filter(hasSequence).length;
  if ((existing.length > incoming.length && held >= fresh) || held > fresh) return existing;
  return incoming;
}

const hydratedBy = (room: ChatRoom): boolean =>
  !!room.name?.trim() || !!room.avatar || !!room.customerId || !!room.contactId;

const SESSION_FIELDS = ['sessionId', 'agentId', 'agentName', 'serviceStartedAt', 'serviceRoomCheckData'] as const;

/** An incoming copy of a room over the held one. */
export function mergeRoom(existing: ChatRoom | undefined, incoming: ChatRoom, options: { preserveReadState?: boolean } = {}): ChatRoom {
  const hydrationStatus = incoming.hydrationStatus ?? (hydratedBy(incoming) ? 'hydrated' : existing?.hydrationStatus);
  if (!existing) return withOptional({ ...incoming }, 'hydrationStatus', hydrationStatus);
  const merged: ChatRoom = { ...existing, ...incoming };
  withOptional(merged, 'hydrationStatus', hydrationStatus);
  if (isPlaceholderPreview(incoming.lastMessage) && !isPlaceholderPreview(existing.lastMessage)) {
    merged.lastMessage = existing.lastMessage;
    merged.time = existing.time;
    merged.updateTime = existing.updateTime;
    merged.messageSource = existing.messageSource;
  }
  merged.isFavorite = incoming.isFavorite ?? existing.isFavorite;
  withOptional(merged, 'isVip', incoming.isVip ?? existing.isVip);
  merged.isPinned = existing.isPinned ?? incoming.isPinned;
  merged.hasDraft = existing.hasDraft ?? incoming.hasDraft;
  withOptional(merged, 'hasFailed', existing.hasFailed ?? incoming.hasFailed);
  withOptional(merged, 'handover', existing.handover ?? incoming.handover);
  withOptional(merged, 'members', mergeMembers(existing.members, incoming.members));
  if (options.preserveReadState) {
    merged.unreadCount = existing.unreadCount ?? incoming.unreadCount;
    merged.isRead = existing.isRead ?? incoming.isRead;
    withOptional(merged, 'lastReadMessageId', existing.lastReadMessageId ?? incoming.lastReadMessageId);
  }
  if (existing.sessionStatus === 'AgentActive' && incoming.sessionStatus !== 'AgentActive') {
    merged.sessionStatus = existing.sessionStatus;
    for (const key of SESSION_FIELDS) withOptional(merged, key, existing[key]);
  } else if (existing.sessionStatus === 'AgentActive' && incoming.sessionStatus === 'AgentActive') {
    for (const key of SESSION_FIELDS) withOptional(merged, key, incoming[key] ?? existing[key]);
  }
  return merged;
}

function withOptional<K extends keyof ChatRoom>(room: ChatRoom, key: K, value: ChatRoom[K] | undefined): ChatRoom {
  if (value === undefined) delete room[key];
  else room[key] = value;
  return room;
}

/** Several lists merged by id in the order given (later copies over earlier ones), sorted. */
export function mergeRoomLists(...lists: ReadonlyArray<readonly ChatRoom[]>): ChatRoom[] {
  const byId = new Map<string, ChatRoom>();
  for (const list of lists) for (const room of list) byId.set(room.id, mergeRoom(byId.get(room.id), room));
  return sortRooms([...byId.values()]);
}

/** Incoming rooms over a held list: no held room is dropped; open windows keep their read state. */
export function mergeIntoHeldList(held: readonly ChatRoom[], incoming: readonly ChatRoom[], openWindowIds: readonly string[] = []): ChatRoom[] {
  const open = new Set(openWindowIds);
  const byId = new Map<string, ChatRoom>(held.map((room) => [room.id, room]));
  for (const room of incoming) byId.set(room.id, mergeRoom(byId.get(room.id), room, { preserveReadState: open.has(room.id) }));
  return sortRooms([...byId.values()]);
}

/** Favourite and VIP flags from the local projection win where it sets them. */
export function applyLocalOverlay(rooms: readonly ChatRoom[], projection: readonly ChatRoom[]): ChatRoom[] {
  if (!projection.length) return [...rooms];
  const local = new Map(projection.map((room) => [room.id, room]));
  return rooms.map((room) => {
    const mine = local.get(room.id);
    if (!mine) return room;
    const next = { ...room };
    if (mine.isFavorite !== undefined && mine.isFavorite !== null) next.isFavorite = mine.isFavorite;
    if (mine.isVip !== undefined && mine.isVip !== null) next.isVip = mine.isVip;
    return next;
  });
}

/** A removed room leaves the lists, except a group, which stays to show that it was left. */
export function dropDeletedRooms(rooms: readonly ChatRoom[]): ChatRoom[] {
  return rooms.filter((room) => room.status !== 'Delete' || isGroupRoom(room));
}

export interface StaleRobotRoom {
  roomId: string;
  localSessionStatus?: string;
  localStatus?: string;
  localAgentId?: string;
  incomingSessionStatus?: string;
  incomingStatus?: string;
  incomingAgentId?: string;
}

/** A robot page never overwrites a room that an agent serves here: those rooms are taken out of it. */
export function guardRobotPage(robotRooms: readonly ChatRoom[], held: readonly ChatRoom[]): { rooms: ChatRoom[]; dropped: StaleRobotRoom[] } {
  const byId = new Map(held.map((room) => [room.id, room]));
  const rooms: ChatRoom[] = [];
  const dropped: StaleRobotRoom[] = [];
  for (const room of robotRooms) {
    const local = byId.get(room.id);
    if (local?.sessionStatus === 'AgentActive') {
      dropped.push({
        roomId: room.id, localSessionStatus: local.sessionStatus, localStatus: local.status, localAgentId: local.agentId,
        incomingSessionStatus: room.sessionStatus, incomingStatus: room.status, incomingAgentId: room.agentId,
      });
    } else {
      rooms.push(room);
    }
  }
  return { rooms, dropped };
}

export interface RoomLists {
  rooms: ChatRoom[];
  robotRooms: ChatRoom[];
  lineGroupRooms: ChatRoom[];
}

/** Which list a room belongs in now; a removed room only stays among the groups. */
export function listOfRoom(room: ChatRoom): keyof RoomLists | null {
  if (isGroupRoom(room)) return 'lineGroupRooms';
  if (room.status === 'Delete') return null;
  return room.sessionStatus === 'RobotActive' ? 'robotRooms' : 'rooms';
}

const findHeld = (lists: RoomLists, id: string): ChatRoom | undefined =>
  lists.rooms.find((r) => r.id === id) ?? lists.robotRooms.find((r) => r.id === id) ?? lists.lineGroupRooms.find((r) => r.id === id);

/** Full copies of rooms put where they now belong: taken out of every list, merged, put back, sorted. */
export function upsertRoomsIntoLists(lists: RoomLists, incoming: readonly ChatRoom[]): RoomLists {
  const ids = new Set(incoming.map((room) => room.id));
  const next: RoomLists = {
    rooms: lists.rooms.filter((r) => !ids.has(r.id)),
    robotRooms: lists.robotRooms.filter((r) => !ids.has(r.id)),
    lineGroupRooms: lists.lineGroupRooms.filter((r) => !ids.has(r.id)),
  };
  for (const room of incoming) {
    const merged = mergeRoom(findHeld(lists, room.id), room);
    const target = listOfRoom(merged);
    if (target) next[target].push(merged);
  }
  return { rooms: sortRooms(next.rooms), robotRooms: sortRooms(next.robotRooms), lineGroupRooms: sortRooms(next.lineGroupRooms) };
}

/** Rooms in logs: the first 30, each "id:tenant:serviceNumber:updateTime". */
export function roomsForLog(rooms: readonly ChatRoom[]): string[] {
  return rooms.slice(0, 30).map((r) => `${r.id}:${r.tenantId || 'no-tenant'}:${r.serviceNumberId || 'no-sn'}:${r.updateTime || 'no-time'}`);
}
