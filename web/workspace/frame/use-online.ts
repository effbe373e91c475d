import { useSyncExternalStore } from 'react';
import { getSocketSession } from '@/transport/socket/connect-socket';
import type { ConnectionStateChange, SocketSessionApi } from '@/transport/socket/socket-session';
import { socketDown } from './connection-rules';

// The socket's last state change, kept from the first subscriber on: a socket that dropped is down until it is back.
let lastChange: ConnectionStateChange | null = null;
let watched: SocketSessionApi | null = null;
const listeners = new Set<() => void>();

function watchSocket(): void {
  const session = getSocketSession();
  if (!session || session === watched) return;
  watched = session;
  session.subscribeConnectionState((change) => {
    lastChange = change;
    for (const listener of [...listeners]) listener();
  });
}

function subscribe(onChange: () => void): () => void {
  watchSocket();
  listeners.add(onChange);
  window.addEventListener('online', onChange);
  window.addEventListener('offline', onChange);
  return () => {
    listeners.delete(onChange);
    window.removeEventListener('online', onChange);
    window.removeEventListener('offline', onChange);
  };
}

/** Whether the browser reports a network and the real-time socket is not down. */
export function useOnline(): boolean {
  return useSyncExternalStore(subscribe, () => navigator.onLine && !socketDown(lastChange));
}
