// Pushed notices turned into messages: a new message, a "chat:message" of a joined room, a room's
// dismissal and a retraction line. Ids that the notice does not carry are derived from the notice itself,
// so the same notice delivered again is the same message.
import { interpretMessageContent } from '../../../content/interpret';
import { asObject, firstStr, pick, str, timeOf, type Obj } from '@/utilities/json-values';
import { attachmentOf } from '../../../records/messageMapper';
import type { ChatMessage, MessageType, SenderKind } from '../../../records/types';
import { isObj, parseObj } from '@/utilities/values';

/** A short stable hash of the parts (FNV-1a, base 36). */
export function stableKey(...parts: unknown[]): string {
  const textOf = JSON.stringify(parts);
  let hash = 0x811c9dc5;
  for (let i = 0; i < textOf.length; i += 1) {
    hash ^= textOf.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash.toString(36);
}

export interface NoticeContext {
  ownIds: Set<string>;
  bossServiceNumberOwnerId?: string;
  currentUserId?: string;
  currentUserName?: string;
  now: number;
}

const MEDIA_NAME = { image: /\.(jpe?g|png|gif|webp)$/i, video: /\.(mp4|mov|webm)$/i, voice: /\.(m4a|mp3|wav)$/i };

function baseTypeOf(type: unknown): MessageType {
  const t = typeof type === 'string' ? type.toLowerCase() : '';
  if (t === 'image' || t === 'video' || t === 'file' || t === 'sticker' || t === 'template') return t;
  if (t === 'voice' || t === 'audio') return 'voice';
  if (t === 'event' || t === 'system') return 'event';
  return 'text';
}

/** A text whose content points at a file is that kind of media. */
function mediaOfText(content: Obj): MessageType {
  const url = firstStr(content.url, content.fileUrl, content.downloadUrl) ?? '';
  const id = firstStr(content.fileId, content.id);
  if (!url && !id) return 'text';
  const mime = (firstStr(content.mimeType, content.contentType) ?? '').toLowerCase();
  const name = firstStr(content.fileName, content.name) ?? url;
  if (/\.gif/i.test(url) || mime.startsWith('image/') || MEDIA_NAME.image.test(name)) return 'image';
  if (mime.startsWith('video/') || MEDIA_NAME.video.test(name)) return 'video';
  const duration = Number(content.duration);
  if (mime.startsWith('audio/') || MEDIA_NAME.voice.test(name) || (Number.isFinite(duration) && duration > 0)) return 'voice';
  return 'file';
}

function senderOf(type: MessageType, sourceType: unknown, isMine: unknown, senderId: string | undefined, context: NoticeContext): SenderKind {
  if (type === 'event') return 'system';
  if (typeof sourceType === 'string' && sourceType.toLowerCase().includes('system')) return 'system';
  if (isMine === true || (senderId && context.ownIds.has(senderId))) return 'me';
  return 'customer';
}

interface Built {
  type: MessageType;
  text: string;
  parsed?: Obj;
  interpretedKind?: 'event' | 'template' | 'text';
  event?: ChatMessage['event'];
  template?: ChatMessage['template'];
}

function build(rawType: unknown, content: unknown, interpretContext: Parameters<typeof interpretMessageContent>[1]): Built {
  const parsed = parseObj(content);
  const interpreted = interpretMessageContent(content, interpretContext);
  let type = baseTypeOf(rawType);
  if (type === 'text' && parsed) type = mediaOfText(parsed);
  const quickReply = !!parsed && isObj(parsed.quickReply) && Array.isArray(parsed.quickReply.items) && parsed.quickReply.items.length > 0;
  if (!quickReply && interpreted?.type === 'template') type = 'template';
  else if (!quickReply && interpreted?.type === 'event') type = 'event';
  const fallback = parsed ? (firstStr(parsed.text, parsed.content, parsed.msg, parsed.title) ?? '') : typeof content === 'string' ? content : '';
  const out: Built = { type, text: interpreted?.text || fallback, interpretedKind: interpreted?.type };
  if (parsed) out.parsed = parsed;
  if (interpreted?.type === 'event' && type === 'event') out.event = interpreted.event;
  if (interpreted?.type === 'template' && type === 'template') out.template = interpreted.template;
  return out;
}

function withMedia(message: ChatMessage, parsed: Obj | undefined): ChatMessage {
  if (parsed && ['image', 'video', 'voice', 'file', 'sticker'].includes(message.type)) message.attachment = attachmentOf(message.type, parsed);
  return message;
}

/** The message of a new-message notice ("Kova.Message" or "Kova.Notice", Message/Create); null without a room. */
export function messageFromNotice(envelope: { tenantId?: string; sequence?: number; content: unknown; isOff?: boolean }, context: NoticeContext): { message: ChatMessage; roomId: string } | null {
  const content = asObject(envelope.content);
  if (!content) return null;
  const m = asObject(content.message) ?? content;
  const roomId = pick([m, content], ['roomId']);
  if (!roomId) return null;
  const senderId = firstStr(m.senderId, m.from);
  const sendTime = timeOf(m.sendTime);
  const sequence = typeof m.sequence === 'number' ? m.sequence : envelope.sequence;
  const id = firstStr(m.id, m.messageId) ?? `msg-${roomId}-${stableKey(sequence, senderId, sendTime, m.content)}`;
  const built = build(m.type, m.content, {
    senderName: str(m.senderName), senderId, bossServiceNumberOwnerId: context.bossServiceNumberOwnerId,
    currentUserId: context.currentUserId, currentUserName: context.currentUserName,
  });
  const message: ChatMessage = {
    id, roomId, sender: senderOf(built.type, m.sourceType, m.isMine, senderId, context), type: built.type, text: built.text,
    createdAt: sendTime ?? context.now, status: 'sent',
  };
  const tenantId = firstStr(envelope.tenantId, m.tenantId, content.tenantId);
  if (tenantId) message.tenantId = tenantId;
  if (envelope.isOff === true) message.replayed = true;
  if (typeof sequence === 'number') {
    message.sequence = sequence;
    message.readSequence = sequence;
  }
  if (senderId) message.senderId = senderId;
  if (str(m.senderName)) message.senderName = str(m.senderName);
  if (str(m.senderAvatar)) message.senderAvatar = str(m.senderAvatar);
  const reply = firstStr(m.replyToId, m.nearMessageId);
  if (reply) message.replyToId = reply;
  if (built.event) message.event = built.event;
  if (built.template) message.template = built.template;
  message.structuredContent = built.parsed ?? m.content;
  return { message: withMedia(message, built.parsed), roomId };
}

/** The message of a "chat:message" event of a joined room. */
export function messageFromChatEvent(payload: unknown, context: NoticeContext): ChatMessage | null {
  const p = asObject(payload);
  const roomId = p ? str(p.roomId) : undefined;
  if (!p || !roomId) return null;
  const m = asObject(p.message) ?? {};
  const senderId = str(m.senderId);
  const timestamp = timeOf(m.timestamp);
  const built = build(m.type, m.content, {
    senderName: str(m.senderName), senderId, bossServiceNumberOwnerId: context.bossServiceNumberOwnerId,
    currentUserId: context.currentUserId, currentUserName: context.currentUserName,
  });
  const message: ChatMessage = {
    id: firstStr(p.serverMsgId, m.id) ?? `msg-${roomId}-${stableKey(senderId, timestamp, m.content)}`,
    roomId, sender: senderOf(built.type, m.sourceType, m.isMine, senderId, context), type: built.type, text: built.text,
    createdAt: timestamp ?? context.now, status: 'sent',
  };
  const tenantId = firstStr(m.tenantId, p.tenantId);
  if (tenantId) message.tenantId = tenantId;
  if (senderId) message.senderId = senderId;
  if (str(m.senderName)) message.senderName = str(m.senderName);
  if (str(m.senderAvatar)) message.senderAvatar = str(m.senderAvatar);
  if (built.event) message.event = built.event;
  if (built.template) message.template = built.template;
  if (built.interpretedKind === 'event' || built.interpretedKind === 'template') message.structuredContent = m.content;
  return withMedia(message, built.parsed);
}

export const DISMISS_TEXT = '群組已解散';

export function dismissMessage(roomId: string, stamp: unknown): ChatMessage {
  return {
    id: `room-dismiss-${roomId}${stamp === undefined ? '' : `-${String(stamp)}`}`,
    roomId, sender: 'system', senderId: 'system', senderName: '系統', type: 'event', text: DISMISS_TEXT, createdAt: timeOf(stamp) ?? Date.now(),
    status: 'sent', event: { eventName: 'RoomDismiss', text: DISMISS_TEXT }, structuredContent: { event: 'RoomDismiss', content: { roomId } },
  };
}

export interface RetractTarget {
  roomId?: string;
  messageId?: string;
  message: Obj;
  content: Obj;
}

export function retractTargetOf(content: unknown): RetractTarget {
  const c = asObject(content) ?? {};
  const m = asObject(c.message) ?? {};
  return {
    roomId: pick([m, c], ['roomId']),
    messageId: pick([m, c], ['retractMessageId']) ?? pick([m, c], ['targetMessageId', 'messageId', 'id']),
    message: m,
    content: c,
  };
}

export function retractLine(target: RetractTarget, context: NoticeContext): ChatMessage {
  const m = target.message;
  const roomId = target.roomId as string;
  const retractorId = pick([m, target.content], ['retractorId', 'operatorId', 'senderId', 'from']);
  const interpreted = interpretMessageContent(
    { event: 'MessageRetract', content: { event: 'MessageRetract', retractMessageId: target.messageId, retractorId, retractorName: pick([m, target.content], ['retractorName']) } },
    { senderId: retractorId, currentUserId: context.currentUserId, currentUserName: context.currentUserName },
  );
  const text = interpreted?.text || '已收回訊息';
  const time = timeOf(m.sendTime);
  const line: ChatMessage = {
    id: str(m.id) ?? `retract-${roomId}-${target.messageId ?? time ?? stableKey(m)}`,
    roomId, sender: 'system', type: 'event', text, createdAt: time ?? context.now, status: 'sent',
    event: { eventName: 'MessageRetract', text },
    structuredContent: { event: 'MessageRetract', content: { event: 'MessageRetract', retractMessageId: target.messageId, retractorId } },
  };
  if (retractorId) line.senderId = retractorId;
  return line;
}

const SERVICE_ROOM_TYPES = new Set(['SERVICES', 'customer_online']);
const START_TITLES = ['開始服務', '结束服务', '結束服務'];
const PLUG_TITLES = new Set(['拔幫', '拔帮']);
const SERVICE_ACTIONS = new Set(['start', 'cancel', 'complete']);

/** In a customer's room, the service-control cards meant for the agent's own screen become an empty line. */
/** Whether `blankServiceCard` needs the room's type for this message (a card that may stand blank). */
export const blanksByRoomType = (message: ChatMessage): boolean => message.type === 'template' && !!message.template;

export function blankServiceCard(message: ChatMessage, roomType: string | undefined): ChatMessage {
  if (!roomType || !SERVICE_ROOM_TYPES.has(roomType) || message.type !== 'template' || !message.template) return message;
  const title = (message.template.title ?? '').trim().toLowerCase();
  const structured = asObject(message.structuredContent);
  const inner = structured ? asObject(structured.content) : undefined;
  const isButtons = [structured, inner].some((o) => str(o?.type)?.toLowerCase() === 'buttons');
  const actions = message.template.actions ?? [];
  const serviceActions = actions.length > 0 && actions.every((a) => SERVICE_ACTIONS.has((a.text ?? '').trim().toLowerCase()));
  const blank =
    (PLUG_TITLES.has(title) && isButtons) ||
    (serviceActions && (START_TITLES.some((t) => title.includes(t)) || PLUG_TITLES.has(title) || actions.length === 1));
  if (!blank) return message;
  const { template: _t, structuredContent: _s, ...rest } = message;
  return { ...rest, type: 'system', sender: 'system', text: '' };
}
