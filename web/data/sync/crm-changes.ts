// Who wants to know that the stored customers changed: the customer screens subscribe through the CRM
// repository; the synchronisation and the socket handlers notify.

type Listener = () => void;

const listeners = new Set<Listener>();

export function subscribeClientChanges(listener: Listener): () => void {
  const entry: Listener = () => listener();
  listeners.add(entry);
  return () => listeners.delete(entry);
}

/** Calls every listener once, in order of registration; one listener's failure never stops the others. */
export function notifyClientChanges(): void {
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch (error) {
      console.error('[CRM] client change listener failed', error);
    }
  }
}
