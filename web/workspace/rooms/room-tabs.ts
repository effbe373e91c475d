// Which rooms each tab of the room list shows, in which order, and what the tab headers count.
// The store holds every list of the session; these rules narrow them to the team and service
// number on screen, to the user's role and processing scope, and sort them for reading.
import type { ChatRoom } from '@/data/records';
import type { ProcessingSnapshot } from '../chat/chat-state';
import {
  isEndedSession, isGroupRoom, isPersonalRoom, isRobotServedRoom, isServiceRoom, isSystemRoom, isTeamRoom,
} from '@/data/records/room-model';
import { roomTime } from './room-merge';
import type { ProcessingScope } from './scope-keys';

export const ROOM_LIST_TABS = ['robot', 'processing', 'done', 'group'] as const;
export type RoomListTab = (typeof ROOM_LIST_TABS)[number];
export type ListRole = 'owner' | 'secretary';

/** Where the list stands: the team and service number on screen and the team's fixed rooms. */
export interface ListPlace {
  tenantId?: string | null;
  serviceNumberId?: string | null;
  personalRoomId?: string | null;
  teamRoomId?: string | null;
  systemRoomId?: string | null;
}

/** The store's lists as the room list reads them. */
export interface ListSources {
  rooms: readonly ChatRoom[];
  robotRooms: readonly ChatRoom[];
  lineGroupRooms: readonly ChatRoom[];
  processingScopeSnapshot: ProcessingSnapshot | null;
  processingTotalCount: number | null;
  lineGroupTotalCount: number | null;
}

export interface ListViewer {
  role: ListRole;
  scope: ProcessingScope;
}

const known = (value: string | null | undefined): string | undefined => value?.trim() || undefined;

/** A room of another team or service number than the one on screen is not shown. */
export function inCurrentPlace(room: ChatRoom, place: ListPlace): boolean {
  const tenant = known(place.tenantId);
  const serviceNumber = known(place.serviceNumberId);
  if (room.tenantId && tenant && room.tenantId !== tenant) return false;
  if (room.serviceNumberId && serviceNumber && room.serviceNumberId !== serviceNumber) return false;
  return true;
}

/** Deleted rooms are gone, except groups: a group the team has left stays, marked as left. */
export const isShownRoom = (room: ChatRoom): boolean => room.status !== 'Delete' || isGroupRoom(room);

/** The account's personal room, the team room and the system room, each once. */
export function fixedRoomsOf(rooms: readonly ChatRoom[], place: ListPlace): ChatRoom[] {
  const personal = known(place.personalRoomId);
  const team = known(place.teamRoomId);
  const system = known(place.systemRoomId);
  const knownIds = new Set([team, system].filter((id): id is string => !!id));
  const out: ChatRoom[] = [];
  const seen = new Set<string>();
  const add = (room: ChatRoom | undefined) => {
    if (!room || seen.has(room.id)) return;
    seen.add(room.id);
    out.push(room);
  };
  if (personal) add(rooms.find((room) => room.id === personal));
  for (const room of rooms) {
    if (isPersonalRoom(room)) {
      if (personal ? room.id === personal : knownIds.size === 0) add(room);
    } else if (isTeamRoom(room)) {
      if (!team || knownIds.has(room.id)) add(room);
    } else if (isSystemRoom(room)) {
      if (!system || knownIds.has(room.id)) add(room);
    }
  }
  return out;
}

/** Lists joined by id; a later copy's fields go over the earlier one, which keeps its place. */
function joinById(...lists: ReadonlyArray<readonly ChatRoom[]>): ChatRoom[] {
  const byId = new Map<string, ChatRoom>();
  for (const list of lists) {
    for (const room of list) {
      const held = byId.get(room.id);
      byId.set(room.id, held ? { ...held, ...room } : room);
    }
  }
  return [...byId.values()];
}

export interface PlacedLists {
  rooms: ChatRoom[];
  robotRooms: ChatRoom[];
  lineGroupRooms: ChatRoom[];
  fixedRooms: ChatRoom[];
  /** Whether the place filter dropped any group room (the group count then counts what is shown). */
  groupsDropped: boolean;
}

export function placeLists(sources: ListSources, place: ListPlace): PlacedLists {
  const here = (list: readonly ChatRoom[]) => list.filter((room) => inCurrentPlace(room, place));
  const rooms = here(sources.rooms);
  const lineGroupRooms = here(sources.lineGroupRooms);
  return {
    rooms,
    robotRooms: here(sources.robotRooms),
    lineGroupRooms,
    fixedRooms: fixedRoomsOf(rooms, place).filter(isShownRoom),
    groupsDropped: lineGroupRooms.length !== sources.lineGroupRooms.length,
  };
}

