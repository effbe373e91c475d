// Service sessions of a customer room: starting and stopping service, handovers, takeovers; process cards; the AI
// suggestions and consultations. Every change is pushed to the team as a "Session" notice.
import { bind } from './crm.mjs';
import { envelopes } from './envelopes.mjs';
import { mustFindRoom } from './chat-rooms.mjs';
import { isAgent } from './project.mjs';
import { accountsOfTenant, pushLater } from './push.mjs';
import { cursorPage, live, newId, nextMark, ok } from './store.mjs';
import { refuse, withViewer } from './viewer.mjs';

/** Applies a session change to the room and pushes the notice the clients update their room state from. */
export function changeSession(state, tenant, room, status, changes, notice = {}) {
  const mark = nextMark(state.workspace);
  Object.assign(room, changes, { updateTime: mark });
  const envelope = envelopes.session({ tenantId: tenant.id, roomId: room.id, status, sessionId: room.sessionId, serviceTime: mark, ...notice });
  pushLater(state, accountsOfTenant(state.workspace, tenant.id), envelope);
  return envelope;
}

/** An agent takes the room: the session becomes theirs. */
export function serveAs(state, tenant, room, agent, status) {
  const sessionId = room.sessionStatus === 'AgentActive' && room.sessionId ? room.sessionId : newId(state.workspace, `${room.id}-session`);
  return changeSession(state, tenant, room, status, {
    status: 'serving', sessionStatus: 'AgentActive', sessionId, agentId: agent.accountId, sessionStartTime: state.workspace.mark + 1, isTransfer: false, transferReason: '', sponsorId: '',
  }, { agentId: agent.accountId, acceptorId: agent.accountId, acceptorName: agent.name, agentName: agent.name });
}

const serviceRoom = (viewer, request) => {
  const found = mustFindRoom(viewer, request.roomId);
  if (found.room.type !== 'Services') refuse('不是客服聊天室', 'NOT_SERVICE_ROOM');
  if (found.room.status === 'Delete') refuse('聊天室已解散', 'ROOM_DISMISSED');
  return found;
};

function stop(state, tenant, room, status) {
  return changeSession(state, tenant, room, status, { status: 'completed', sessionStatus: status, agentId: '', isTransfer: false, transferReason: '', sponsorId: '' });
}

const LABELS_PER_SERVICE_NUMBER = 50;
const CUSTOMERS_PER_LABEL = 100;

/**
 * The labels chosen when a service ends: labels named by id or by name (a new name creates the label), bound
 * to the contact; the ones dropped from the old list are unbound. Limits are checked before anything changes.
 */
function applyLabelOperations(viewer, contact, operations) {
  const { tenant } = viewer;
  const serviceNumberId = operations.serviceNumberId ?? contact.serviceNumberId;
  const labelsOf = () => Object.values(tenant.labels).filter((l) => live(l) && !l.hidden && l.serviceNumberId === serviceNumberId);
  const find = (entry) => (entry?.labelId && tenant.labels[entry.labelId] && live(tenant.labels[entry.labelId]) ? tenant.labels[entry.labelId] : labelsOf().find((l) => l.name === String(entry?.labelName ?? '').trim()));
  const current = Array.isArray(operations.currentBindLabels) ? operations.currentBindLabels : [];
  const old = Array.isArray(operations.oldBindLabels) ? operations.oldBindLabels : [];
  const missing = current.filter((entry) => !find(entry) && String(entry?.labelName ?? '').trim());
  if (labelsOf().length + missing.length > LABELS_PER_SERVICE_NUMBER) refuse('標籤數已達上限', 'LABEL_LIMIT');
  for (const entry of current) {
    const label = find(entry);
    if (!label) continue;
    const users = Object.values(tenant.labelObjects).filter((b) => live(b) && b.labelId === label.id);
    if (!users.some((b) => b.objectId === contact.id) && users.length >= CUSTOMERS_PER_LABEL) refuse(`標籤「${label.name}」已達綁定上限`, 'LABEL_BIND_LIMIT');
  }
  const keep = new Set();
  for (const entry of current) {
    let label = find(entry);
    if (!label) {
      const mark = nextMark(viewer.ws);
      const id = newId(viewer.ws, 'label');
      label = tenant.labels[id] = { id, name: String(entry.labelName).trim(), description: '', color: '', status: 'Enable', sourceType: 'Custom', type: 'Normal', tenantId: viewer.tenantId, serviceNumberId, createTime: mark, updateTime: mark };
    }
    keep.add(label.id);
    bind(viewer, tenant.labelObjects, { labelId: label.id, objectId: contact.id, serviceNumberId }, true);
  }
  for (const entry of old) {
    const label = find(entry);
    if (label && !keep.has(label.id)) bind(viewer, tenant.labelObjects, { labelId: label.id, objectId: contact.id, serviceNumberId }, false);
  }
}

