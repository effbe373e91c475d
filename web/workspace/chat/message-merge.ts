// How copies of the same message (local page, server page, realtime push, send answer,
// acknowledgement) combine. A held list is always sorted by `createdAt` and unique by id.
import type { Attachment, ChatMessage } from '@/data/records';
import { localId } from '@/data/local/local-ids';

const positive = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value > 0;

function positiveFirst(over: number | undefined, base: number | undefined): number | undefined {
  if (positive(over)) return over;
  if (positive(base)) return base;
  return over;
}

function pairFirst(over: Attachment, base: Attachment, w: 'width' | 'thumbnailWidth', h: 'height' | 'thumbnailHeight'): Partial<Attachment> {
  if (positive(over[w]) && positive(over[h])) return { [w]: over[w], [h]: over[h] };
  if (positive(base[w]) && positive(base[h])) return { [w]: base[w], [h]: base[h] };
  return { [w]: positiveFirst(over[w], base[w]), [h]: positiveFirst(over[h], base[h]) };
}

const dropUndefined = <T extends object>(value: T): T =>
  Object.fromEntries(Object.entries(value).filter(([, v]) => v !== undefined)) as T;

/** `over` laid on `base`; sizes and durations keep a real value, dimensions go as pairs. */
export function mergeAttachment(base: Attachment | undefined, over: Attachment | undefined): Attachment | undefined {
  if (!over) return base;
  if (!base) return over;
  return dropUndefined({
    ...base,
    ...over,
    fileSize: positiveFirst(over.fileSize, base.fileSize),
    thumbnailSize: positiveFirst(over.thumbnailSize, base.thumbnailSize),
    duration: positiveFirst(over.duration, base.duration),
    ...pairFirst(over, base, 'width', 'height'),
    ...pairFirst(over, base, 'thumbnailWidth', 'thumbnailHeight'),
  });
}

/** A later copy over an earlier one: its fields win, but an empty text, a missing card or content keep the earlier. */
export function mergeMessage(earlier: ChatMessage, later: ChatMessage): ChatMessage {
  const merged: ChatMessage = { ...earlier, ...later };
  if (!later.text) merged.text = earlier.text;
  if (earlier.template || later.template) merged.template = { ...earlier.template, ...later.template } as ChatMessage['template'];
  if (later.structuredContent === undefined || later.structuredContent === null) merged.structuredContent = earlier.structuredContent;
  const attachment = mergeAttachment(earlier.attachment, later.attachment);
  if (attachment) merged.attachment = attachment;
  return dropUndefined(merged);
}

export const sortMessages = (messages: ChatMessage[]): ChatMessage[] =>
  messages
    .map((message, index) => ({ message, index }))
    .sort((a, b) => (a.message.createdAt ?? 0) - (b.message.createdAt ?? 0) || a.index - b.index)
    .map(({ message }) => message);

function gather(lists: ReadonlyArray<readonly ChatMessage[]>, combine: (earlier: ChatMessage, later: ChatMessage) => ChatMessage): ChatMessage[] {
  const byId = new Map<string, ChatMessage>();
  for (const list of lists) {
    for (const message of list) {
      const held = byId.get(message.id);
      byId.set(message.id, held ? combine(held, message) : message);
    }
  }
  return sortMessages([...byId.values()]);
}

/** Lists merged by id in the order given, later copies over earlier ones, sorted. */
export function mergeMessages(...lists: ReadonlyArray<readonly ChatMessage[]>): ChatMessage[] {
  return gather(lists, mergeMessage);
}

/** A server page over held messages: what is held wins, except for cards and structured content. */
export function mergeRemotePage(held: readonly ChatMessage[], page: readonly ChatMessage[]): ChatMessage[] {
  return gather([held, page], (mine, incoming) => {
    const structured = mine.type === 'template' || incoming.type === 'template' || !!incoming.template ||
      (incoming.structuredContent !== undefined && incoming.structuredContent !== null);
    if (structured) return mergeMessage(mine, incoming);
    const merged: ChatMessage = { ...incoming, ...mine };
    const attachment = mine.attachment && incoming.attachment ? mergeAttachment(mine.attachment, incoming.attachment) : mine.attachment ?? incoming.attachment;
    if (attachment) merged.attachment = attachment;
    return merged;
  });
}

export interface MessageAck {
  clientMsgId: string;
  serverMsgId?: string | null;
  status: string;
}

// A status only rises; `failed` is left only for a real answer (a later acknowledgement of the same send).
const RANK: Record<string, number> = { sending: 0, failed: 0, sent: 1, delivered: 2, read: 3 };
const risen = (held: ChatMessage['status'], incoming: string): ChatMessage['status'] =>
  incoming in RANK && RANK[incoming]! >= (RANK[held] ?? 0) ? (incoming as ChatMessage['status']) : held;

