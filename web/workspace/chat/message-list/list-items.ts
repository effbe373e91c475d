// The items of a chat window and the rows the list draws from them: bubbles in time order, upload
// placeholders, reply previews, day rows, the unread divider and the first unread message.
import type { ChatRoom } from '@/data/records';
import type { BubbleContext } from '../previews/context';
import { toMessageBubble, type BubbleSource, type MessageBubble } from '../previews/message-bubble';
import { canonicalRoomType } from '@/data/records/room-model';
import type { UploadItem } from './uploads';

/** What a reply shows of the message it answers. */
export interface ReplyPreview {
  missing: boolean;
  senderName: string;
  senderAvatar?: string;
  senderAvatarText?: string;
  type: MessageBubble['type'];
  text: string;
  thumbnailUrl?: string;
  fileId?: string;
  durationSeconds?: number;
  fileName?: string;
  fileSizeBytes?: number;
}

export type ListItem =
  | { kind: 'bubble'; id: string; timestamp: number; bubble: MessageBubble; reply?: ReplyPreview }
  | { kind: 'upload'; id: string; timestamp: number; upload: UploadItem };

export type ListRow =
  | { type: 'date'; key: string; label: string }
  | { type: 'divider'; key: string }
  | { type: 'bubble'; key: string; item: Extract<ListItem, { kind: 'bubble' }>; showAvatar: boolean; showName: boolean; tight: boolean; spaced: boolean }
  | { type: 'upload'; key: string; item: Extract<ListItem, { kind: 'upload' }> };

export interface Identity {
  ids: ReadonlySet<string>;
  name: string;
}

export interface ListTexts {
  today: string;
  yesterday: string;
  /** The sender and text of a reply whose message is gone: "系统", "原消息已删除". */
  systemSender: string;
  deletedOriginal: string;
  /** "[卡片]" */
  card: string;
}

export const RUN_GAP_MS = 300000;
const SERVICE_HIDDEN_EVENTS = new Set(['AgentActive', 'DistributeActive', 'TransferStart', 'TransferCancel', 'TransferComplete']);
const PILL_TYPES = new Set(['system', 'event', 'recall']);

export const isPill = (bubble: MessageBubble) => PILL_TYPES.has(bubble.type);

/** What of a room its bubbles show: a room changing only its preview or unread count keeps its bubbles. */
export type BubbleRoom = Pick<ChatRoom, 'roomType' | 'name' | 'avatar' | 'avatarBg' | 'avatarText' | 'ownerId' | 'members'>;

export function bubbleRoomOf(room: ChatRoom | undefined): Partial<BubbleRoom> {
  if (!room) return {};
  const { roomType, name, avatar, avatarBg, avatarText, ownerId, members } = room;
  return { roomType, name, avatar, avatarBg, avatarText, ownerId, members };
}

/** The context `toMessageBubble` needs, from the room and the signed-in user. */
export function bubbleContextOf(room: Partial<BubbleRoom> | undefined, user: { id?: string; name?: string; identity: Identity; bossServiceNumberId?: string }): BubbleContext {
  const memberInfoMap: NonNullable<BubbleContext['memberInfoMap']> = {};
  for (const m of room?.members ?? []) {
    if (!m.memberId) continue;
    memberInfoMap[m.memberId] = { name: m.userInfo?.name ?? undefined, avatarId: m.userInfo?.avatarId ?? undefined, type: m.type ?? undefined };
  }
  return {
    roomType: room?.roomType,
    roomName: room?.name,
    roomAvatar: room?.avatar,
    roomAvatarBg: room?.avatarBg,
    roomAvatarText: room?.avatarText,
    roomOwnerId: room?.ownerId,
    bossServiceNumberId: user.bossServiceNumberId,
    currentUserId: user.id,
    currentUserIds: user.identity.ids,
    currentUserName: user.name,
    memberInfoMap,
  };
}

function isHidden(bubble: MessageBubble, roomType: string | undefined): boolean {
  if (String(bubble.flag) === '-2') return true;
  // The bubble mapper marks the rows that only drive the service flow as empty system lines.
  if (bubble.type === 'system' && !bubble.content.trim()) return true;
  return roomType === 'SERVICES' && bubble.type === 'event' && SERVICE_HIDDEN_EVENTS.has(bubble.eventName);
}

/** Sent under one of the user's identities: drawn on the right with the user's name and no avatar. */
function asOwn(bubble: MessageBubble, identity: Identity): MessageBubble {
  if (isPill(bubble) || !bubble.senderId || !identity.ids.has(bubble.senderId) || bubble.isMine) return bubble;
  return { ...bubble, isMine: true, direction: 'right', senderName: identity.name || bubble.senderName, senderAvatar: undefined };
}

