// Who has read one of the user's own messages: from the room's members when the room has them,
// else from the counts the message carries.
import type { RoomMember } from '@/data/records';

export type ReadMark = 'read' | 'received' | 'unread';

export type ReadState =
  | { kind: 'none' }
  /** One dot per member (received first, then read), or the message's own counts as dots. */
  | { kind: 'dots'; dots: ReadMark[]; title: string }
  /** Too many to draw: two counters. */
  | { kind: 'counts'; first: number; second: number; title: string };

export interface ReadCounts {
  readCount?: number;
  unreadCount?: number;
  totalCount?: number;
}

export interface ReadStateTexts {
  /** "閱讀狀態" */
  status: string;
  /** "已讀 {{read}} / 已到 {{received}}" */
  readReceived(read: number, received: number): string;
  /** "對方已讀" / "對方已到" */
  peerRead: string;
  peerReceived: string;
  /** "已读 {{read}} / 未读 {{unread}}" */
  readUnread(read: number, unread: number): string;
}

export interface ReadStateInput {
  sequence: number | undefined;
  roomType: string | undefined;
  currentUserIds: ReadonlySet<string>;
  members?: readonly RoomMember[] | null;
  counts?: ReadCounts;
}

const MAX_DOTS = 5;
const lower = (value: string | null | undefined) => (value ?? '').toLowerCase();
const enabled = (member: RoomMember) => member.status == null || member.status === 'Enable';

/** Rooms whose own bubbles carry a read state: service rooms, LINE groups and multi-member rooms. */
export function showsReadState(roomType: string | undefined): boolean {
  return ['SERVICES', 'LINE_GROUP', 'SERVICE_MEMBER', 'BUSINESS', 'GROUP', 'DISCUSS'].includes(roomType ?? '');
}

/** The members whose reading counts: in customer rooms the customer's side, elsewhere every person. */
function countedMembers(members: readonly RoomMember[], roomType: string | undefined, me: ReadonlySet<string>): RoomMember[] {
  const valid = (m: RoomMember, forceEnabled = false) => (forceEnabled || enabled(m)) && !!m.memberId && !me.has(m.memberId);
  const roomMember = members.find((m) => lower(m.type) === 'room');
  if (roomType === 'LINE_GROUP') return roomMember && valid(roomMember, true) ? [roomMember] : [];
  if (roomType === 'SERVICES') {
    if (roomMember) return valid(roomMember, true) ? [roomMember] : [];
    return members.filter((m) => lower(m.type) === 'user' && valid(m));
  }
  return members.filter((m) => lower(m.type) !== 'assistant' && valid(m));
}

export function readStateOf(input: ReadStateInput, texts: ReadStateTexts): ReadState {
  const { members, sequence, roomType } = input;
  if (members && members.length) {
    const counted = countedMembers(members, roomType, input.currentUserIds);
    const state = fromMembers(counted, sequence, texts);
    // A customer room's one counted member is the customer: the dot says so.
    if (roomType === 'SERVICES' && counted.length === 1 && state.kind === 'dots') return { ...state, title: state.dots[0] === 'read' ? texts.peerRead : texts.peerReceived };
    return state;
  }
  return fromCounts(input.counts ?? {}, roomType, texts);
}

function fromMembers(members: RoomMember[], sequence: number | undefined, texts: ReadStateTexts): ReadState {
  const seq = sequence ?? 0;
  let read = 0;
  let received = 0;
  for (const m of members) {
    // Someone who joined after this message never saw it.
    if (m.firstSequence != null && m.firstSequence > 0 && m.firstSequence >= seq) continue;
    if (m.lastReadSequence != null && m.lastReadSequence >= seq) read += 1;
    else if (m.lastReceivedSequence != null && m.lastReceivedSequence >= seq) received += 1;
  }
  if (read + received === 0) return { kind: 'none' };
  if (read + received > MAX_DOTS) return { kind: 'counts', first: received, second: read, title: texts.readReceived(read, received) };
  return { kind: 'dots', dots: [...Array<ReadMark>(received).fill('received'), ...Array<ReadMark>(read).fill('read')], title: texts.status };
}

const count = (n: number | undefined) => (typeof n === 'number' && Number.isFinite(n) && n > 0 ? Math.floor(n) : 0);

function fromCounts(counts: ReadCounts, roomType: string | undefined, texts: ReadStateTexts): ReadState {
  const read = count(counts.readCount);
  const total = Math.max(count(counts.totalCount), read + count(counts.unreadCount));
  const unread = counts.unreadCount !== undefined ? count(counts.unreadCount) : Math.max(0, total - read);
  if (roomType === 'SERVICES') {
    if (total === 0 && read === 0) return { kind: 'none' };
    return read > 0 ? { kind: 'dots', dots: ['read'], title: texts.peerRead } : { kind: 'dots', dots: ['received'], title: texts.peerReceived };
  }
  if (read + unread === 0) return { kind: 'none' };
  if (read + unread > MAX_DOTS) return { kind: 'counts', first: unread, second: read, title: texts.readUnread(read, unread) };
  return { kind: 'dots', dots: [...Array<ReadMark>(unread).fill('unread'), ...Array<ReadMark>(read).fill('read')], title: texts.status };
}