export const chatServiceHandlers = {
  AgentStart: withViewer((viewer, request, _v, ctx) => {
    const { tenant, room } = serviceRoom(viewer, request);
    if (room.sessionStatus === 'AgentActive' && room.agentId && !isAgent(room, viewer)) refuse('已有其他客服服務中', 'ROOM_SERVED');
    serveAs(ctx.state, tenant, room, viewer, 'AgentStart');
    return ok({ id: room.sessionId, roomId: room.id, agentId: viewer.accountId, customerId: room.contactId ?? null, serviceNumberId: room.serviceNumberId, startTime: room.updateTime, status: 'AgentActive' });
  }),
  AgentStop: withViewer((viewer, request, _v, ctx) => {
    const { tenant, room } = serviceRoom(viewer, request);
    if (!isAgent(room, viewer)) refuse('目前不是由你服務', 'NOT_SERVING');
    const contact = tenant.contacts[request.contactId ?? room.contactId];
    if (request.labelOperations && contact) applyLabelOperations(viewer, contact, request.labelOperations);
    stop(ctx.state, tenant, room, 'AgentStop');
    if (contact && typeof request.contactDescription?.description === 'string') Object.assign(contact, { description: request.contactDescription.description, updateTime: nextMark(viewer.ws) });
    const title = typeof request.todo?.title === 'string' ? request.todo.title.trim() : '';
    if (title) {
      const mark = nextMark(viewer.ws);
      const todo = { id: newId(viewer.ws, 'todo'), accountId: viewer.accountId, title, remindTime: Number(request.todo.remindTime) || null, roomId: room.id, messageId: null, status: 'Progress', createTime: mark, updateTime: mark };
      tenant.todos[todo.id] = todo;
    }
    return ok(true);
  }),
  TransferMake: withViewer((viewer, request, _v, ctx) => {
    const { tenant, room } = serviceRoom(viewer, request);
    serveAs(ctx.state, tenant, room, viewer, 'SessionMakeTransfer');
    return ok(true);
  }),
  TransferRobotMake: withViewer((viewer, request, _v, ctx) => {
    const { tenant, room } = serviceRoom(viewer, request);
    if (room.sessionStatus !== 'RobotActive') refuse('目前不是機器人服務', 'NOT_ROBOT_SERVING');
    serveAs(ctx.state, tenant, room, viewer, 'SessionMakeTransfer');
    return ok(true);
  }),
  TransferStart: withViewer((viewer, request, _v, ctx) => {
    const { tenant, room } = serviceRoom(viewer, request);
    if (!isAgent(room, viewer)) refuse('目前不是由你服務', 'NOT_SERVING');
    const reason = typeof request.reason === 'string' ? request.reason : '';
    const now = nextMark(viewer.ws);
    tenant.transfers[room.id] = {
      id: newId(viewer.ws, 'transfer'), roomId: room.id, roomName: room.name, roomAvatarId: room.avatarId ?? '', sponsorId: viewer.accountId, sponsorName: viewer.name,
      acceptorId: request.acceptorId ?? null, reason, reasonText: typeof request.reasonText === 'string' ? request.reasonText : '', serviceNumberId: room.serviceNumberId, createTime: now, updateTime: now,
    };
    changeSession(ctx.state, tenant, room, 'TransferStart', { isTransfer: true, transferReason: reason, sponsorId: viewer.accountId },
      { agentId: room.agentId, sponsorId: viewer.accountId, senderId: viewer.accountId, reason });
    return ok(true);
  }),
  TransferCancel: withViewer((viewer, request, _v, ctx) => {
    const { tenant, room } = serviceRoom(viewer, request);
    if (!tenant.transfers[room.id]) refuse('沒有進行中的換手', 'NO_TRANSFER');
    delete tenant.transfers[room.id];
    changeSession(ctx.state, tenant, room, 'TransferCancel', { isTransfer: false, transferReason: '', sponsorId: '' });
    return ok(true);
  }),
  TransferComplete: withViewer((viewer, request, _v, ctx) => {
    const { tenant, room } = serviceRoom(viewer, request);
    if (!tenant.transfers[room.id]) refuse('沒有進行中的換手', 'NO_TRANSFER');
    delete tenant.transfers[room.id];
    serveAs(ctx.state, tenant, room, viewer, 'TransferComplete');
    return ok(true);
  }),
  TransferList: withViewer((viewer, request) =>
    ok(Object.values(viewer.tenant.transfers).filter((t) => !request.serviceNumberId || t.serviceNumberId === request.serviceNumberId))),
  ProcessCardList: withViewer((viewer, request) =>
    ok(cursorPage(viewer.ws, Object.values(viewer.tenant.processCards), { refreshTime: request.refreshTime, pageSize: request.pageSize }))),
  /** The postback names the card and the action: "processCardId=<id>&action=<Accept|Reject|...>" or the same as JSON. */
  ExecuteProcessAction: withViewer((viewer, request) => {
    const data = typeof request.postbackData === 'string' ? request.postbackData : JSON.stringify(request.postbackData ?? {});
    let fields;
    try {
      fields = data.trim().startsWith('{') ? JSON.parse(data) : Object.fromEntries(new URLSearchParams(data));
    } catch {
      refuse('流程卡資料無法解析', 'BAD_POSTBACK');
    }
    const card = viewer.tenant.processCards[fields.processCardId];
    if (!card) refuse('流程卡不存在', 'PROCESS_CARD_NOT_FOUND');
    const actionTime = nextMark(viewer.ws);
    Object.assign(card, { bizStatus: fields.action ?? 'Done', updateTime: actionTime, acceptorId: viewer.accountId });
    return ok({ status: card.bizStatus, processCardId: card.id, actionTime, acceptorId: viewer.accountId, displayStatus: card.bizStatus, roomId: card.roomId ?? null });
  }),
  /** The suggestions of one service session (a room id still answers that room's suggestions). */
  AiAssistMessages: withViewer((viewer, request) => {
    const all = Object.values(viewer.tenant.aiSuggestions).flat();
    if (request.sessionId) return ok(all.filter((s) => s.sessionId === request.sessionId));
    return ok(viewer.tenant.aiSuggestions[request.roomId] ?? []);
  }),
  /** A private AI conversation of the agent about a customer room. */
  ConsultRobotStart: withViewer((viewer, request) => {
    const roomId = request.srcRoomId ?? request.roomId;
    mustFindRoom(viewer, roomId);
    const id = newId(viewer.ws, 'consult');
    viewer.tenant.consults[id] = { id, roomId, accountId: viewer.accountId, messages: [] };
    return ok({ id });
  }),
  ConsultRobotMessages: withViewer((viewer, request) => {
    const consult = viewer.tenant.consults[request.consultId];
    return ok(consult && consult.accountId === viewer.accountId ? consult.messages : []);
  }),
  /**
   * The agent's question goes to the newest consultation the agent started for the room; the question and the
   * robot's answer are stored, and the answer is pushed to the agent as a "Consult"/"RobotMessage" notice.
   */
  ConsultRobotSend: withViewer((viewer, request, _v, ctx) => {
    const roomId = request.srcRoomId ?? request.roomId;
    const consult = viewer.tenant.consults[request.consultId]
      ?? Object.values(viewer.tenant.consults).filter((c) => c.roomId === roomId && c.accountId === viewer.accountId).at(-1);
    if (!consult) refuse('諮詢不存在', 'CONSULT_NOT_FOUND');
    const question = typeof request.content?.text === 'string' ? request.content.text : typeof request.content === 'string' ? request.content : '';
    if (!question.trim()) refuse('諮詢內容不能為空', 'EMPTY_CONSULT');
    const at = () => nextMark(viewer.ws);
    const entry = (content, sourceType, senderId, senderName) => {
      const id = newId(viewer.ws, 'consult-msg');
      return { id, messageId: id, content, sendTime: at(), senderId, senderName, sourceType, roomId: consult.roomId };
    };
    const answer = entry(JSON.stringify({ text: `已收到問題：${question.slice(0, 200)}` }), 'Robot', 'asst-1', '客服機器人');
    consult.messages.push(entry(JSON.stringify({ text: question }), 'User', viewer.accountId, viewer.name), answer);
    pushLater(ctx.state, [viewer.accountId], envelopes.consult({ tenantId: viewer.tenantId, roomId: consult.roomId, consultId: consult.id, message: answer }));
    return ok(true);
  }),
};
