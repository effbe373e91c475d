// What a pushed envelope means for the tasks: an owner change, a new message in a task room (with the
// tab's unread badge), or anything else that names tasks and asks for them to be read again.
type Obj = Record<string, unknown>;

const objectOf = (value: unknown): Obj | null => (value && typeof value === 'object' && !Array.isArray(value) ? (value as Obj) : null);
const textOf = (value: unknown): string | null => (typeof value === 'string' && value.trim() ? value.trim() : null);
const numberOf = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null);

export interface TaskEnvelope {
  name?: unknown;
  code?: unknown;
  event?: unknown;
  content?: unknown;
  isOff?: unknown;
}

export interface OwnerChange {
  roomId: string;
  memberId: string;
  previousOwnerId: string | null;
}

export interface TaskMessageSnapshot {
  roomId: string;
  rawContent: string;
  preview: string;
  sendTime: number;
  roomUnreadCount: number | null;
}

export const OWNER_TRANSFER_PREVIEW = '負責人已轉移';

const isMessageCreate = (e: TaskEnvelope) => (e.name === 'Kova.Message' || e.name === 'Kova.Notice') && e.code === 'Message' && e.event === 'Create';

/** The message an envelope carries: `content.message`, else the content itself. */
function messageOf(content: Obj): Obj {
  return objectOf(content.message) ?? content;
}

function parsedContent(raw: unknown): Obj | null {
  if (typeof raw !== 'string') return objectOf(raw);
  const text = raw.trim();
  if (!text.startsWith('{')) return null;
  try {
    return objectOf(JSON.parse(text));
  } catch {
    return null;
  }
}

/** An owner transfer, as a room event message or as a room-member notice; null for anything else. */
export function ownerChangeOf(envelope: TaskEnvelope): OwnerChange | null {
  const content = objectOf(envelope.content);
  if (!content) return null;
  if (envelope.name === 'Kova.Notice' && envelope.code === 'RoomMember' && envelope.event === 'OwnerTransfer') {
    const roomId = textOf(content.roomId);
    const memberId = textOf(content.memberId);
    return roomId && memberId ? { roomId, memberId, previousOwnerId: textOf(content.ownerId) } : null;
  }
  if (!(envelope.name === 'Kova.Message' && envelope.code === 'Message' && envelope.event === 'Create')) return null;
  const message = messageOf(content);
  const type = textOf(message.type);
  if (type && type !== 'Event') return null;
  const event = parsedContent(message.content);
  if (!event || event.event !== 'RoomOwnerTransfer') return null;
  const inner = objectOf(event.content) ?? event;
  const roomId = textOf(inner.roomId) ?? textOf(message.roomId);
  const memberId = textOf(inner.memberId);
  return roomId && memberId ? { roomId, memberId, previousOwnerId: textOf(inner.ownerId) } : null;
}

/** The task tab's unread count a message-create envelope carries (at least 0); null when it has none. */
export function businessUnreadOf(envelope: TaskEnvelope): number | null {
  if (!isMessageCreate(envelope)) return null;
  const content = objectOf(envelope.content);
  if (!content) return null;
  const unread = objectOf(content.unread) ?? objectOf(objectOf(content.message)?.unread);
  const count = numberOf(unread?.businessUnreadCount);
  return count === null ? null : Math.max(0, count);
}

function previewOf(raw: string): string {
  const parsed = parsedContent(raw);
  if (!parsed) return raw;
  if (parsed.event === 'RoomOwnerTransfer') return OWNER_TRANSFER_PREVIEW;
  return typeof parsed.text === 'string' ? parsed.text : raw;
}

/** A message-create envelope's message with a room, as the task list shows it; null otherwise. */
export function taskMessageSnapshotOf(envelope: TaskEnvelope, now: number = Date.now()): TaskMessageSnapshot | null {
  if (!isMessageCreate(envelope)) return null;
  const content = objectOf(envelope.content);
  if (!content) return null;
  const message = messageOf(content);
  const roomId = textOf(message.roomId);
  if (!roomId) return null;
  const rawContent = typeof message.content === 'string' ? message.content : message.content === undefined ? '' : JSON.stringify(message.content);
  return {
    roomId,
    rawContent,
    preview: previewOf(rawContent),
    sendTime: numberOf(message.sendTime) ?? now,
    roomUnreadCount: numberOf(message.unreadCount) ?? numberOf(objectOf(message.room)?.unreadCount),
  };
}

export const isMessageCreateEnvelope = isMessageCreate;

const ID_KEYS = new Set(['id', 'taskId', 'taskRoomId', 'roomId', 'businessId', 'mainRoomId']);
const MOST_VISITED = 2000;

/** Every text value of an id-like key anywhere in the content, breadth first (bounded, cycles ignored). */
export function idsNamedIn(content: unknown): Set<string> {
  const found = new Set<string>();
  const queue: unknown[] = [content];
  const seen = new Set<unknown>();
  for (let i = 0; i < queue.length && i < MOST_VISITED; i++) {
    const value = queue[i];
    if (!value || typeof value !== 'object' || seen.has(value)) continue;
    seen.add(value);
    for (const [key, child] of Object.entries(value as Obj)) {
      const text = ID_KEYS.has(key) ? textOf(child) : null;
      if (text) found.add(text);
      else if (child && typeof child === 'object') queue.push(child);
    }
  }
  return found;
}

/** The tasks an envelope names by id, task room, customer room or related room. */
export function tasksNamedBy<T extends { id: string; taskRoomId?: string; customerRoomId?: string; relatedChatRoomId?: string }>(
  tasks: readonly T[], ids: ReadonlySet<string>,
): T[] {
  if (!ids.size) return [];
  return tasks.filter((t) => [t.id, t.taskRoomId, t.customerRoomId, t.relatedChatRoomId].some((id) => !!id && ids.has(id)));
}