function previewOf(bubble: MessageBubble, texts: ListTexts): ReplyPreview {
  const base = { missing: false, senderName: bubble.senderName, senderAvatar: bubble.senderAvatar, senderAvatarText: bubble.senderAvatarText, type: bubble.type, text: '' };
  switch (bubble.type) {
    case 'text':
    case 'system':
    case 'recall':
    case 'event':
      return { ...base, text: bubble.content };
    case 'image':
      return { ...base, thumbnailUrl: bubble.thumbnailUrl || bubble.imageUrl, fileId: bubble.fileId };
    case 'sticker':
      return { ...base, thumbnailUrl: bubble.stickerUrl, fileId: bubble.fileId };
    case 'template':
      return { ...base, thumbnailUrl: bubble.coverUrl, text: bubble.title ? `${texts.card} ${bubble.title}` : texts.card };
    case 'video':
      return { ...base, thumbnailUrl: bubble.thumbUrl, fileId: bubble.fileId, durationSeconds: bubble.durationSeconds };
    case 'voice':
      return { ...base, durationSeconds: bubble.durationSeconds };
    case 'file':
      return { ...base, fileName: bubble.fileName, fileSizeBytes: bubble.fileSizeBytes };
    case 'location':
      return { ...base, text: bubble.title ?? bubble.address ?? '' };
  }
}

export function missingReply(texts: ListTexts): ReplyPreview {
  return { missing: true, senderName: texts.systemSender, type: 'system', text: texts.deletedOriginal };
}

const timeOf = (iso: string) => {
  const ms = Date.parse(iso);
  return Number.isFinite(ms) ? ms : 0;
};

/**
 * Bubbles of one window's messages, kept while the room's context stays the same: a page of older
 * messages then maps only its own fifty, not every message held.
 */
export function createBubbleCache() {
  let context: BubbleContext | null = null;
  let identity: Identity | null = null;
  let cache = new WeakMap<BubbleSource, MessageBubble>();
  return (message: BubbleSource, ctx: BubbleContext, who: Identity): MessageBubble => {
    if (ctx !== context || who !== identity) {
      context = ctx;
      identity = who;
      cache = new WeakMap();
    }
    let bubble = cache.get(message);
    if (!bubble) {
      bubble = asOwn(toMessageBubble(message, ctx), who);
      cache.set(message, bubble);
    }
    return bubble;
  };
}

type BubbleOf = ReturnType<typeof createBubbleCache>;

/**
 * The window's items in time order: the messages as bubbles (hidden ones left out, own ones on the
 * right, replies with their preview) and the uploads that no message has taken over yet.
 */
export function buildListItems(
  messages: readonly BubbleSource[],
  context: BubbleContext,
  identity: Identity,
  uploads: readonly UploadItem[],
  texts: ListTexts,
  bubbleOf: BubbleOf = createBubbleCache(),
): ListItem[] {
  const roomType = canonicalRoomType(context.roomType);
  const sorted = [...messages].sort((a, b) => a.createdAt - b.createdAt);
  const bubbles = sorted.map((m) => bubbleOf(m, context, identity));
  // Replies are looked up by id, also when the quoted message itself is hidden.
  const byId = new Map(bubbles.map((b) => [b.id, b]));
  const items: ListItem[] = [];
  for (const bubble of bubbles) {
    if (isHidden(bubble, roomType)) continue;
    const quoted = bubble.nearMessageId ? byId.get(bubble.nearMessageId) : undefined;
    const reply = bubble.nearMessageId ? (quoted ? previewOf(quoted, texts) : missingReply(texts)) : undefined;
    items.push({ kind: 'bubble', id: bubble.id, timestamp: timeOf(bubble.timestamp), bubble, reply });
  }
  const taken = new Set(messages.map((m) => m.id));
  for (const upload of uploads) {
    if (taken.has(upload.clientId)) continue;
    items.push({ kind: 'upload', id: upload.clientId, timestamp: upload.createdAt, upload });
  }
  // A stable sort: messages of the same millisecond keep their order.
  return items.sort((a, b) => a.timestamp - b.timestamp);
}

/**
 * Where the unread divider goes: after the last-read message when it is held (and not the last),
 * else counted back from the end over messages from others.
 */
export function firstUnreadMessageId(bubbles: readonly MessageBubble[], unreadCount: number, lastReadMessageId?: string | null): string | null {
  if (!unreadCount || unreadCount <= 0 || bubbles.length === 0) return null;
  const lastRead = lastReadMessageId ? bubbles.findIndex((b) => b.id === lastReadMessageId) : -1;
  if (lastRead >= 0 && lastRead < bubbles.length - 1) return bubbles.slice(lastRead + 1).find((b) => !b.isMine)?.id ?? null;
  let remaining = unreadCount;
  let earliest: string | null = null;
  for (let i = bubbles.length - 1; i >= 0; i--) {
    const bubble = bubbles[i]!;
    if (bubble.isMine) continue;
    earliest = bubble.id;
    remaining -= 1;
    if (remaining === 0) return bubble.id;
  }
  return earliest;
}

