// The chat workspace's one store: room lists, messages of the open rooms, the open windows, and the
// realtime feed with the message alerts. It reaches data only through the data client; everything it
// holds goes when the session ends.
import { create } from 'zustand';
import { onSessionReset } from '@/auth/session-reset';
import { messageNotifier } from '@/desktop/notify/message-notifier';
import { initialChatState, makeStoreApi, type ChatStateData } from './chat-state';
import { createMessageActions, type MessageActions } from './message-actions';
import { createRealtimeActions, resetRealtime, type RealtimeActions } from './realtime-actions';
import { advanceEpoch } from './session-view';
import { createRoomListActions, resetRoomListFlights, type RoomListActions } from '../rooms/room-list-actions';

export type ChatStore = ChatStateData & RoomListActions & MessageActions & RealtimeActions;

export const useChatStore = create<ChatStore>()((set, get) => {
  const api = makeStoreApi<ChatStore>(get, set);
  const realtime = createRealtimeActions(api, messageNotifier);
  return {
    ...initialChatState(),
    ...realtime,
    ...createRoomListActions(api, { ensureRealtime: () => get().ensureRealtime() }),
    ...createMessageActions(api),
  };
});

/** Session set, cleared or reset: later answers of the old session are dropped and the store starts empty. */
export function resetChatStore(): void {
  advanceEpoch();
  resetRealtime(messageNotifier);
  resetRoomListFlights();
  useChatStore.setState(initialChatState());
}

onSessionReset(resetChatStore);

export { TakeoverConfirmationRequiredError } from './message-actions';
