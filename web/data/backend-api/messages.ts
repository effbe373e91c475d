// Messages of a room: pages by sequence, the batch prefetch, and what the user does to messages.
import { callSiteOperations, messageOperations } from '../../transport/operations';
import { mapBackendMessage, toBackendMessageContent, toBackendMessageType, type ChatMessage } from '../records';
import { isObj, text } from '@/utilities/values';
import { callOperation, dataObject, itemsOf, requireSuccess } from './envelope';

/** The highest sequence the backend takes: "below this" means the newest messages. */
export const NEWEST_SEQUENCE = 2147483647;
const DEFAULT_MESSAGE_PAGE_SIZE = 100;

export interface RoomMessagesOptions {
  pageSize?: number;
  /** The oldest sequence already held: the page holds this one and those below it. */
  sequence?: number | null;
}

/** The backend answers messages below the given sequence, so an inclusive `s` is asked as `s + 1`. */
export function sequenceToAsk(sequence: number | null | undefined): number {
  if (typeof sequence !== 'number' || !Number.isFinite(sequence)) return NEWEST_SEQUENCE;
  return sequence === NEWEST_SEQUENCE ? sequence : sequence + 1;
}

const mapMessages = (items: unknown[]): ChatMessage[] => items.map(mapBackendMessage).filter((m) => m.id && m.roomId);

export async function listRoomMessages(roomId: string, options: RoomMessagesOptions = {}): Promise<ChatMessage[]> {
  const request = { pageSize: options.pageSize ?? DEFAULT_MESSAGE_PAGE_SIZE, roomId, sequence: sequenceToAsk(options.sequence) };
  const envelope = await callOperation(messageOperations.getLessThanSquenceMessages, { request });
  requireSuccess(envelope, '获取聊天室讯息失败');
  return mapMessages(itemsOf(dataObject(envelope)));
}

/** The message the backend holds under this id (for a send of ours: its client id), or null when it has none. */
export async function findMessage(messageId: string, roomId: string): Promise<ChatMessage | null> {
  const envelope = await callOperation(messageOperations.findMessage, { request: { messageId, roomId } });
  requireSuccess(envelope, '查詢訊息失敗');
  if (!isObj(envelope.data)) return null;
  const [message] = mapMessages([envelope.data]);
  return message ?? null;
}

/** The newest messages of several rooms at once: room id → messages. */
export async function roomsMessageBatch(roomIds: string[]): Promise<Record<string, ChatMessage[]>> {
  const ids = [...new Set(roomIds.map((id) => (typeof id === 'string' ? id.trim() : '')).filter(Boolean))];
  if (ids.length === 0) return {};
  const envelope = await callOperation(messageOperations.roomsMessageBatch, { request: { roomIds: ids } });
  requireSuccess(envelope, '批量获取聊天室讯息失败');
  // A list of {roomId, count, items} groups; an older backend answers a single group as an object.
  const groups = Array.isArray(envelope.data) ? envelope.data : isObj(envelope.data) ? [envelope.data] : [];
  const out: Record<string, ChatMessage[]> = {};
  for (const group of groups) {
    if (!isObj(group)) continue;
    const roomId = text(group.roomId)?.trim();
    if (roomId) out[roomId] = [...(out[roomId] ?? []), ...mapMessages(itemsOf(group))];
  }
  return out;
}

export type OutgoingMessage = Pick<ChatMessage, 'roomId' | 'type' | 'text'> &
  Partial<Pick<ChatMessage, 'id' | 'attachment' | 'template' | 'templateContent' | 'replyToId'>>;

function outgoingRequest(message: OutgoingMessage): Record<string, unknown> {
  const request: Record<string, unknown> = {};
  if (text(message.id)) request.id = message.id;
  request.roomId = message.roomId;
  request.type = toBackendMessageType(message.type);
  request.content = toBackendMessageContent(message);
  return request;
}

/** Sends a message (a reply when it names the message it answers); answers the message as the backend stored it. */
export async function sendMessage(message: OutgoingMessage): Promise<ChatMessage> {
  const request = outgoingRequest(message);
  const reply = text(message.replyToId);
  if (reply) request.nearMessageId = reply;
  const operation = reply ? messageOperations.replyMessage : messageOperations.sendMessage;
  const envelope = await callOperation(operation, { request });
  requireSuccess(envelope, reply ? '回覆訊息失敗' : '发送讯息失败', { needData: true });
  return mapBackendMessage(envelope.data);
}

export interface ForwardMessageInput {
  roomId: string;
  messageId: string;
  /** The message itself, for a backend that copies what it is given instead of looking the message up. */
  fallbackMessage?: OutgoingMessage;
}

export async function forwardMessage(input: ForwardMessageInput): Promise<ChatMessage> {
  const request: Record<string, unknown> = { roomId: input.roomId, messageId: input.messageId };
  const fallback = input.fallbackMessage;
  if (fallback) {
    request.type = toBackendMessageType(fallback.type);
    request.content = toBackendMessageContent(fallback);
    request.tag = { replyToId: fallback.replyToId };
  }
  const envelope = await callOperation(callSiteOperations.forwardMessage, { request });
  requireSuccess(envelope, '转发讯息失败', { needData: true });
  return mapBackendMessage(envelope.data);
}

export async function deleteMessage(roomId: string, messageIds: string[]): Promise<void> {
  requireSuccess(await callOperation(messageOperations.deleteMessage, { request: { roomId, messageIds } }), '刪除訊息失敗');
}

export async function retractMessage(roomId: string, messageId: string): Promise<void> {
  requireSuccess(await callOperation(messageOperations.retractMessage, { request: { roomId, messageId } }), '撤回訊息失敗');
}

export async function readMessage(roomId: string): Promise<void> {
  requireSuccess(await callOperation(messageOperations.readMessage, { request: { roomId } }), '標記已讀失敗');
}
