// The people of a team: the account's teams, employees, room and service number members, assistants, identities.
import { relationOf } from './login-parts.mjs';
import { cursorPage, ok } from './store.mjs';
import { must, refuse, withViewer } from './viewer.mjs';

export const peopleHandlers = {
  TenantRelations: withViewer((viewer) => ok(viewer.account.tenantIds.map((tenantId) => relationOf(viewer.ws, viewer.accountId, tenantId)))),
  EmployeeProfile: withViewer((viewer) => ok(must(viewer.employee, '成員', 'EMPLOYEE_NOT_FOUND'))),
  TenantEmployee: withViewer((viewer, request) => ok(viewer.tenant.employees[request.id] ?? null)),
  TenantEmployeeList: withViewer((viewer, request) =>
    ok(cursorPage(viewer.ws, Object.values(viewer.tenant.employees), { refreshTime: request.refreshTime, pageSize: request.pageSize, defaultPageSize: 500 }))),
  MemberList: withViewer((viewer, request) =>
    ok(cursorPage(viewer.ws, viewer.tenant.members[request.roomId] ?? [], { refreshTime: request.refreshTime, pageSize: request.pageSize, defaultPageSize: 500 }))),
  ServiceNumberMemberList: withViewer((viewer, request) =>
    ok(cursorPage(viewer.ws, viewer.tenant.serviceMembers[request.serviceNumberId] ?? [], { refreshTime: request.refreshTime, pageSize: request.pageSize, defaultPageSize: 500 }))),
  AssistantRoomList: withViewer((viewer, request) =>
    ok(cursorPage(viewer.ws, Object.values(viewer.tenant.assistants), { refreshTime: request.refreshTime, pageSize: request.pageSize }))),
  IdentityList: withViewer((viewer, request) =>
    ok(Object.values(viewer.tenant.identities).filter((i) => !request.serviceNumberId || i.serviceNumberId === request.serviceNumberId))),
  SwitchTenant: withViewer((viewer, _request, variables) => {
    if (!viewer.account.tenantIds.includes(variables.tenantId)) refuse('不是此團隊的成員', 'TENANT_FORBIDDEN');
    viewer.account.lastTenantId = variables.tenantId;
    return ok(relationOf(viewer.ws, viewer.accountId, variables.tenantId));
  }),
};
