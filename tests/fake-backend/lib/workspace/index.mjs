// The workspace's operation handlers, and its part of the control API.
import { adminHandlers, inboundStatusNow } from './admin.mjs';
import { robotHandlers } from './robots.mjs';
import { adminMemberHandlers } from './admin-members.mjs';
import { appendMessage, chatMessageHandlers } from './chat-messages.mjs';
import { chatRoomHandlers } from './chat-rooms.mjs';
import { chatServiceHandlers, serveAs } from './chat-service.mjs';
import { crmHandlers } from './crm.mjs';
import { customerWrites } from './customer.mjs';
import { envelopes } from './envelopes.mjs';
import { decideMetaSession } from './meta-oauth.mjs';
import { nuboHandlers } from './nubo.mjs';
import { decidePayment, paymentHandlers } from './payments.mjs';
import { peopleHandlers } from './people.mjs';
import { accountsOfTenant, pushToAccounts, pushToTenant } from './push.mjs';
import { SEEDS } from './seed.mjs';
import { employeeOf, newId, nextMark } from './store.mjs';
import { workHandlers } from './work.mjs';

export { attachBackend } from './push.mjs';

export const workspaceHandlers = { ...chatRoomHandlers, ...chatMessageHandlers, ...chatServiceHandlers, ...crmHandlers, ...workHandlers, ...peopleHandlers, ...adminHandlers, ...robotHandlers, ...paymentHandlers, ...adminMemberHandlers, ...nuboHandlers };

export function createWorkspace(seed = 'demo') {
  const make = SEEDS[seed];
  if (!make) throw new Error(`unknown seed ${seed} (${Object.keys(SEEDS).join(', ')})`);
  return make();
}

const PUSH_KINDS = {
  'message-create': envelopes.messageCreate,
  'message-retract': envelopes.messageRetract,
  read: envelopes.read,
  received: envelopes.received,
  session: envelopes.session,
  dismiss: envelopes.dismiss,
  merge: envelopes.merge,
  favorite: envelopes.favorite,
  'label-object': envelopes.labelObject,
  employee: envelopes.employee,
  'service-member': envelopes.serviceMember,
  'tenant-delete': envelopes.tenantDelete,
  todo: envelopes.todo,
  'ai-assist': envelopes.aiAssist,
  consult: envelopes.consult,
};

const bad = (error, status = 400) => ({ status, json: { error } });

