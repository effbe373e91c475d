// Messages: pages by sequence, the batch, sending (idempotent by the client's id), replies, forwards, deletes for
// oneself, recalls and reads. Every stored message updates its room and is pushed as the service would.
import { envelopes, messageBody } from './envelopes.mjs';
import { accountBadge } from './login-parts.mjs';
import { mustFindRoom, unreadSummary } from './chat-rooms.mjs';
import { visibleTo } from './project.mjs';
import { accountsOfTenant, emitToRoom, pushLater } from './push.mjs';
import { lastMessageOf, newId, nextMark, ok } from './store.mjs';
import { refuse, withViewer } from './viewer.mjs';

const DEFAULT_PAGE_SIZE = 100;
const BATCH_PAGE_SIZE = 20;
const TOP_SEQUENCE = 2147483647;

const pageSizeOf = (request, fallback) => Math.min(Math.max(Math.trunc(Number(request.pageSize)) || fallback, 1), 1000);
const contentText = (content) => (typeof content === 'string' ? content : JSON.stringify(content ?? {}));

function messagePage(list, pageSize, hasNextPage) {
  return { count: list.length, hasNextPage, lastSequence: list.at(-1)?.sequence ?? 0, items: list };
}

/** Messages below `sequence` (the newest first page when none), oldest first. */
function below(viewer, request) {
  const { tenant, room } = mustFindRoom(viewer, request.roomId);
  const top = Number.isFinite(Number(request.sequence)) && request.sequence !== null ? Number(request.sequence) : TOP_SEQUENCE;
  const size = pageSizeOf(request, DEFAULT_PAGE_SIZE);
  const older = (tenant.messages[room.id] ?? []).filter((m) => m.sequence < top).filter(visibleTo(viewer));
  return ok(messagePage(older.slice(-size), size, older.length > size));
}

function above(viewer, request) {
  const { tenant, room } = mustFindRoom(viewer, request.roomId);
  const bottom = Number(request.sequence) || 0;
  const size = pageSizeOf(request, DEFAULT_PAGE_SIZE);
  const newer = (tenant.messages[room.id] ?? []).filter((m) => m.sequence > bottom).filter(visibleTo(viewer));
  return ok(messagePage(newer.slice(0, size), size, newer.length > size));
}

function between(viewer, request) {
  const { tenant, room } = mustFindRoom(viewer, request.roomId);
  const from = Number(request.startSequence ?? request.minSequence ?? 0) || 0;
  const to = Number(request.endSequence ?? request.maxSequence ?? TOP_SEQUENCE) || TOP_SEQUENCE;
  const size = pageSizeOf(request, DEFAULT_PAGE_SIZE);
  const inside = (tenant.messages[room.id] ?? []).filter((m) => m.sequence >= from && m.sequence <= to).filter(visibleTo(viewer));
  return ok(messagePage(inside.slice(0, size), size, inside.length > size));
}

/** The accounts a room's messages go to: its team's, and those of teams a shared LINE group is bound to. */
function audience(ws, tenant, room) {
  return [tenant.id, ...(room.sharedTenantIds ?? [])].flatMap((tenantId) => accountsOfTenant(ws, tenantId));
}

/**
 * Stores a message in a room and tells everyone: the room's preview, sequence and (for a customer's message)
 * unread count change, the team gets a "Kova.Message" Create with the unread block, and the sockets that joined
 * the room get "chat:message". A customer writing into a finished conversation opens a new case.
 */
