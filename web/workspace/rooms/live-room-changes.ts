// A list read from the database or the backend answers the rooms as they stood when the read began, and
// may land well after that. A message, a send or a read applied to a room while the read ran is newer
// than its answer: such a room keeps its preview, time and counts as held when the read lands, and takes
// everything else (name, flags, session) from the read.
import type { ChatRoom } from '@/data/records';
import { sortRooms } from './room-merge';

const LIVE_FIELDS = ['lastMessage', 'time', 'updateTime', 'messageSource', 'unreadCount', 'isRead', 'lastReadMessageId'] as const;

let clock = 0;
const changedAt = new Map<string, number>();

/** A live change (message, own send, read, recall) was applied to the room. */
export function noteLiveChange(roomId: string): void {
  changedAt.set(roomId, ++clock);
}

/** Taken before a read starts; the rooms changed after it are newer than the read's answer. */
export function liveMark(): number {
  return clock;
}

export function changedSince(mark: number): ReadonlySet<string> {
  const ids = new Set<string>();
  for (const [roomId, at] of changedAt) if (at > mark) ids.add(roomId);
  return ids;
}

export function forgetLiveChanges(): void {
  changedAt.clear();
}

/** The landed list with each room in `changed` keeping the live fields of its held copy. */
export function keepLiveFields(landed: readonly ChatRoom[], held: (roomId: string) => ChatRoom | undefined, changed: ReadonlySet<string>): ChatRoom[] {
  let kept = false;
  const rooms = landed.map((room) => {
    const live = changed.has(room.id) ? held(room.id) : undefined;
    if (!live || live === room) return room;
    const next: ChatRoom = { ...room };
    for (const field of LIVE_FIELDS) {
      if (live[field] === undefined) delete next[field];
      else (next as unknown as Record<string, unknown>)[field] = live[field];
    }
    kept = true;
    return next;
  });
  return kept ? sortRooms(rooms) : [...landed];
}
