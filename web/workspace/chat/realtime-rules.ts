// One incoming message applied to the room lists: preview and unread of its room, the session change
// its event carries, and the list the room then belongs in.
import type { ChatMessage, ChatRoom } from '@/data/records';
import { sortRooms } from '../rooms/room-merge';
import { belongsInMainList, findHeldRoom, roomAfterMessage, sessionPatchOf, type HeldRooms } from './session-rules';

export interface MessageContext {
  /** The target room is the active chat window. */
  active: boolean;
  /** The message id is new to this session (a re-delivery never raises the unread count again). */
  countUnread: boolean;
  isMe: (id: string | undefined) => boolean;
}

type Lists = Pick<HeldRooms, 'rooms' | 'robotRooms'>;

/** The lists after one message for `roomId` (already resolved to its target); unknown rooms change nothing. */
export function applyMessageToLists(held: HeldRooms, roomId: string, message: ChatMessage, context: MessageContext, options: { patchOnly?: boolean } = {}): Lists {
  const known = findHeldRoom(held, roomId);
  if (!known) return { rooms: held.rooms, robotRooms: held.robotRooms };
  const patch = sessionPatchOf(message, context.isMe);
  const apply = (room: ChatRoom): ChatRoom => {
    const updated = options.patchOnly ? room : roomAfterMessage(room, message, context);
    return patch ? { ...updated, ...patch } : updated;
  };

  let rooms = held.rooms;
  const inMain = rooms.find((r) => r.id === roomId);
  if (inMain) rooms = rooms.map((r) => (r.id === roomId ? apply(r) : r));
  const result = inMain ? rooms.find((r) => r.id === roomId)! : patch ? apply(known) : null;

  if (result && patch?.sessionStatus && belongsInMainList(result)) {
    rooms = [...rooms.filter((r) => r.id !== roomId), result];
  }
  if (inMain || patch?.sessionStatus) rooms = sortRooms(rooms);

  let robotRooms = held.robotRooms;
  if (result && patch) {
    if (patch.sessionStatus === 'RobotActive') robotRooms = sortRooms([...robotRooms.filter((r) => r.id !== roomId), result]);
    else if (patch.sessionStatus) robotRooms = robotRooms.filter((r) => r.id !== roomId);
    else robotRooms = robotRooms.map((r) => (r.id === roomId ? result : r));
  }
  return { rooms, robotRooms };
}
