// The chat store as mini-app hosts reach it. The hosts sit below the screens, so the workspace installs
// this at start; until then a host sees no rooms and opens none.
import type { ChatRoom } from '@/data/records';
import type { NuboSendRequest } from './nubo-send';

export interface NuboChatAccess {
  /** The chat store's room list. */
  rooms(): readonly ChatRoom[];
  /** The chat store's active window. */
  activeRoomId(): string | null;
  /** Opens a chat window for the room and makes it active. */
  openRoomWindow(roomId: string): void;
  /** The room as the service facade loads it by id, refreshed from the backend. */
  loadRoom(roomId: string): Promise<ChatRoom | null>;
  /** Sends through the chat store's pipeline. */
  send(request: NuboSendRequest): Promise<unknown>;
}

const none: NuboChatAccess = {
  rooms: () => [],
  activeRoomId: () => null,
  openRoomWindow: () => undefined,
  loadRoom: async () => null,
  send: async () => {
    throw new Error('chat is not ready');
  },
};

let access: NuboChatAccess = none;

export function installNuboChatAccess(next: NuboChatAccess): void {
  access = next;
}

export const nuboChat = (): NuboChatAccess => access;