export function appendMessage(state, tenant, room, fields) {
  const ws = state.workspace;
  // A message may be dated earlier (one written before the client looked); the room still changes now.
  const mark = nextMark(ws);
  const sendTime = Number.isFinite(fields.sendTime) ? fields.sendTime : mark;
  const message = {
    id: fields.id ?? newId(ws, `${room.id}-msg`), roomId: room.id, tenantId: room.tenantId || tenant.id, sequence: (room.lastSequence ?? 0) + 1, type: fields.type ?? 'Text',
    sourceType: fields.sourceType, senderId: fields.senderId, senderName: fields.senderName, accountId: fields.accountId ?? fields.senderId, sendTime,
    content: contentText(fields.content), channel: fields.channel ?? room.channel ?? null, osType: fields.osType ?? 'pc', sessionId: room.sessionId ?? null,
    nearMessageId: fields.nearMessageId ?? null, tag: fields.tag ?? null, flag: 0,
  };
  (tenant.messages[room.id] ??= []).push(message);
  room.lastSequence = message.sequence;
  room.lastMessage = lastMessageOf(message);
  room.updateTime = mark;
  if (fields.fromCustomer || fields.fromColleague) {
    room.unreadCount = (room.unreadCount ?? 0) + 1;
    if (fields.fromCustomer && (room.status === 'completed' || room.status === 'Delete')) {
      Object.assign(room, { status: 'new_case', sessionStatus: 'DistributeActive', sessionId: newId(ws, `${room.id}-session`), sessionStartTime: sendTime, agentId: '' });
    }
  } else if (room.type === 'Services') {
    room.unreadCount = 0;
  }
  const unread = { roomUnreadCount: room.unreadCount ?? 0, ...unreadSummary({ ws, tenant, tenantId: tenant.id }, room.serviceNumberId) };
  const envelope = envelopes.messageCreate({ tenantId: message.tenantId, message, unread });
  // Each account's notice carries its own badge: the unread messages of all the account's teams.
  for (const accountId of new Set(audience(ws, tenant, room))) {
    const badged = envelopes.messageCreate({ tenantId: message.tenantId, message, unread: { ...unread, badgeUnreadCount: accountBadge(ws, accountId) } });
    pushLater(state, [accountId], badged);
  }
  emitToRoom(state, room.id, 'chat:message', {
    roomId: room.id, serverMsgId: message.id, tenantId: message.tenantId,
    message: { ...messageBody(message), senderAvatar: '', isMine: false, timestamp: sendTime },
  });
  if (fields.clientMsgId) emitToRoom(state, room.id, 'chat:message:ack', { roomId: room.id, clientMsgId: fields.clientMsgId, status: 'sent' });
  return { message, envelope };
}

function send(viewer, request, ctx, extra = {}) {
  const { tenant, room } = mustFindRoom(viewer, request.roomId);
  // A room merged into another takes no more messages; the client learns the target from the room itself.
  if (room.mergeTargetRoomId) refuse('聊天室已合併', 'ROOM_MERGED');
  if (room.status === 'Delete') refuse('聊天室已解散', 'ROOM_DISMISSED');
  const clientId = typeof request.id === 'string' && request.id.trim() ? request.id.trim() : undefined;
  // A resend with the same client id is the same message: the customer never gets it twice.
  const earlier = clientId && (tenant.messages[room.id] ?? []).find((m) => m.id === clientId);
  if (earlier) return ok(earlier);
  const { message } = appendMessage(ctx.state, tenant, room, {
    id: clientId, clientMsgId: clientId, type: request.type ?? 'Text', content: request.content, senderId: viewer.accountId, senderName: viewer.name,
    sourceType: room.type === 'Services' || room.type === 'LineGroup' ? 'Agent' : 'User', ...extra,
  });
  return ok(message);
}

function findMessageIn(viewer, messageId) {
  for (const [roomId, list] of Object.entries(viewer.tenant.messages)) {
    const found = list.find((m) => m.id === messageId);
    if (found) return { roomId, message: found };
  }
  return null;
}

