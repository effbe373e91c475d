// The people of a team: the account's teams, employees, room and service number members, assistants, identities.
import { mustFindRoom } from './chat-rooms.mjs';
import { relationOf } from './login-parts.mjs';
import { cursorPage, live, nextMark, ok } from './store.mjs';
import { must, refuse, withViewer } from './viewer.mjs';

const assistantIdsOf = (request) => {
  const ids = [...(Array.isArray(request.assistantIds) ? request.assistantIds : []), ...(typeof request.assistantId === 'string' ? [request.assistantId] : [])];
  if (ids.length === 0 || ids.some((id) => typeof id !== 'string' || !id)) refuse('請選擇助手', 'ASSISTANT_REQUIRED');
  return ids;
};

export const MEMBER_ROOMS_PER_REQUEST = 100;

export const peopleHandlers = {
  TenantRelations: withViewer((viewer) => ok(viewer.account.tenantIds.map((tenantId) => relationOf(viewer.ws, viewer.accountId, tenantId)))),
  EmployeeProfile: withViewer((viewer) => ok(must(viewer.employee, '成員', 'EMPLOYEE_NOT_FOUND'))),
  TenantEmployee: withViewer((viewer, request) => ok(viewer.tenant.employees[request.id] ?? null)),
  TenantEmployeeList: withViewer((viewer, request) =>
    ok(cursorPage(viewer.ws, Object.values(viewer.tenant.employees), { refreshTime: request.refreshTime, pageSize: request.pageSize, defaultPageSize: 500 }))),
  MemberList: withViewer((viewer, request) => {
    if (request.roomIds === undefined) {
      return ok(cursorPage(viewer.ws, viewer.tenant.members[request.roomId] ?? [], { refreshTime: request.refreshTime, pageSize: request.pageSize, defaultPageSize: 500 }));
    }
    // The batched form: every member of up to MEMBER_ROOMS_PER_REQUEST rooms in one answer (each item names its room).
    const roomIds = request.roomIds;
    if (!Array.isArray(roomIds) || roomIds.length === 0 || roomIds.some((id) => typeof id !== 'string' || !id)) refuse('請指定聊天室', 'ROOM_REQUIRED');
    if (roomIds.length > MEMBER_ROOMS_PER_REQUEST) refuse(`一次最多 ${MEMBER_ROOMS_PER_REQUEST} 個聊天室`, 'TOO_MANY_ROOMS');
    const since = Number(request.refreshTime) > 0 ? Number(request.refreshTime) : 0;
    const items = [...new Set(roomIds)].flatMap((id) => viewer.tenant.members[id] ?? []).filter((m) => m.updateTime > since && (since > 0 || live(m)));
    return ok({ items, count: items.length, totalCount: items.length, hasNextPage: false, refreshTime: Math.max(viewer.ws.mark, since) });
  }),
  ServiceNumberMemberList: withViewer((viewer, request) =>
    ok(cursorPage(viewer.ws, viewer.tenant.serviceMembers[request.serviceNumberId] ?? [], { refreshTime: request.refreshTime, pageSize: request.pageSize, defaultPageSize: 500 }))),
  AssistantRoomList: withViewer((viewer, request) =>
    ok(cursorPage(viewer.ws, Object.values(viewer.tenant.assistants), { refreshTime: request.refreshTime, pageSize: request.pageSize }))),
  /** Adds assistants of the team to a room (a removed one comes back); unknown or unpaid assistants are refused. */
  BindAssistantToRoom: withViewer((viewer, request) => {
    const { tenant, room } = mustFindRoom(viewer, request.roomId);
    const ids = assistantIdsOf(request);
    for (const id of ids) {
      const assistant = viewer.tenant.assistants[id];
      if (!assistant) refuse('助手不存在', 'ASSISTANT_NOT_FOUND');
      if (String(assistant.paymentStatus ?? '').toLowerCase() === 'unpaid') refuse('助手尚未付費', 'ASSISTANT_UNPAID');
    }
    const members = (tenant.members[room.id] ??= []);
    const mark = nextMark(viewer.ws);
    for (const id of ids) {
      const assistant = viewer.tenant.assistants[id];
      const member = members.find((m) => m.memberId === id);
      if (member) Object.assign(member, { status: 'Enable', updateTime: mark });
      else {
        members.push({
          id: `${room.id}:${id}`, memberId: id, accountId: id, type: 'Assistant', status: 'Enable', privilege: 'Common', roomId: room.id, tenantId: tenant.id,
          serviceNumberId: room.serviceNumberId ?? null, lastReadSequence: 0, lastReceivedSequence: 0, firstSequence: 1,
          userInfo: { id, openId: null, name: assistant.name, avatarId: assistant.avatarId ?? '' }, updateTime: mark,
        });
      }
    }
    return ok(true);
  }),
  /** Removes assistants from a room: they stay members with the status "Deleted". */
  UnbindAssistantFromRoom: withViewer((viewer, request) => {
    const { tenant, room } = mustFindRoom(viewer, request.roomId);
    const ids = assistantIdsOf(request);
    const members = (tenant.members[room.id] ?? []).filter((m) => ids.includes(m.memberId) && m.type === 'Assistant' && m.status !== 'Deleted');
    if (members.length === 0) refuse('助手不在此聊天室', 'ASSISTANT_NOT_MEMBER');
    const mark = nextMark(viewer.ws);
    for (const member of members) Object.assign(member, { status: 'Deleted', updateTime: mark });
    return ok(true);
  }),
  IdentityList: withViewer((viewer, request) =>
    ok(Object.values(viewer.tenant.identities).filter((i) => !request.serviceNumberId || i.serviceNumberId === request.serviceNumberId))),
  SwitchTenant: withViewer((viewer, _request, variables) => {
    if (!viewer.account.tenantIds.includes(variables.tenantId)) refuse('不是此團隊的成員', 'TENANT_FORBIDDEN');
    viewer.account.lastTenantId = variables.tenantId;
    return ok(relationOf(viewer.ws, viewer.accountId, variables.tenantId));
  }),
};
