// The envelopes the service pushes, one builder per kind the client's handlers read. Each answers
// {name, code, event, tenantId, sequence?, content}.
const notice = (code, event, tenantId, content) => ({ name: 'Kova.Notice', code, event, tenantId, content });

/** The message as the pushed notices carry it (the backend item fields). */
export function messageBody(m) {
  return {
    id: m.id, roomId: m.roomId, tenantId: m.tenantId, sequence: m.sequence, type: m.type, sourceType: m.sourceType, senderId: m.senderId,
    senderName: m.senderName, accountId: m.accountId ?? m.senderId, sendTime: m.sendTime, content: m.content, channel: m.channel ?? null,
    nearMessageId: m.nearMessageId ?? null, tag: m.tag ?? null, sessionId: m.sessionId ?? null, flag: m.flag ?? 0,
  };
}

const messageModelOf = (m = {}) => ({ messageId: m.messageId ?? m.id ?? null, content: m.content ?? '', sendTime: m.sendTime ?? Date.now(), senderId: m.senderId ?? null, senderName: m.senderName ?? null });

export const envelopes = {
  /** A new message; `unread` is the unread block the client sets its counters from. */
  messageCreate: ({ tenantId, message, unread, name = 'Kova.Message' }) => ({
    name, code: 'Message', event: 'Create', tenantId, sequence: message.sequence, content: { roomId: message.roomId, message: messageBody(message), ...(unread ? { unread } : {}) },
  }),
  messageRetract: ({ tenantId, roomId, messageId, retractorId, retractorName, sendTime = Date.now(), name = 'Kova.Message' }) => ({
    name, code: 'Message', event: 'Retract', tenantId,
    content: { roomId, message: { id: `retract-${roomId}-${messageId}`, roomId, retractMessageId: messageId, retractorId, retractorName, sendTime } },
  }),
  read: ({ tenantId, roomId, memberId, lastReadSequence }) => notice('Message', 'Read', tenantId, { roomId, memberId, lastReadSequence }),
  received: ({ tenantId, roomId, memberId, lastReceivedSequence }) => notice('Message', 'Received', tenantId, { roomId, memberId, lastReceivedSequence }),
  /** A session change: `status` is AgentStart, AgentStop, RobotActive, DistributeActive, TransferStart, TransferCancel, ... */
  session: ({ tenantId, roomId, status, ...fields }) => notice('Session', status, tenantId, { roomId, status, ...fields, serviceTime: fields.serviceTime ?? Date.now() }),
  dismiss: ({ tenantId, roomId }) => notice('Room', 'Dismiss', tenantId, { roomId }),
  merge: ({ tenantId, sourceRoomIds = [], sourceToTargetRoomIds = {} }) => notice('Contact', 'Merge', tenantId, { affectedIds: { sourceRoomIds, sourceToTargetRoomIds } }),
  favorite: ({ tenantId, event = 'Add', objectId, ownerId, serviceNumberId, createTime = Date.now() }) =>
    notice('Favorite', event, tenantId, { objectId, ownerId, serviceNumberId, createTime }),
  labelObject: ({ tenantId, event = 'VIPBind', labelObject }) => notice('LabelObject', event, tenantId, { labelObject }),
  employee: ({ tenantId, event = 'Join', accountId, employeeId }) => notice('Employee', event, tenantId, { tenantId, accountId, employeeId, affectedIds: { employeeId } }),
  serviceMember: ({ tenantId, event = 'Add', serviceNumberId, memberId }) => notice('ServiceMember', event, tenantId, { tenantId, serviceNumberId, memberId }),
  tenantDelete: ({ tenantId, employeeIds = [] }) => notice('Tenant', 'Delete', tenantId, { tenantId, affectedIds: { employeeIds } }),
  todo: ({ tenantId, event = 'Add', todo }) => notice('ToDo', event, tenantId, { data: todo }),
  /** A task changed (Update, Complete, Delete): the ids that name it. */
  business: ({ tenantId, event = 'Update', task }) => notice('Business', event, tenantId, { id: task.businessId, roomId: task.id, mainRoomId: task.mainRoomId ?? null }),
  ownerTransfer: ({ tenantId, roomId, memberId, ownerId }) => notice('RoomMember', 'OwnerTransfer', tenantId, { roomId, memberId, ownerId }),
  /** A reply proposal for a running service session; the message rides in `messageModel`. */
  aiAssist: ({ tenantId, roomId, sessionId, suggestion }) =>
    notice('AIAssist', 'AIMessage', tenantId, { roomId, sessionId: sessionId ?? suggestion?.sessionId ?? null, messageModel: messageModelOf(suggestion) }),
  consult: ({ tenantId, roomId, consultId, message }) => notice('Consult', 'RobotMessage', tenantId, { roomId, consultId, messageModel: messageModelOf(message) }),
};