/** An acknowledgement: the local message takes the server id (merged with a copy already held under it) and the status. */
export function applyAck(messages: readonly ChatMessage[], ack: MessageAck): ChatMessage[] {
  const local = messages.find((m) => m.id === ack.clientMsgId);
  if (!local) return [...messages];
  const serverId = ack.serverMsgId?.trim();
  if (!serverId || serverId === ack.clientMsgId) {
    return messages.map((m) => (m.id === ack.clientMsgId ? { ...m, status: risen(m.status, ack.status) } : m));
  }
  const rekeyed: ChatMessage = { ...local, id: serverId, status: risen(local.status, ack.status) };
  const server = messages.find((m) => m.id === serverId);
  const merged = server ? { ...mergeMessage(rekeyed, server), status: risen(server.status, ack.status) } : rekeyed;
  return sortMessages([...messages.filter((m) => m.id !== ack.clientMsgId && m.id !== serverId), merged]);
}

const ATTACHMENT_TYPES = new Set(['file', 'image', 'video', 'voice', 'sticker']);
export const SAME_ATTACHMENT_WINDOW_MS = 120000;
const ownSender = (sender: unknown) => sender === 'me' || sender === 'agent';

function identityKeys(message: ChatMessage): string[] {
  const a = message.attachment ?? {};
  const keys: string[] = [];
  if (a.fileId) keys.push(`fileId:${a.fileId}`);
  if (a.stickerId) keys.push(`stickerId:${a.packageId ?? ''}:${a.stickerId}`);
  if (a.fileKey) keys.push(`storage:${a.bucketName ?? ''}:${a.fileKey}`);
  if (a.fileUrl && !a.fileUrl.startsWith('blob:') && !a.fileUrl.startsWith('data:')) keys.push(`url:${a.fileUrl}`);
  return keys;
}

const nameSizeKey = (message: ChatMessage): string | null =>
  typeof message.attachment?.fileSize === 'number' ? `name-size:${message.type}:${message.attachment.fileName ?? ''}:${message.attachment.fileSize}` : null;

/** Whether two of our own attachment messages are one upload seen twice (for a send that timed out). */
export function isSameAttachmentMessage(a: ChatMessage, b: ChatMessage): boolean {
  if (a.roomId !== b.roomId || a.type !== b.type || !ATTACHMENT_TYPES.has(a.type)) return false;
  if (!ownSender(a.sender) || !ownSender(b.sender)) return false;
  const keysOfB = new Set(identityKeys(b));
  if (identityKeys(a).some((key) => keysOfB.has(key))) return true;
  const na = nameSizeKey(a);
  return na !== null && na === nameSizeKey(b) && Math.abs((a.createdAt ?? 0) - (b.createdAt ?? 0)) <= SAME_ATTACHMENT_WINDOW_MS;
}

export const AROUND_WINDOW = { min: 10, max: 100, default: 50 } as const;

export function aroundHalfWidth(windowSize: unknown): number {
  const size = typeof windowSize === 'number' && Number.isFinite(windowSize) ? windowSize : AROUND_WINDOW.default;
  return Math.min(AROUND_WINDOW.max, Math.max(AROUND_WINDOW.min, Math.floor(size)));
}

/** The loaded messages that fall within the window around `sequence` (or all of them when the target is outside it). */
export function windowAroundSequence(loaded: readonly ChatMessage[], sequence: number, halfWidth: number, targetId?: string): ChatMessage[] {
  const inside = loaded.filter((m) =>
    typeof m.sequence === 'number' && Number.isFinite(m.sequence) ? m.sequence >= sequence - halfWidth && m.sequence <= sequence + halfWidth : m.id === targetId,
  );
  if (targetId && !inside.some((m) => m.id === targetId)) return [...loaded];
  return inside;
}

/** Where an older page starts: the oldest held message's sequence, else the first finite sequence in time order. */
export function olderPageCursor(messages: readonly ChatMessage[]): number | null {
  const finite = (m: ChatMessage | undefined) => typeof m?.sequence === 'number' && Number.isFinite(m.sequence);
  if (finite(messages[0])) return messages[0]!.sequence!;
  const first = messages.find(finite);
  return first ? first.sequence! : null;
}

/** A send's local id: "local-<room>-<ms>-<six base-36 characters>". */
export function localMessageId(roomId: string, now: number = Date.now()): string {
  return localId(`local-${roomId}-`, now);
}