export const chatMessageHandlers = {
  getLessThanSquenceMessages: withViewer(below),
  getMoreThanSquenceMessages: withViewer(above),
  getBetweenSquenceMessages: withViewer(between),
  RoomsMessageBatch: withViewer((viewer, request) => {
    const ids = [...new Set((Array.isArray(request.roomIds) ? request.roomIds : []).filter((id) => typeof id === 'string'))];
    const size = pageSizeOf(request, BATCH_PAGE_SIZE);
    const groups = ids.map((roomId) => {
      const found = (() => {
        try {
          return mustFindRoom(viewer, roomId);
        } catch {
          return null;
        }
      })();
      const list = found ? (found.tenant.messages[roomId] ?? []).filter(visibleTo(viewer)).slice(-size) : [];
      return { roomId, count: list.length, items: list };
    });
    return ok(groups);
  }),
  FindMessage: withViewer((viewer, request) => ok(findMessageIn(viewer, request.messageId ?? request.id)?.message ?? null)),
  SendMessage: withViewer((viewer, request, _v, ctx) => send(viewer, request, ctx)),
  ReplyMessage: withViewer((viewer, request, _v, ctx) => send(viewer, request, ctx, { nearMessageId: request.nearMessageId ?? null })),
  ForwardMessage: withViewer((viewer, request, _v, ctx) => {
    const original = findMessageIn(viewer, request.messageId)?.message;
    if (!original && request.content === undefined) refuse('原訊息不存在', 'MESSAGE_NOT_FOUND');
    const source = original ?? { type: request.type ?? 'Text', content: request.content };
    return send(viewer, { roomId: request.roomId, type: source.type, content: source.content }, ctx, { tag: request.tag ? JSON.stringify(request.tag) : null });
  }),
  DeleteMessage: withViewer((viewer, request) => {
    const { tenant, room } = mustFindRoom(viewer, request.roomId);
    const ids = new Set(Array.isArray(request.messageIds) ? request.messageIds : []);
    for (const m of tenant.messages[room.id] ?? []) {
      if (ids.has(m.id) && !(m.hiddenFor ?? []).includes(viewer.accountId)) (m.hiddenFor ??= []).push(viewer.accountId);
    }
    return ok(true);
  }),
  RetractMessage: withViewer((viewer, request, _v, ctx) => {
    const { tenant, room } = mustFindRoom(viewer, request.roomId);
    const message = (tenant.messages[room.id] ?? []).find((m) => m.id === request.messageId);
    if (!message) refuse('訊息不存在', 'MESSAGE_NOT_FOUND');
    if (message.senderId !== viewer.accountId && message.senderId !== viewer.memberId) refuse('只能收回自己的訊息', 'NOT_SENDER');
    const sendTime = nextMark(viewer.ws);
    Object.assign(message, {
      type: 'Event', content: JSON.stringify({ event: 'MessageRetract', retractMessageId: message.id, retractorId: viewer.accountId, retractorName: viewer.name }), retracted: true,
    });
    // The room's last message is what the room now shows: a recalled last message reads as recalled.
    if (message.sequence === room.lastSequence) room.lastMessage = lastMessageOf(message);
    room.updateTime = sendTime;
    pushLater(ctx.state, audience(viewer.ws, tenant, room), envelopes.messageRetract({
      tenantId: tenant.id, roomId: room.id, messageId: message.id, retractorId: viewer.accountId, retractorName: viewer.name, sendTime,
    }));
    return ok(true);
  }),
  ReadMessage: withViewer((viewer, request, _v, ctx) => {
    const { tenant, room } = mustFindRoom(viewer, request.roomId);
    room.unreadCount = 0;
    room.updateTime = nextMark(viewer.ws);
    const member = (tenant.members[room.id] ?? []).find((m) => m.accountId === viewer.accountId);
    const lastReadSequence = room.lastSequence ?? 0;
    if (member) member.lastReadSequence = Math.max(member.lastReadSequence ?? 0, lastReadSequence);
    pushLater(ctx.state, audience(viewer.ws, tenant, room), envelopes.read({ tenantId: tenant.id, roomId: room.id, memberId: member?.memberId ?? viewer.memberId, lastReadSequence }));
    return ok(true);
  }),
};
