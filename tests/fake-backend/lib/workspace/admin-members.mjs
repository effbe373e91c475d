// The members of a team's service number as its administration changes them: roles (owners name managers)
// and removal (owners remove anyone but an owner, managers only plain members).
import { adminHandlers } from './admin.mjs';
import { failed, nextMark, ok } from './store.mjs';
import { refuse, withViewer } from './viewer.mjs';

const PRIVILEGES = new Set(['Manager', 'Common']);
const live = (m) => !['delete', 'deleted'].includes(String(m.status ?? '').toLowerCase());

function serviceMembers(viewer, serviceNumberId) {
  const id = serviceNumberId ?? viewer.tenant.bossServiceNumberId;
  if (!viewer.tenant.serviceNumbers[id]) refuse('服務號不存在', 'SERVICE_NUMBER_NOT_FOUND');
  return viewer.tenant.serviceMembers[id] ?? [];
}

const privilegeOf = (members, viewer) => members.find((m) => live(m) && m.memberId === viewer.employee?.id)?.privilege ?? 'Common';

export const adminMemberHandlers = {
  /** With a service number: that number's member; without, a room member as before. */
  SetMemberPrivilege: withViewer((viewer, request, args, ctx) => {
    if (!request.serviceNumberId) return adminHandlers.SetMemberPrivilege(args, ctx);
    const members = serviceMembers(viewer, request.serviceNumberId);
    if (privilegeOf(members, viewer) !== 'Owner') refuse('只有服務號擁有者可以調整角色', 'FORBIDDEN');
    if (!PRIVILEGES.has(request.privilege)) refuse('不支援的角色', 'INVALID_PRIVILEGE');
    const member = members.find((m) => live(m) && m.memberId === request.memberId);
    if (!member) return failed('成員不存在', 'MEMBER_NOT_FOUND', false);
    if (member.privilege === 'Owner') refuse('不能調整擁有者的角色', 'FORBIDDEN');
    Object.assign(member, { privilege: request.privilege, updateTime: nextMark(viewer.ws) });
    return ok(true);
  }),
  DeleteMembers: withViewer((viewer, request) => {
    const members = serviceMembers(viewer, request.serviceNumberId);
    const mine = privilegeOf(members, viewer);
    const ids = Array.isArray(request.memberIds) ? request.memberIds : [];
    const targets = members.filter((m) => live(m) && ids.includes(m.memberId));
    if (targets.length !== ids.length || ids.length === 0) return failed('成員不存在', 'MEMBER_NOT_FOUND', false);
    for (const m of targets) {
      const allowed = m.privilege !== 'Owner' && m.memberId !== viewer.employee?.id && (mine === 'Owner' || (mine === 'Manager' && m.privilege === 'Common'));
      if (!allowed) refuse('沒有移除此成員的權限', 'FORBIDDEN');
    }
    const mark = nextMark(viewer.ws);
    for (const m of targets) Object.assign(m, { status: 'Delete', updateTime: mark });
    return ok(true);
  }),
};
