// A message as the `messages` and `message_attachments` rows hold it, and back.
import { interpretMessageContent } from '../../content/interpret';
import { structuredContentText } from './message-preview';
import type { DirectoryEntry, InterpretedContent } from '../../content/types';
import type { DbParam } from '@/transport/db-client';
import { attachmentOf, upgradeTextType } from '../../records/messageMapper';
import type { Attachment, ChatMessage, MessageType, SenderKind } from '../../records/types';
import { firstText, int, isObj, num, parseObj, text, type Obj } from '@/utilities/values';

export type Row = Record<string, unknown>;

/** The columns a page reads. */
export const MESSAGE_COLUMNS =
  'id, room_id, tenant_id, sequence, sender_id, sender_name, content, content_type, send_time, created_at, status, source, flags, extra, reply_to_id';

const SENDERS: SenderKind[] = ['user' as SenderKind, 'agent', 'customer', 'secretary', 'me', 'system', 'ai'];

const EXTRA_KEYS = ['template', 'event', 'location', 'senderAvatar', 'readSequence', 'structuredContent'] as const;

/** Whether the row's content is the structured content's own JSON text, which reading the row parses back. */
function contentHoldsStructured(message: ChatMessage, content: string): boolean {
  return isObj(message.structuredContent) && content.startsWith('{') && content === structuredContentText(message.structuredContent);
}

/**
 * `extra`: null without any of its members, the template alone when only it is there, else an object of those present.
 * A structured content the row's content already holds is not stored twice: a customer's text of megabytes would
 * cross to the database and be written again in full.
 */
export function extraOf(message: ChatMessage, content: string): string | null {
  const present = EXTRA_KEYS.filter((k) => message[k] !== undefined && message[k] !== null && (k !== 'structuredContent' || !contentHoldsStructured(message, content)));
  if (present.length === 0) return null;
  if (present.length === 1 && present[0] === 'template') return JSON.stringify(message.template);
  const out: Obj = {};
  for (const key of EXTRA_KEYS) if (present.includes(key)) out[key] = message[key];
  return JSON.stringify(out);
}

/** Incoming content: recall and system lines keep their text; structured content wins over the text otherwise. */
export function incomingContentOf(message: ChatMessage): string {
  if (message.type === 'system' || message.type === 'recall') return message.text;
  return structuredContentText(message.structuredContent) ?? message.text;
}

const orNull = <T>(value: T | undefined | null): T | null => (value === undefined ? null : value);
const blankToNull = (value: string | undefined): string | null => (value && value.trim() ? value : null);
const positiveOrNull = (value: number | undefined): number | null => (value ? value : null);

/** One attachment row's values (without the message id), or null when the message carries none. */
export function attachmentValues(message: ChatMessage): DbParam[] | null {
  const a = message.attachment;
  if (!a) return null;
  const extra: Obj = {};
  for (const key of ['fileId', 'stickerId', 'packageId', 'thumbnailUrl'] as const) if (a[key]) extra[key] = a[key];
  return [
    a.mimeType || 'application/octet-stream',
    blankToNull(a.fileName),
    orNull(a.fileSize),
    blankToNull(a.fileUrl),
    positiveOrNull(a.width),
    positiveOrNull(a.height),
    positiveOrNull(a.duration),
    Object.keys(extra).length ? JSON.stringify(extra) : null,
  ];
}

export const ATTACHMENT_INSERT =
  'INSERT INTO message_attachments (message_id, media_type, file_name, file_size, file_url, width, height, duration, extra) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)';

function parseJson(value: unknown): unknown {
  if (typeof value !== 'string' || !value.trim()) return undefined;
  try {
    return JSON.parse(value);
  } catch {
    return undefined;
  }
}

/** The attachment row as the message's attachment. */
export function attachmentFromRow(row: Row): Attachment {
  const extra = parseObj(row.extra) ?? {};
  const out: Attachment = {};
  const put = <K extends keyof Attachment>(key: K, value: Attachment[K] | undefined) => {
    if (value !== undefined && value !== null && value !== '') out[key] = value;
  };
  put('fileId', text(extra.fileId));
  put('stickerId', text(extra.stickerId));
  put('packageId', text(extra.packageId));
  put('thumbnailUrl', text(extra.thumbnailUrl));
  put('fileName', text(row.file_name));
  put('fileSize', num(row.file_size));
  put('fileUrl', text(row.file_url));
  put('width', num(row.width));
  put('height', num(row.height));
  put('duration', num(row.duration));
  put('mimeType', text(row.media_type));
  return out;
}

const KNOWN_TYPES: MessageType[] = ['text', 'image', 'video', 'voice', 'file', 'sticker', 'template', 'event', 'recall', 'location', 'system'];

function baseTypeOf(contentType: unknown): { type: MessageType; known: boolean } {
  const t = typeof contentType === 'string' ? contentType.trim().toLowerCase() : '';
  if (!t) return { type: 'text', known: true };
  if (t === 'audio') return { type: 'voice', known: true };
  if (t === 'system') return { type: 'event', known: true };
  const found = KNOWN_TYPES.find((k) => k === t);
  return found ? { type: found, known: true } : { type: 'event', known: false };
}

const GIF = /\.gif$/i;

