// The chat store as mini-app hosts see it: the rooms held, the active window, opening a room's window and
// sending through the store's pipeline; a room not held is loaded through the facade.
import { dataClient } from '@/data/data-client';
import type { NuboChatAccess } from '@/nubo/host/nubo-chat-access';
import { useChatStore } from './chat-store';

const TAG = '[ChatWindow]';

export const nuboChatAccess: NuboChatAccess = {
  rooms() {
    const s = useChatStore.getState();
    return [...s.rooms, ...s.robotRooms, ...s.lineGroupRooms];
  },
  activeRoomId: () => useChatStore.getState().activeWindowId,
  openRoomWindow(roomId) {
    useChatStore.getState().openWindow(roomId).catch((error: unknown) => console.warn(TAG, 'mini-app could not open the room', { roomId, error }));
  },
  loadRoom: (roomId) => dataClient.chat.getRoomById(roomId, { refresh: true }),
  send: (request) => useChatStore.getState().sendMessage(request),
};