const two = (n: number) => String(n).padStart(2, '0');
const dayKey = (d: Date) => `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;

/** "今天", "昨天", else yyyy/MM/dd, by the local calendar. */
export function dateLabel(timestamp: number, now: Date, texts: Pick<ListTexts, 'today' | 'yesterday'>): string {
  const day = new Date(timestamp);
  if (dayKey(day) === dayKey(now)) return texts.today;
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1);
  if (dayKey(day) === dayKey(yesterday)) return texts.yesterday;
  return `${day.getFullYear()}/${two(day.getMonth() + 1)}/${two(day.getDate())}`;
}

type BubbleItem = Extract<ListItem, { kind: 'bubble' }>;

/** The same person going on: same sender (and side), no pill between, within five minutes. */
export function continuesRun(previous: ListItem | undefined, next: ListItem | undefined): boolean {
  if (previous?.kind !== 'bubble' || next?.kind !== 'bubble') return false;
  const a = previous.bubble;
  const b = next.bubble;
  if (isPill(a) || isPill(b)) return false;
  if (a.isMine !== b.isMine || (a.senderId ?? a.senderName) !== (b.senderId ?? b.senderName)) return false;
  return next.timestamp - previous.timestamp <= RUN_GAP_MS && next.timestamp >= previous.timestamp;
}

/** Day rows, the unread divider before the first unread message, and one row per item. */
export function buildRows(items: readonly ListItem[], firstUnreadId: string | null, now: Date, texts: Pick<ListTexts, 'today' | 'yesterday'>): ListRow[] {
  const rows: ListRow[] = [];
  let day = '';
  items.forEach((item, i) => {
    const key = dayKey(new Date(item.timestamp));
    if (item.kind === 'bubble' && key !== day) {
      day = key;
      rows.push({ type: 'date', key: `date:${key}`, label: dateLabel(item.timestamp, now, texts) });
    }
    if (item.kind === 'upload') {
      rows.push({ type: 'upload', key: `upload:${item.id}`, item });
      return;
    }
    if (item.id === firstUnreadId) rows.push({ type: 'divider', key: `divider:${item.id}` });
    const previous = items[i - 1];
    const next = items[i + 1];
    const bubbleItem = item as BubbleItem;
    const pill = isPill(bubbleItem.bubble);
    const startsRun = !pill && !continuesRun(previous, item);
    rows.push({
      type: 'bubble',
      key: `message:${item.id}`,
      item: bubbleItem,
      showAvatar: startsRun && !bubbleItem.bubble.isMine,
      // The sender's name heads a run, on either side.
      showName: startsRun,
      tight: continuesRun(item, next),
      spaced: pill || (next?.kind === 'bubble' && isPill(next.bubble)),
    });
  });
  return rows;
}

const sameReply = (a: ReplyPreview | undefined, b: ReplyPreview | undefined) =>
  a === b || (!!a && !!b && (Object.keys(a) as (keyof ReplyPreview)[]).every((k) => a[k] === b[k]) && Object.keys(a).length === Object.keys(b).length);

/**
 * Whether a row draws the same as before: the rows are built anew whenever the room's messages
 * change, and only a row whose content changed needs drawing again.
 */
export function sameRow(a: ListRow, b: ListRow): boolean {
  if (a === b) return true;
  if (a.key !== b.key) return false;
  switch (a.type) {
    case 'date':
      return b.type === 'date' && a.label === b.label;
    case 'divider':
      return b.type === 'divider';
    case 'upload':
      return b.type === 'upload' && a.item.upload === b.item.upload;
    case 'bubble':
      return b.type === 'bubble' && a.item.bubble === b.item.bubble && a.showAvatar === b.showAvatar && a.showName === b.showName && a.tight === b.tight && a.spaced === b.spaced &&
        sameReply(a.item.reply, b.item.reply);
  }
}

/** Row heights to start from until a row is measured. */
export function estimateRowHeight(row: ListRow | undefined): number {
  if (!row) return 120;
  if (row.type === 'date') return 36;
  if (row.type === 'divider') return 44;
  const type = row.type === 'upload' ? row.item.upload.kind : row.item.bubble.type;
  switch (type) {
    case 'system':
    case 'event':
    case 'recall':
      return 72;
    case 'image':
    case 'video':
    case 'template':
      return 280;
    case 'voice':
    case 'file':
      return 140;
    case 'location':
      return 220;
    default:
      return 120;
  }
}

