// What a chat window may do with its room: whether the agent can still write (a merged room, a LINE
// group the team left, an archived task room), what the composer's placeholder says, and where a send
// refused because the room was merged should go.
import type { ChatRoom } from '@/data/records';
import { isLineGroupRoom, isServiceRoom, isTaskRoom } from '@/data/records/room-model';

export type ReadOnlyState =
  | { kind: 'merged'; targetRoomId: string }
  | { kind: 'lineGroupLeft' }
  | { kind: 'taskArchived' };

type RoomFacts = Pick<ChatRoom, 'roomType' | 'status' | 'mergeTargetRoomId'>;

/** The read-only state of a room, in order of precedence; null when the agent may write. */
export function readOnlyStateOf(room: RoomFacts | undefined, options: { taskDeleted?: boolean } = {}): ReadOnlyState | null {
  if (!room) return null;
  const target = room.mergeTargetRoomId?.trim();
  if (target) return { kind: 'merged', targetRoomId: target };
  if (isLineGroupRoom(room) && room.status === 'Delete') return { kind: 'lineGroupLeft' };
  if (isTaskRoom(room) && (room.status === 'Delete' || options.taskDeleted)) return { kind: 'taskArchived' };
  return null;
}

/** The key of the composer's placeholder in a room the agent may write to. */
export function placeholderKeyOf(room: RoomFacts | undefined, options: { consultOpen?: boolean } = {}): string {
  if (options.consultOpen && room && isServiceRoom(room)) return 'chat:input.aiConsultPlaceholder';
  if (room && isTaskRoom(room)) return 'tasks:view.inputPlaceholder';
  return 'chat:input.defaultPlaceholder';
}

const MERGED = 'ROOM_MERGED';

const text = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

/** Whether a send failed because the room was merged into another (by message, code or name). */
export function isRoomMergedError(error: unknown): boolean {
  if (!error || typeof error !== 'object') return false;
  const { message, code, name } = error as { message?: unknown; code?: unknown; name?: unknown };
  return [message, code, name].some((value) => text(value).toUpperCase() === MERGED);
}

/** The room a merged room's sends go to: the error names it, else the room's known target. */
export function mergeTargetOf(error: unknown, room: Pick<ChatRoom, 'mergeTargetRoomId'> | undefined): string | null {
  const given = error && typeof error === 'object' ? (error as Record<string, unknown>) : {};
  return [given.targetRoomId, given.mergeTargetRoomId, given.roomId, room?.mergeTargetRoomId].map(text).find(Boolean) ?? null;
}
