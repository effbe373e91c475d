// How a room's service session follows the messages and checks that arrive: the patch an event
// message carries, a service check laid over a room, and the room-list effect of one message.
import type { ChatMessage, ChatRoom, ServiceRoomCheckData } from '@/data/records';
import { asObject, pick, timeOf, type Obj } from '@/utilities/json-values';
import { personName } from '@/data/content/names';
import { buildMessagePreview } from './message-preview';
import { isGroupRoom, isServiceRoom, messageSourceOf } from '@/data/records/room-model';

export type RoomPatch = Partial<ChatRoom>;

/** The values an event carries: its content (parsed), with the content's own content laid over it. */
function eventValues(structured: unknown): Obj[] {
  const outer = asObject(structured) ?? {};
  const content = asObject(outer.content) ?? {};
  const inner = asObject(content.content) ?? {};
  return [{ ...content, ...inner }, outer];
}

const ENDED = ['AgentStop', 'RobotStop', 'CustomerStop', 'Timeout', 'NoWorkTimeStop'];
const AGENT_STARTS = ['AgentStart', 'AgentActive', 'SessionAutoTransfer', 'SessionMakeTransfer', 'SessionTransfer', 'TransferComplete'];
export const HANDOVER_EVENTS = ['TransferStart', 'TransferCancel', 'TransferComplete'];

const NO_AGENT: RoomPatch = { agentId: undefined, agentName: undefined, serviceStartedAt: null };
const NO_TRANSFER: RoomPatch = { sponsorId: undefined, isTransfer: false, transferReason: undefined };

export const eventNameOf = (message: Pick<ChatMessage, 'event'>): string | undefined => message.event?.eventName || undefined;

/** The session patch an event message carries; none for messages that are not session events. */
export function sessionPatchOf(message: ChatMessage, isMe: (id: string | undefined) => boolean): RoomPatch | null {
  const event = eventNameOf(message);
  if (!event) return null;
  const sources = eventValues(message.structuredContent);
  const value = (...keys: string[]) => pick(sources, keys);
  if (event === 'RobotActive') return { status: 'robot_serving', sessionStatus: 'RobotActive', ...NO_AGENT };
  if (ENDED.includes(event)) return { status: 'completed', sessionStatus: event as ChatRoom['sessionStatus'], ...NO_AGENT };
  if (event === 'DistributeActive') {
    return { status: 'serving', sessionStatus: 'DistributeActive', sessionId: value('sessionId'), ...NO_AGENT, ...NO_TRANSFER };
  }
  if (AGENT_STARTS.includes(event)) {
    const agentId = value('agentId', 'acceptorId', 'sponsorId', 'senderId') ?? message.senderId;
    const agentName = personName(value('acceptorName', 'agentName', 'sponsorName', 'senderName') ?? message.senderName);
    return {
      sessionStatus: 'AgentActive', agentId, agentName,
      status: event === 'AgentActive' && isMe(agentId) ? 'my_serving' : 'serving',
      serviceStartedAt: message.createdAt, ...NO_TRANSFER,
    };
  }
  if (event === 'TransferStart') {
    const acceptor = value('agentId', 'acceptorId');
    const sponsor = value('sponsorId', 'senderId') ?? message.senderId;
    const patch: RoomPatch = { sessionStatus: 'AgentActive', sponsorId: sponsor, isTransfer: true, transferReason: value('reason', 'reasonText') };
    if (isMe(sponsor) || isMe(acceptor)) patch.status = 'my_serving';
    else if (acceptor) patch.status = 'serving';
    if (acceptor) patch.agentId = acceptor;
    return patch;
  }
  if (event === 'TransferCancel') return { ...NO_TRANSFER };
  return null;
}

/** A service check's answer: absent fields leave the room as it is, null clears. */
export interface ServiceCheck {
  sessionStatus?: ChatRoom['sessionStatus'] | null;
  agentId?: string | null;
  sessionId?: string | null;
  customerId?: string | null;
  /** Milliseconds, or a numeric or date text, as the backend sends it. */
  serviceStartedAt?: unknown;
  serviceTime?: unknown;
  isTransfer?: boolean | null;
  transferReason?: string | null;
  useConsultAI?: boolean | null;
  useAssistAI?: boolean | null;
}

const has = (check: object, key: string) => Object.prototype.hasOwnProperty.call(check, key) && (check as Obj)[key] !== undefined;

