// The rules of the AI helpers of a service room: when suggestions and the consult are allowed, the text of
// an AI payload, the messages made from backend items and pushed notices, and the merge that keeps one
// message per id in time order.
import type { ChatRoom } from '@/data/records';
import { isObj, text, type Obj } from '@/utilities/values';
import { isServiceRoom } from '@/data/records/room-model';
import { servingAgentOf, sessionStatusOf } from '../../service/service-rules';

export interface PanelMessage {
  id: string;
  content: string;
  /** ISO time. */
  timestamp: string;
  isAI: boolean;
  senderName: string;
  senderAvatar?: string;
}

type AiRoom = Pick<ChatRoom, 'roomType'> & Partial<Pick<ChatRoom, 'sessionId' | 'sessionStatus' | 'agentId' | 'serviceRoomCheckData'>>;

export interface Viewer {
  /** The user's identities (ids, account ids, personal room ids). */
  ownIds: ReadonlySet<string>;
  isOwner: boolean;
}

const flagOn = (value: unknown) => value === true || value === 1;

/** The room's session: its own, else the check data's, else the check data's last session. */
export function sessionOfRoom(room: AiRoom | null | undefined): string | undefined {
  const check = room?.serviceRoomCheckData as (ChatRoom['serviceRoomCheckData'] & { sessionId?: string }) | undefined;
  return room?.sessionId || check?.sessionId || check?.lastSession?.sessionId || undefined;
}

export function suggestionsAllowed(room: AiRoom | null | undefined, viewer: Viewer): boolean {
  if (!room || !isServiceRoom(room) || !sessionOfRoom(room)) return false;
  if (!flagOn(room.serviceRoomCheckData?.useAssistAI) || sessionStatusOf(room) !== 'AgentActive') return false;
  const agent = servingAgentOf(room);
  return viewer.isOwner || (!!agent && viewer.ownIds.has(agent));
}

export function consultAllowed(room: AiRoom | null | undefined, viewer: Viewer): boolean {
  if (!room || !isServiceRoom(room) || viewer.ownIds.size === 0) return false;
  if (!flagOn(room.serviceRoomCheckData?.useConsultAI) || sessionStatusOf(room) !== 'AgentActive') return false;
  const agent = servingAgentOf(room);
  return viewer.isOwner || (!!agent && viewer.ownIds.has(agent));
}

const textField = (value: Obj) => [value.text, value.content, value.msg].find((v): v is string => typeof v === 'string');

/** A JSON text gives its text, content or msg; an object its text or content, else its JSON; other values nothing. */
export function aiContentText(raw: unknown): string {
  if (typeof raw === 'string') {
    try {
      const parsed: unknown = JSON.parse(raw);
      if (isObj(parsed)) return textField(parsed) ?? raw;
    } catch {
      // Plain text.
    }
    return raw;
  }
  if (isObj(raw)) {
    const inner = [raw.text, raw.content].find((v): v is string => typeof v === 'string');
    return inner ?? JSON.stringify(raw);
  }
  return '';
}

const isoOf = (value: unknown, now: number): string => {
  const ms = typeof value === 'number' ? value : typeof value === 'string' && value.trim() ? (Number.isFinite(Number(value)) ? Number(value) : Date.parse(value)) : NaN;
  return new Date(Number.isFinite(ms) ? ms : now).toISOString();
};

export interface AiItem {
  id?: string;
  messageId?: string;
  content?: unknown;
  sendTime?: unknown;
  senderId?: string;
  senderName?: string;
  sessionId?: string;
}

export function suggestionMessage(item: AiItem, index: number, fallbackName: string, now = Date.now()): PanelMessage {
  return { id: text(item.id) ?? `ai-assist-${index}`, content: aiContentText(item.content), timestamp: isoOf(item.sendTime, now), isAI: true, senderName: text(item.senderName) ?? fallbackName };
}

export interface ConsultNames {
  me: string;
  ai: string;
}

export function consultMessage(item: AiItem, fallbackId: string, isMe: (id: string | undefined) => boolean, names: ConsultNames, now = Date.now()): PanelMessage {
  const mine = isMe(item.senderId);
  return {
    id: text(item.messageId) ?? text(item.id) ?? fallbackId,
    content: aiContentText(item.content),
    timestamp: isoOf(item.sendTime, now),
    isAI: !mine,
    senderName: text(item.senderName) ?? (mine ? names.me : names.ai),
  };
}

/** One message per id (the later copy wins), sorted by time. */
export function mergeById(current: readonly PanelMessage[], incoming: readonly PanelMessage[]): PanelMessage[] {
  const byId = new Map<string, PanelMessage>();
  for (const message of [...current, ...incoming]) byId.set(message.id, message);
  return [...byId.values()].sort((a, b) => Date.parse(a.timestamp) - Date.parse(b.timestamp));
}

export interface AiNotice {
  kind: 'suggestion' | 'consult';
  sessionId?: string;
  consultId?: string;
  item: AiItem;
}

/** A pushed AI notice: its message, taken out of `messageModel` when it is wrapped. */
export function aiNoticeOf(envelope: unknown): AiNotice | null {
  if (!isObj(envelope) || envelope.name !== 'Kova.Notice') return null;
  const kind = envelope.code === 'AIAssist' && envelope.event === 'AIMessage' ? 'suggestion' : envelope.code === 'Consult' && envelope.event === 'RobotMessage' ? 'consult' : null;
  if (!kind) return null;
  const content = isObj(envelope.content) ? envelope.content : typeof envelope.content === 'string' ? parseObject(envelope.content) : {};
  const item = (isObj(content.messageModel) ? content.messageModel : isObj(content.message) ? content.message : content) as AiItem;
  const notice: AiNotice = { kind, item };
  const sessionId = text(content.sessionId) ?? text(item.sessionId);
  if (sessionId) notice.sessionId = sessionId;
  if (text(content.consultId)) notice.consultId = content.consultId as string;
  return notice;
}

function parseObject(raw: string): Obj {
  try {
    const parsed: unknown = JSON.parse(raw);
    return isObj(parsed) ? parsed : {};
  } catch {
    return {};
  }
}
