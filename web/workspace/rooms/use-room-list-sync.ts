// After a background synchronisation or a change of the identity projections, the list re-reads
// its rooms from the local store, its groups, and its directory; one such refresh at a time.
import { useEffect, useRef } from 'react';
import { useChatStore } from '../chat/chat-store';

const TAG = '[ChatRoomList]';
const EVENTS: Array<[string, string]> = [
  ['kova:data-sync-complete', 'chatroom-list-data-sync-complete'],
  ['kova:identity-projections-updated', 'chatroom-list-identity-projections-updated'],
];

export function useRoomListSync(reloadDirectory: () => void): void {
  const running = useRef(false);
  const reload = useRef(reloadDirectory);
  reload.current = reloadDirectory;

  useEffect(() => {
    const handlers = EVENTS.map(([name, source]) => {
      const handler = () => {
        if (running.current) {
          console.info(TAG, 'sync event refresh skipped: already running', { event: name });
          return;
        }
        running.current = true;
        console.info(TAG, 'sync event refresh start', { event: name });
        const store = useChatStore.getState();
        reload.current();
        void Promise.allSettled([store.loadRooms({ silent: true, source }), store.reloadLineGroupRoomsFromDb()]).then(() => {
          running.current = false;
          console.info(TAG, 'sync event refresh done', { event: name });
        });
      };
      window.addEventListener(name, handler);
      return [name, handler] as const;
    });
    return () => handlers.forEach(([name, handler]) => window.removeEventListener(name, handler));
  }, []);
}