export function applyServiceCheck(room: ChatRoom, check: ServiceCheck): ChatRoom {
  const next: ChatRoom = { ...room };
  const set = (key: keyof ChatRoom, value: unknown) => {
    if (value === null) delete next[key];
    else (next as unknown as Obj)[key] = value;
  };
  for (const key of ['sessionStatus', 'agentId', 'sessionId', 'isTransfer', 'transferReason'] as const) if (has(check, key)) set(key, check[key]);
  if (has(check, 'customerId')) {
    set('customerId', check.customerId);
    set('contactId', check.customerId);
  }
  const startedAt = check.serviceStartedAt === null ? null : timeOf(check.serviceStartedAt) ?? null;
  if (has(check, 'serviceStartedAt')) next.serviceStartedAt = startedAt;
  if (has(check, 'sessionStatus')) {
    if (check.sessionStatus === 'RobotActive') next.status = 'robot_serving';
    else if (check.sessionStatus === 'AgentStop') next.status = 'completed';
    else if (check.sessionStatus === 'AgentActive') next.status = next.agentId ? 'my_serving' : 'serving';
  }
  const touchesData = ['useConsultAI', 'useAssistAI', 'sessionId', 'customerId', 'agentId', 'serviceStartedAt', 'serviceTime', 'sessionStatus'].some((k) => has(check, k));
  if (touchesData) {
    const old = room.serviceRoomCheckData ?? {};
    const lastSession = dropUndefined({
      ...(old.lastSession ?? {}),
      ...(has(check, 'sessionId') ? { sessionId: check.sessionId ?? undefined } : {}),
      ...(has(check, 'customerId') ? { customerId: check.customerId ?? undefined } : {}),
      ...(has(check, 'agentId') ? { agentId: check.agentId ?? undefined } : {}),
      ...(has(check, 'serviceStartedAt') ? { startTime: startedAt } : {}),
      ...(has(check, 'serviceTime') ? { serviceTime: check.serviceTime } : {}),
      ...(has(check, 'sessionStatus') ? { status: check.sessionStatus ?? undefined } : {}),
    });
    const data: ServiceRoomCheckData = { ...old, lastSession };
    if (has(check, 'useConsultAI')) data.useConsultAI = check.useConsultAI ?? undefined;
    if (has(check, 'useAssistAI')) data.useAssistAI = check.useAssistAI ?? undefined;
    next.serviceRoomCheckData = dropUndefined(data);
  }
  return next;
}

function dropUndefined<T extends object>(value: T): T {
  return Object.fromEntries(Object.entries(value).filter(([, v]) => v !== undefined)) as T;
}

export interface HeldRooms {
  rooms: ChatRoom[];
  robotRooms: ChatRoom[];
  lineGroupRooms: ChatRoom[];
  roomSnapshotsById: Record<string, ChatRoom>;
}

const roomKeys = (room: ChatRoom): string[] =>
  [room.id, room.businessId, room.parentRoomId, (room.taskInfo as { id?: unknown } | undefined)?.id]
    .map((v) => (typeof v === 'string' ? v.trim() : ''))
    .filter(Boolean);

/** Every room the store holds: the listed ones, then the snapshots of rooms beyond the loaded pages (open windows among them). */
export const heldRoomList = (held: HeldRooms): ChatRoom[] => [...held.rooms, ...held.robotRooms, ...held.lineGroupRooms, ...Object.values(held.roomSnapshotsById)];

/** The room a message belongs to: an open window by id, else the first held room that answers to that id (task rooms by business id). */
export function targetRoomIdOf(roomId: string, held: HeldRooms, openWindowIds: readonly string[]): string {
  if (openWindowIds.includes(roomId)) return roomId;
  return heldRoomList(held).find((room) => roomKeys(room).includes(roomId))?.id ?? roomId;
}

export function findHeldRoom(held: HeldRooms, roomId: string): ChatRoom | undefined {
  return (
    held.rooms.find((r) => r.id === roomId) ?? held.robotRooms.find((r) => r.id === roomId) ??
    held.lineGroupRooms.find((r) => r.id === roomId) ?? held.roomSnapshotsById[roomId]
  );
}

const isIso = (ms: number) => new Date(Number.isFinite(ms) ? ms : Date.now()).toISOString();

/** Whether a message is our own handover line, which leaves the room's preview alone. */
function isOwnHandoverLine(message: ChatMessage, room: ChatRoom): boolean {
  const event = eventNameOf(message);
  return (message.sender === 'me' || message.sender === 'agent') && !!event && HANDOVER_EVENTS.includes(event) && isServiceRoom(room);
}

/** The room's preview, time, source and unread state after one message. */
export function roomAfterMessage(room: ChatRoom, message: ChatMessage, options: { active: boolean; countUnread: boolean; isMe?: (id: string | undefined) => boolean }): ChatRoom {
  const next: ChatRoom = { ...room };
  if (!isOwnHandoverLine(message, room)) {
    next.lastMessage = buildMessagePreview(message);
    next.updateTime = next.time = isIso(message.createdAt);
    next.messageSource = messageSourceOf(message.sender);
  }
  // The user's own message reads the room; a colleague's (an agent under another id) is unread in a team or
  // group room, and in a customer's room leaves the count to the customer's messages.
  const own = message.sender === 'me' || (message.sender === 'agent' && (!options.isMe || !message.senderId || options.isMe(message.senderId)));
  // An open customer's room is read only by the agent's own action, as the backend counts it.
  if (own || (options.active && !isServiceRoom(room))) {
    next.unreadCount = 0;
    next.isRead = true;
    next.lastReadMessageId = message.id;
  } else if (typeof message.roomUnreadCount === 'number' && Number.isFinite(message.roomUnreadCount)) {
    next.unreadCount = Math.max(0, message.roomUnreadCount);
    next.isRead = next.unreadCount === 0;
  } else if (message.sender === 'agent' && isServiceRoom(room)) {
    return next;
  } else if (options.countUnread) {
    next.unreadCount = (room.unreadCount ?? 0) + 1;
  }
  return next;
}

/** The room's preview and time after its held messages changed in place (a deletion, a recall): its newest message's. */
export const previewFromNewest = (roomId: string, messages: readonly ChatMessage[]) => (room: ChatRoom): ChatRoom => {
  if (room.id !== roomId) return room;
  const newest = messages.at(-1);
  return newest ? { ...room, lastMessage: buildMessagePreview(newest), updateTime: isIso(newest.createdAt), time: isIso(newest.createdAt) } : { ...room, lastMessage: '' };
};

/** Whether a room belongs in the main list (not a group, not robot-served). */
export const belongsInMainList = (room: ChatRoom): boolean => !isGroupRoom(room) && room.sessionStatus !== 'RobotActive';

