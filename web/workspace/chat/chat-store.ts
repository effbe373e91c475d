// The chat workspace's one store: room lists, messages of the open rooms, the open windows, and the
// realtime feed with the message alerts. It reaches data only through the data client; everything it
// holds goes when the session ends.
import { create } from 'zustand';
import type { ChatRoom } from '@/data/records';
import { onSessionReset } from '@/auth/session-reset';
import { messageNotifier } from '@/desktop/notify/message-notifier';
import { initialChatState, makeStoreApi, type ChatStateData } from './chat-state';
import { createMessageActions, type MessageActions } from './message-actions';
import { createRealtimeActions, resetRealtime, type RealtimeActions } from './realtime-actions';
import { advanceEpoch } from './session-view';
import { createWindowActions, resetWindowTimers, type WindowActions } from './window-actions';
import { createRoomListActions, resetRoomListFlights, type RoomListActions } from '../rooms/room-list-actions';

export type ChatStore = ChatStateData & RoomListActions & MessageActions & RealtimeActions & WindowActions;

export const useChatStore = create<ChatStore>()((set, get) => {
  const api = makeStoreApi<ChatStore>(get, set);
  const realtime = createRealtimeActions(api, messageNotifier);
  return {
    ...initialChatState(),
    ...realtime,
    ...createRoomListActions(api, { ensureRealtime: () => get().ensureRealtime() }),
    ...createMessageActions(api, {
      refreshRoom: (roomId) => get().refreshRoom(roomId),
      refreshProcessing: () => get().refreshProcessingFromServer({ scope: get().processingScopeSnapshot?.scope ?? 'all', source: 'chat-store-end-service' }),
    }),
    ...createWindowActions(api),
  };
});

// Subscriptions follow the open windows exactly, whichever action (or re-initialisation) changed them.
useChatStore.subscribe((state, previous) => {
  if (state.openWindows !== previous.openWindows) state.reconcileRoomSubscriptions(state.openWindows);
});

/** Session set, cleared or reset: later answers of the old session are dropped and the store starts empty. */
export function resetChatStore(): void {
  advanceEpoch();
  resetRealtime(messageNotifier);
  resetWindowTimers();
  resetRoomListFlights();
  useChatStore.setState(initialChatState());
}

onSessionReset(resetChatStore);

/** The data layer announces full copies of rooms it learnt about (read receipts, merges, dismissals). */
export const CHAT_ROOM_SNAPSHOTS_UPDATED = 'kova:chat-room-snapshots-updated';

if (typeof window !== 'undefined') {
  window.addEventListener(CHAT_ROOM_SNAPSHOTS_UPDATED, (event) => {
    const rooms: unknown = (event as CustomEvent<{ rooms?: unknown }>).detail?.rooms;
    if (!Array.isArray(rooms)) return;
    const valid = rooms.filter((room): room is ChatRoom => typeof room === 'object' && room !== null && typeof (room as { id?: unknown }).id === 'string');
    if (valid.length) useChatStore.getState().upsertRoomSnapshot(valid);
  });
}

export { TakeoverConfirmationRequiredError } from './message-actions';