/** A text row with an attachment row is the media the attachment describes. */
function typeFromAttachment(a: Attachment): MessageType {
  const mime = (a.mimeType ?? '').toLowerCase();
  if (GIF.test(a.fileName ?? '') || GIF.test(a.fileUrl ?? '') || mime.startsWith('image/')) return 'image';
  if (mime.startsWith('video/')) return 'video';
  if (mime.startsWith('audio/')) return 'voice';
  if (a.width || a.height || a.thumbnailUrl) return 'image';
  if (a.duration && !a.width && !a.height) return 'voice';
  return 'file';
}

const MEDIA = new Set<MessageType>(['image', 'video', 'voice', 'file', 'sticker']);

export interface RowContext {
  currentUserId?: string;
  currentUserName?: string;
  bossServiceNumberOwnerId?: string;
  now?: number;
}

function finalType(refined: MessageType, interpreted: InterpretedContent | null, parsed: Obj | undefined): MessageType {
  const quickReply = !!parsed && isObj(parsed.quickReply) && Array.isArray(parsed.quickReply.items) && parsed.quickReply.items.length > 0;
  if (quickReply) return 'text';
  if (interpreted?.type === 'template') return 'template';
  if (interpreted?.type === 'event') return 'event';
  return refined;
}

/** Message fields copied from a text column when it holds text. */
const TEXT_FIELDS = [['tenantId', 'tenant_id'], ['senderId', 'sender_id'], ['senderName', 'sender_name'], ['replyToId', 'reply_to_id']] as const;

/** The row's content as the object its JSON text holds, if it holds one: parsed once per row and shared by every reader of it. */
export const contentObjectOf = (row: Row): Obj | undefined => parseObj(typeof row.content === 'string' ? row.content : '');

/**
 * A `messages` row (with its attachment row and the people its event may name) as a ChatMessage; `parsed` is the
 * row's `contentObjectOf` when the caller has it already.
 */
export function messageFromRow(
  row: Row, attachmentRow: Row | undefined, directory: DirectoryEntry[], context: RowContext = {}, parsed: Obj | undefined = contentObjectOf(row),
): ChatMessage {
  const extra = parseObj(row.extra);
  const raw = typeof row.content === 'string' ? row.content : '';
  const interpretContext = {
    senderName: text(row.sender_name),
    senderId: text(row.sender_id),
    bossServiceNumberOwnerId: context.bossServiceNumberOwnerId,
    currentUserId: context.currentUserId,
    currentUserName: context.currentUserName,
    employeeDirectory: directory,
  };
  const interpreted = interpretMessageContent(parsed ?? raw, interpretContext) ?? (extra ? interpretMessageContent(extra.structuredContent, interpretContext) : null);
  const base = baseTypeOf(row.content_type);
  const attachmentFromTable = attachmentRow ? attachmentFromRow(attachmentRow) : undefined;
  let refined = base.type;
  if (refined === 'text') refined = attachmentFromTable ? typeFromAttachment(attachmentFromTable) : parsed ? upgradeTextType(parsed) : 'text';
  let type = finalType(refined, interpreted, parsed);
  let template = interpreted?.type === 'template' ? interpreted.template : undefined;
  if (template && (template.actions ?? []).length > 0 && (template.actions ?? []).every((a) => a.id.startsWith('quick-reply-'))) {
    type = 'text';
    template = undefined;
  }
  const contentText = parsed ? (firstText(parsed.text, parsed.content, parsed.msg, parsed.title) ?? '') : raw;
  const source = typeof row.source === 'string' ? row.source : '';
  const flags = typeof row.flags === 'string' ? row.flags.trim() : row.flags;
  const sequence = int(row.sequence);
  const message: ChatMessage = {
    id: String(row.id ?? ''),
    roomId: String(row.room_id ?? ''),
    sender: (SENDERS.find((s) => s === source) as SenderKind | undefined) ?? 'customer',
    type,
    text: interpreted?.text || contentText,
    createdAt: num(row.send_time) ?? num(row.created_at) ?? context.now ?? Date.now(),
    status: (text(row.status) ?? 'sent') as ChatMessage['status'],
  };
  if (sequence !== undefined) message.sequence = sequence;
  const readSequence = int(extra?.readSequence) ?? sequence;
  if (readSequence !== undefined) message.readSequence = readSequence;
  for (const [field, column] of TEXT_FIELDS) {
    const value = text(row[column]);
    if (value !== undefined) message[field] = value;
  }
  if (flags !== undefined && flags !== null && flags !== '') message.flag = num(flags) ?? String(flags);
  if (text(extra?.senderAvatar)) message.senderAvatar = extra?.senderAvatar as string;
  const attachment = attachmentFromTable ?? (MEDIA.has(type) && parsed ? attachmentOf(type, parsed) : undefined);
  if (attachment) message.attachment = attachment;
  if (template) message.template = template;
  else if (type === 'template' && isObj(extra?.template)) message.template = extra?.template as unknown as ChatMessage['template'];
  if (type === 'event') {
    if (interpreted?.type === 'event') message.event = interpreted.event;
    else if (isObj(extra?.event)) message.event = extra?.event as unknown as ChatMessage['event'];
    else if (!base.known) message.event = { eventName: `unsupported:${String(row.content_type)}`, text: message.text };
    else message.event = { eventName: 'generic_event', text: message.text };
  }
  if (type === 'location') {
    message.location = isObj(extra?.location) ? (extra?.location as unknown as ChatMessage['location']) : { address: message.text, latitude: 0, longitude: 0 };
  }
  const structured = extra?.structuredContent ?? parsed ?? parseJson(raw);
  if (structured !== undefined) message.structuredContent = structured;
  return message;
}
