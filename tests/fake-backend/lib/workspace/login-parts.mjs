// What login answers and the team list say about an account's teams.
import { live, nextMark } from './store.mjs';

/** A team's unread messages, as its relation in the team list counts them. */
export const teamUnread = (tenant) => Object.values(tenant.rooms).filter(live).reduce((n, r) => n + Math.max(0, r.unreadCount ?? 0), 0);

/** The account's badge: the unread messages of all its teams, the sum of its relations' counts. */
export const accountBadge = (ws, accountId) =>
  (ws.accounts[accountId]?.tenantIds ?? []).reduce((n, tenantId) => n + (ws.tenants[tenantId] ? teamUnread(ws.tenants[tenantId]) : 0), 0);

/** The account's relation to a team, as login answers and the team list carry it. */
export function relationOf(ws, accountId, tenantId) {
  const tenant = ws.tenants[tenantId];
  const account = ws.accounts[accountId];
  const sn = tenant.serviceNumbers[tenant.bossServiceNumberId];
  const employee = Object.values(tenant.employees).find((e) => e.accountId === accountId);
  const unread = teamUnread(tenant);
  // The owner's relation carries the account itself; a member who does not own the team is known there by an
  // account of that team (its employee), which is how the workspace tells a secretary from the owner.
  const relationAccountId = !sn || sn.accountId === accountId ? accountId : employee?.id ?? accountId;
  return {
    type: tenant.type, id: tenant.id, description: tenant.description, industry: tenant.industry, industrySub: tenant.industrySub, code: tenant.code,
    name: tenant.name, shortName: tenant.shortName, avatarId: tenant.avatarId, isLastTenant: account?.lastTenantId === tenant.id, accountId: relationAccountId,
    relationId: `rel-${tenant.id}-${accountId}`, openId: `open-${employee?.id ?? accountId}`, unreadCount: unread, officialServiceNumberId: sn?.id ?? null,
    manageServiceNumberId: sn?.id ?? null, joinTime: employee?.createTime ?? null, systemRoomId: tenant.systemRoomId,
    bossServiceNumber: sn ? { id: sn.id, name: sn.name, avatarId: sn.avatarId, type: sn.type, ownerId: sn.ownerId, accountId: sn.accountId, memberRoomId: sn.memberRoomId, description: sn.description } : null,
  };
}

/**
 * An account the workspace has not met yet (the phone agreed a login for it) joins the first team as a member,
 * with an employee and a room of its own, as the service enrols an account on its first login.
 */
function enrol(ws, accountId) {
  const tenant = Object.values(ws.tenants)[0];
  const mark = nextMark(ws);
  const personRoomId = `room-person-${accountId}`;
  const employeeId = `emp-${accountId}`;
  tenant.employees[employeeId] = {
    id: employeeId, name: accountId, accountId, tenantId: tenant.id, channel: 'Kova', personRoomId, joinType: 'Member', status: 'Enable', avatarId: '', mood: '', createTime: mark, updateTime: mark,
  };
  tenant.rooms[personRoomId] = {
    id: personRoomId, tenantId: tenant.id, name: accountId, type: 'person', status: 'my_chat_room', unreadCount: 0, lastSequence: 0, lastMessage: null, updateTime: mark,
  };
  tenant.messages[personRoomId] = [];
  ws.accounts[accountId] = { id: accountId, name: accountId, personRoomId, tenantIds: [tenant.id], lastTenantId: tenant.id };
  return ws.accounts[accountId];
}

/** What a login answer says about the account's teams: every relation, the current team and its employee. */
export function loginParts(ws, accountId) {
  if (!ws) return null;
  const account = ws.accounts[accountId] ?? enrol(ws, accountId);
  if (!account || account.tenantIds.length === 0) return null;
  const current = account.tenantIds.includes(account.lastTenantId) ? account.lastTenantId : account.tenantIds[0];
  const relations = account.tenantIds.map((tenantId) => relationOf(ws, accountId, tenantId));
  const employee = Object.values(ws.tenants[current].employees).find((e) => e.accountId === accountId) ?? null;
  return { relations, current: relations.find((r) => r.id === current), employee, personRoomId: account.personRoomId, lastTenantId: current };
}

