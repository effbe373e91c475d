// The pushed notices a chat window answers itself: its room dissolved; a change of its room's service (a
// takeover, a handover started, cancelled or completed) read back, so the service bar shows who serves now;
// and, in a team room, a handover anywhere (the process cards of the room are brought up to date and the
// first page reloaded when any changed).
import { useEffect } from 'react';
import { dataClient } from '@/data/data-client';
import { getSocketSession } from '@/transport/socket/connect-socket';
import { SOCKET_MESSAGE } from '@/transport/socket/socket-session';
import { useChatStore } from '../chat-store';
import { isTeamRoom } from '@/data/records/room-model';
import { findHeldRoom, HANDOVER_EVENTS } from '../session-rules';

const TAG = '[ChatWindow]';

interface Notice {
  name?: unknown;
  code?: unknown;
  event?: unknown;
  content?: { roomId?: unknown } | null;
}

export type WindowNotice = 'dissolved' | 'service' | 'handover' | null;

/** What a pushed envelope means to the window of `roomId`. */
export function windowNoticeOf(envelope: unknown, roomId: string, teamRoom: boolean): WindowNotice {
  const notice = (envelope && typeof envelope === 'object' ? envelope : {}) as Notice;
  if (notice.name !== 'Kova.Notice') return null;
  if (notice.code === 'Room' && notice.event === 'Dismiss') return notice.content?.roomId === roomId ? 'dissolved' : null;
  if (notice.code !== 'Session') return null;
  if (teamRoom && HANDOVER_EVENTS.includes(String(notice.event))) return 'handover';
  return notice.content?.roomId === roomId ? 'service' : null;
}

/** Reads the room back; a notice that arrives while a read runs gets one more read after it. */
function roomReader(roomId: string): () => void {
  let running = false;
  let again = false;
  return function read() {
    if (running) {
      again = true;
      return;
    }
    running = true;
    void (async () => {
      do {
        again = false;
        await useChatStore.getState().refreshRoom(roomId).catch((error: unknown) => console.warn(TAG, 'error refresh room', { roomId, error }));
      } while (again);
      running = false;
    })();
  };
}

export function useWindowNotices(roomId: string): void {
  useEffect(() => {
    const session = getSocketSession();
    if (!session) return;
    const readRoom = roomReader(roomId);
    const onEnvelope = (...args: unknown[]) => {
      const room = findHeldRoom(useChatStore.getState(), roomId);
      const notice = windowNoticeOf(args[0], roomId, !!room && isTeamRoom(room));
      if (notice === 'dissolved') {
        useChatStore.getState().markRoomDissolved(roomId).catch((error: unknown) => console.warn(TAG, 'error mark room dissolved', { roomId, error }));
      } else if (notice === 'service') {
        readRoom();
      } else if (notice === 'handover') {
        dataClient.chat.syncTransferProcessCards()
          .then((synced) => (synced > 0 ? useChatStore.getState().loadRoomMessages(roomId, { force: true }) : undefined))
          .catch((error: unknown) => console.warn(TAG, 'error sync process cards', { roomId, error }));
      }
    };
    session.on(SOCKET_MESSAGE, onEnvelope);
    return () => session.off(SOCKET_MESSAGE, onEnvelope);
  }, [roomId]);
}