/** Answers a workspace control action, or null when it is not one. */
export async function handleWorkspaceControl(state, action, url, body) {
  const ws = state.workspace;
  switch (action) {
    case 'GET workspace': {
      const tenantId = url.searchParams.get('tenantId');
      const roomId = url.searchParams.get('roomId');
      if (!tenantId) {
        return { json: { seed: ws.seed, mark: ws.mark, accounts: ws.accounts, tenants: Object.fromEntries(Object.values(ws.tenants).map((t) => [t.id, { rooms: Object.keys(t.rooms).length, contacts: Object.keys(t.contacts).length, tasks: Object.keys(t.tasks).length, todos: Object.keys(t.todos).length }])) } };
      }
      const tenant = ws.tenants[tenantId];
      if (!tenant) return bad(`no team ${tenantId}`, 404);
      if (roomId) return tenant.rooms[roomId] ? { json: { room: tenant.rooms[roomId], messages: tenant.messages[roomId] ?? [], members: tenant.members[roomId] ?? [] } } : bad(`no room ${roomId}`, 404);
      const kind = url.searchParams.get('kind');
      return kind && kind in tenant ? { json: tenant[kind] } : bad('kind must name a part of the team (rooms, contacts, favorites, ...)');
    }
    case 'POST meta-oauth': {
      const decided = decideMetaSession(ws, body);
      return decided.error ? bad(decided.error, decided.status) : { json: decided.session };
    }
    case 'POST payment': {
      const decided = decidePayment(ws, body);
      return decided.error ? bad(decided.error, decided.status) : { json: decided.order };
    }
    case 'POST seed':
      try {
        state.workspace = createWorkspace(body.name ?? 'demo');
        state.workspaceSeed = state.workspace.seed;
      } catch (error) {
        return bad(error.message);
      }
      return { json: { ok: true, seed: state.workspace.seed } };
    case 'POST customer-writes': {
      const result = customerWrites(state, body);
      return result.error ? bad(result.error) : { json: { message: result.message, room: result.room, contact: result.contact, envelope: result.envelope } };
    }
    case 'POST ai-suggests': {
      // The service proposes a reply for a room's running session: stored for AiAssistMessages and pushed to the team.
      const tenant = ws.tenants[body.tenantId ?? Object.keys(ws.tenants)[0]];
      const room = tenant?.rooms[body.roomId];
      if (!room?.sessionId || typeof body.text !== 'string') return bad('tenantId, roomId of a room with a session, and text required');
      const mark = nextMark(ws);
      const suggestion = { id: body.id ?? `ai-${mark}`, content: JSON.stringify({ text: body.text }), sendTime: mark, senderId: 'asst-1', senderName: '客服機器人', sessionId: body.sessionId ?? room.sessionId };
      (tenant.aiSuggestions[room.id] ??= []).push(suggestion);
      const envelope = envelopes.aiAssist({ tenantId: tenant.id, roomId: room.id, suggestion });
      const reports = await pushToAccounts(state, accountsOfTenant(ws, tenant.id), envelope);
      return { json: { suggestion, envelope, reports } };
    }
    case 'POST colleague-writes': {
      // A colleague writes in a room of the team (the team room, a personal room): the room's unread count rises.
      // `minutesAgo` dates the message back (the room still changes now).
      const tenant = ws.tenants[body.tenantId ?? Object.keys(ws.tenants)[0]];
      const room = tenant?.rooms[body.roomId];
      const employee = tenant && employeeOf(tenant, body.accountId);
      if (!room || !employee || typeof body.text !== 'string') return bad('tenantId, roomId, accountId of an employee of that team and text required');
      const sendTime = Number.isFinite(body.minutesAgo) ? Date.now() - body.minutesAgo * 60_000 : undefined;
      const { message, envelope } = appendMessage(state, tenant, room, {
        type: 'Text', content: { text: body.text }, sourceType: 'User', senderId: employee.accountId, senderName: employee.name, channel: 'Kova', fromColleague: true, sendTime,
      });
      return { json: { message, room, envelope } };
    }
    case 'POST takeover': {
      // A colleague takes a room over: the room becomes theirs and the team hears the session notice.
      const tenant = ws.tenants[body.tenantId ?? Object.keys(ws.tenants)[0]];
      const room = tenant?.rooms[body.roomId];
      const employee = tenant && employeeOf(tenant, body.accountId);
      if (!room || !employee) return bad('tenantId, roomId and accountId of an employee of that team required');
      return { json: { envelope: serveAs(state, tenant, room, { accountId: employee.accountId, name: employee.name }, 'SessionMakeTransfer'), room } };
    }
    case 'POST customer-enters': {
      // A customer comes in through an entry source (and perhaps is handed to an agent): its counters rise.
      const tenant = ws.tenants[body.tenantId ?? Object.keys(ws.tenants)[0]];
      const reason = tenant?.inboundReasons[body.sourceId];
      if (!reason || reason.status === 'Delete') return bad('tenantId and sourceId of an entry source required', 404);
      if (!['Enable', 'Expiring'].includes(inboundStatusNow(reason))) return bad('the entry source does not take customers now', 409);
      reason.inboundCount += 1;
      if (body.transferred) reason.inboundTransferCount += 1;
      return { json: { reason } };
    }
    case 'POST remove-employee': {
      // An administrator removes an account from a team: it leaves the team's lists and relations, and the team
      // and the account itself hear the Employee Delete notice.
      const tenant = ws.tenants[body.tenantId];
      const account = ws.accounts[body.accountId];
      const employee = tenant && employeeOf(tenant, body.accountId);
      if (!employee || !account) return bad('tenantId and accountId of an employee of that team required');
      const mark = nextMark(ws);
      Object.assign(employee, { status: 'Delete', updateTime: mark });
      for (const members of Object.values(tenant.serviceMembers)) {
        for (const m of members) if (m.memberId === employee.id) Object.assign(m, { status: 'Delete', updateTime: mark });
      }
      const told = [...accountsOfTenant(ws, tenant.id), account.id];
      account.tenantIds = account.tenantIds.filter((id) => id !== tenant.id);
      if (account.lastTenantId === tenant.id) account.lastTenantId = account.tenantIds[0] ?? null;
      const envelope = envelopes.employee({ tenantId: tenant.id, event: 'Delete', accountId: account.id, employeeId: employee.id });
      return { json: { envelope, reports: await pushToAccounts(state, told, envelope, body) } };
    }
    case 'POST nubo-app': {
      // The team publishes another desktop mini-app: a copy of one of its apps under a new id, with the fields given.
      const tenant = ws.tenants[body.tenantId];
      const base = tenant?.nuboApps[body.from];
      if (!base || typeof body.id !== 'string' || !body.id || tenant.nuboApps[body.id]) return bad('tenantId, an app of that team to copy (from) and a new id required');
      const mark = nextMark(ws);
      tenant.nuboApps[body.id] = { ...base, ...(body.fields ?? {}), id: body.id, tenantId: tenant.id, createTime: mark, updateTime: mark };
      return { json: tenant.nuboApps[body.id] };
    }
    case 'POST labels': {
      // The team's administrators made labels elsewhere: each name becomes a label of the service number.
      const tenant = ws.tenants[body.tenantId];
      const serviceNumberId = body.serviceNumberId;
      if (!tenant || !tenant.serviceNumbers[serviceNumberId] || !Array.isArray(body.names) || !body.names.every((name) => typeof name === 'string' && name.trim())) {
        return bad('tenantId, serviceNumberId of that team and names required');
      }
      const created = body.names.map((name) => {
        const mark = nextMark(ws);
        const id = newId(ws, 'label');
        return (tenant.labels[id] = {
          id, name: name.trim(), description: '', color: '', status: 'Enable', sourceType: 'Custom', type: 'Normal', tenantId: tenant.id, serviceNumberId, createTime: mark, updateTime: mark,
        });
      });
      return { json: { labels: created } };
    }
    case 'POST identities': {
      // The team set up the identities its service number serves with elsewhere: they replace the number's own.
      const tenant = ws.tenants[body.tenantId];
      const serviceNumberId = body.serviceNumberId;
      const valid = Array.isArray(body.identities) && body.identities.every((i) => typeof i?.id === 'string' && i.id && typeof i.name === 'string' && typeof i.type === 'string');
      if (!tenant || !tenant.serviceNumbers[serviceNumberId] || !valid) return bad('tenantId, serviceNumberId of that team and identities ({ id, name, type }) required');
      for (const [id, identity] of Object.entries(tenant.identities)) if (identity.serviceNumberId === serviceNumberId) delete tenant.identities[id];
      for (const { id, name, type } of body.identities) {
        tenant.identities[id] = { id, name, avatarId: '', serviceNumberId, tenantId: tenant.id, type, isDefault: false };
      }
      return { json: { identities: Object.values(tenant.identities).filter((i) => i.serviceNumberId === serviceNumberId) } };
    }
    case 'POST merge-room': {
      // The team merges a customer's room into another: the source names its target and refuses new messages.
      // With `notify` the team hears the Contact Merge notice; without it the clients have not heard yet.
      const tenant = ws.tenants[body.tenantId];
      const source = tenant?.rooms[body.sourceRoomId];
      const target = tenant?.rooms[body.targetRoomId];
      if (!source || !target || source === target) return bad('tenantId and two different rooms of that team, sourceRoomId and targetRoomId, required');
      Object.assign(source, { mergeTargetRoomId: target.id, updateTime: nextMark(ws) });
      if (!body.notify) return { json: { room: source } };
      const envelope = envelopes.merge({ tenantId: tenant.id, sourceRoomIds: [source.id], sourceToTargetRoomIds: { [source.id]: target.id } });
      return { json: { room: source, envelope, reports: await pushToTenant(state, tenant.id, envelope, body) } };
    }
    case 'POST push-kind': {
      const make = PUSH_KINDS[body.kind];
      if (!make) return bad(`kind must be one of ${Object.keys(PUSH_KINDS).join(', ')}`);
      const envelope = make(body);
      // A dismissed group is gone on the service too: later room lists say so, as the push did.
      const dismissed = body.kind === 'dismiss' && ws.tenants[body.tenantId]?.rooms[body.roomId];
      if (dismissed) dismissed.status = 'Delete';
      // `to` names one account; without it every account of the team gets the envelope.
      const reports = body.to ? await pushToAccounts(state, [body.to], envelope, body) : await pushToTenant(state, body.tenantId, envelope, body);
      return { json: { envelope, reports } };
    }
    default:
      return null;
  }
}
