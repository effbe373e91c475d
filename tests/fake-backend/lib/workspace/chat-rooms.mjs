// Room lists, single rooms and unread counts.
import { lastSession, roomDetail, roomOut, isAgent } from './project.mjs';
import { cursorPage, indexPage, live, ok } from './store.mjs';
import { must, withViewer } from './viewer.mjs';

const WAITING = new Set(['new_case', 'new_case_marked', 'robot_serving']);
/** Sessions that are over: their rooms have left the weighted (processing) list and its total. */
const STOPPED = new Set(['AgentStop', 'RobotStop', 'CustomerStop', 'Timeout', 'NoWorkTimeStop']);
const serviceRooms = (tenant, serviceNumberId) =>
  Object.values(tenant.rooms).filter((r) => r.type === 'Services' && (!serviceNumberId || r.serviceNumberId === serviceNumberId));

/** A room list by change cursor; a deleted room shows as its tombstone to a client that already has it. */
function listBy(select) {
  return withViewer((viewer, request) => {
    const page = cursorPage(viewer.ws, select(viewer, request), { refreshTime: request.refreshTime, pageSize: request.pageSize, defaultPageSize: 15 });
    return ok({ ...page, items: page.items.map((room) => roomOut(viewer.tenant, room, viewer)) });
  });
}

/** A room the viewer's team may see: its own, or a LINE group another team shares with it. */
export function findRoom(viewer, roomId) {
  const own = viewer.tenant.rooms[roomId];
  if (own) return { tenant: viewer.tenant, room: own };
  for (const tenant of Object.values(viewer.ws.tenants)) {
    const room = tenant.rooms[roomId];
    if (room?.sharedTenantIds?.includes(viewer.tenantId)) return { tenant, room };
  }
  return null;
}

export const mustFindRoom = (viewer, roomId) => must(findRoom(viewer, roomId), '聊天室', 'ROOM_NOT_FOUND');

function lineGroups(viewer) {
  const shared = Object.values(viewer.ws.tenants)
    .filter((t) => t !== viewer.tenant)
    .flatMap((t) => Object.values(t.rooms).filter((r) => r.type === 'LineGroup' && r.sharedTenantIds?.includes(viewer.tenantId)));
  return [...Object.values(viewer.tenant.rooms).filter((r) => r.type === 'LineGroup'), ...shared];
}

/** Unread counts of the team by kind, as the badge summary reads them. */
export function unreadSummary(viewer, serviceNumberId) {
  const rooms = Object.values(viewer.tenant.rooms).filter(live);
  const sum = (list) => list.reduce((n, r) => n + Math.max(0, r.unreadCount ?? 0), 0);
  const service = sum(rooms.filter((r) => r.type === 'Services' && (!serviceNumberId || r.serviceNumberId === serviceNumberId)));
  const lineGroup = sum(lineGroups(viewer).filter(live));
  const business = sum(rooms.filter((r) => r.type === 'BUSINESS'));
  const common = sum(rooms.filter((r) => ['person', 'Group', 'Friend', 'Discuss', 'ServiceMember'].includes(r.type)));
  const system = sum(rooms.filter((r) => r.type === 'SYSTEM'));
  return {
    serviceUnreadCount: service, lineGroupUnreadCount: lineGroup, businessUnreadCount: business, commonUnreadCount: common, systemUnreadCount: system,
    tenantUnreadCount: service + lineGroup + business + common + system,
  };
}

export const chatRoomHandlers = {
  EndRoomList: listBy((viewer, request) => serviceRooms(viewer.tenant, request.serviceNumberId).filter((r) => !WAITING.has(r.status))),
  RobotRoomList: listBy((viewer, request) => serviceRooms(viewer.tenant, request.serviceNumberId).filter((r) => r.status === 'robot_serving' || r.status === 'Delete')),
  LineGroupList: listBy((viewer) => lineGroups(viewer)),
  /** Every live service room whose session is not over, newest change first, by page index; `memberId` keeps the rooms that member serves. */
  WeightSyncRoomList: withViewer((viewer, request) => {
    const member = request.memberId ? { accountId: viewer.tenant.employees[request.memberId]?.accountId ?? request.memberId, memberId: request.memberId } : null;
    const rooms = serviceRooms(viewer.tenant, request.serviceNumberId)
      .filter(live)
      .filter((r) => !STOPPED.has(r.sessionStatus))
      .filter((r) => !member || isAgent(r, member))
      .sort((a, b) => b.updateTime - a.updateTime);
    const page = indexPage(viewer.ws, rooms, { pageIndex: request.pageIndex, pageSize: request.pageSize, defaultPageSize: 15 });
    return ok({ weight: Number(request.weight) || 0, hasNextPage: page.hasNextPage, totalCount: page.totalCount, items: page.items.map((r) => roomOut(viewer.tenant, r, viewer)) });
  }),
  RoomItem: withViewer((viewer, request) => {
    const { tenant, room } = mustFindRoom(viewer, request.roomId);
    return ok(roomDetail(tenant, room, viewer));
  }),
  ServiceRoomCheck: withViewer((viewer, request) => {
    const { room } = mustFindRoom(viewer, request.roomId);
    return ok({ roomId: room.id, isTransfer: !!room.isTransfer, transferReason: room.transferReason || null, useConsultAI: true, useAssistAI: true, lastSession: lastSession(room) });
  }),
  GetUnreadCount: withViewer((viewer, request) => ok(unreadSummary(viewer, request.serviceNumberId).tenantUnreadCount)),
  TenantUnreadStatistics: withViewer((viewer, request) => ok(unreadSummary(viewer, typeof request.serviceNumberId === 'string' ? request.serviceNumberId.trim() : ''))),
};