/** Every room of a tab before the processing scope is applied. */
export function tabRooms(tab: RoomListTab, lists: PlacedLists): ChatRoom[] {
  const shown = lists.rooms.filter(isShownRoom);
  switch (tab) {
    case 'robot':
      return joinById(lists.robotRooms.filter(isShownRoom), shown.filter(isRobotServedRoom));
    case 'group':
      return lists.lineGroupRooms.filter(isShownRoom);
    case 'done':
      return shown.filter((room) => isEndedSession(room.sessionStatus));
    case 'processing':
      return joinById(
        shown.filter((room) => isServiceRoom(room) && !isRobotServedRoom(room) && !isEndedSession(room.sessionStatus)),
        lists.fixedRooms,
      );
  }
}

/**
 * The processing tab narrowed to the chosen scope. Until the server has said which rooms belong to
 * "mine", a secretary who chose it sees only the fixed rooms rather than every room of the team.
 */
export function applyProcessingScope(
  rooms: ChatRoom[], fixedRooms: readonly ChatRoom[], snapshot: ProcessingSnapshot | null, viewer: ListViewer,
): ChatRoom[] {
  const onlyFixed = viewer.role === 'secretary' && viewer.scope === 'mine';
  const fixedIds = new Set(fixedRooms.map((room) => room.id));
  if (snapshot && snapshot.scope === viewer.scope) {
    const ids = new Set(snapshot.roomIds);
    return rooms.filter((room) => ids.has(room.id) || fixedIds.has(room.id));
  }
  return onlyFixed ? rooms.filter((room) => fixedIds.has(room.id)) : rooms;
}

const hasUnread = (room: ChatRoom): boolean => (room.unreadCount ?? 0) > 0;

function rank(room: ChatRoom): number {
  const unread = hasUnread(room);
  if (room.isPinned && unread) return 3;
  if (unread) return 2;
  return room.isPinned ? 1 : 0;
}

/** Pinned with unread first, then unread, then pinned, then the rest; newest first within each. */
export function sortForList(rooms: readonly ChatRoom[]): ChatRoom[] {
  return rooms
    .map((room, index) => ({ room, index, rank: rank(room), time: roomTime(room) }))
    .sort((a, b) => b.rank - a.rank || b.time - a.time || a.index - b.index)
    .map(({ room }) => room);
}

/** The rooms a tab shows, in order. */
export function visibleRooms(tab: RoomListTab, lists: PlacedLists, sources: ListSources, viewer: ListViewer): ChatRoom[] {
  let rooms = tabRooms(tab, lists);
  if (tab === 'processing') rooms = applyProcessingScope(rooms, lists.fixedRooms, sources.processingScopeSnapshot, viewer);
  if (viewer.role === 'secretary') rooms = rooms.filter((room) => !room.hiddenToSecretary);
  return sortForList(rooms);
}

export interface TabHeader {
  tab: RoomListTab;
  count: number | null;
  dot: boolean;
}

export function tabHeaders(lists: PlacedLists, sources: ListSources): TabHeader[] {
  const processing = tabRooms('processing', lists);
  const done = tabRooms('done', lists);
  const groups = tabRooms('group', lists);
  const finite = (value: number | null): value is number => typeof value === 'number' && Number.isFinite(value);
  return [
    { tab: 'robot', count: sources.robotRooms.length, dot: false },
    { tab: 'processing', count: finite(sources.processingTotalCount) ? sources.processingTotalCount : processing.length, dot: processing.some(hasUnread) },
    { tab: 'done', count: null, dot: done.some(hasUnread) },
    {
      tab: 'group',
      count: lists.groupsDropped ? groups.length : finite(sources.lineGroupTotalCount) ? sources.lineGroupTotalCount : groups.length,
      dot: groups.some(hasUnread),
    },
  ];
}

export interface RoleFacts {
  /** Whether the team context is held at all. */
  hasTenantContext: boolean;
  employeeId?: string | null;
  bossOwnerId?: string | null;
  relationAccountId?: string | null;
  contextAccountId?: string | null;
}

/** Owner or secretary in the current team: by the boss service number's owner, else by the account. */
export function resolveListRole(facts: RoleFacts, fallback: ListRole = 'secretary'): ListRole {
  const employee = known(facts.employeeId);
  const owner = known(facts.bossOwnerId);
  if (employee && owner) return employee === owner ? 'owner' : 'secretary';
  if (!facts.hasTenantContext) return fallback;
  const relation = known(facts.relationAccountId);
  return relation && relation === known(facts.contextAccountId) ? 'owner' : 'secretary';
}

export function defaultScope(role: ListRole, employeeId: string | null | undefined): ProcessingScope {
  return role === 'secretary' && known(employeeId) ? 'mine' : 'all';
}
