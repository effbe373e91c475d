// Waits for a message to be held by the chat store: a send stores its message there (as sending)
// before the backend answers, and only then may the composer let go of what it sent.
import { useChatStore } from '@/workspace/chat/chat-store';
import type { ChatStore } from '@/workspace/chat/chat-store';

function holds(state: ChatStore, roomId: string, id: string): boolean {
  const list = state.messages[roomId];
  if (!list) return false;
  // New messages sit at the end of the list.
  for (let i = list.length - 1; i >= 0; i--) if (list[i]!.id === id) return true;
  return false;
}

/** Calls `onStored` once the message is in the store (at once when it already is); answers the way to stop watching. */
export function watchStoredMessage(roomId: string, id: string, onStored: () => void): () => void {
  if (holds(useChatStore.getState(), roomId, id)) {
    onStored();
    return () => undefined;
  }
  let lastList: unknown = useChatStore.getState().messages[roomId];
  const stop = useChatStore.subscribe((state) => {
    const list = state.messages[roomId];
    if (list === lastList) return;
    lastList = list;
    if (!holds(state, roomId, id)) return;
    stop();
    onStored();
  });
  return stop;
}
