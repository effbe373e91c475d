// Stores that hold per-session state register here to drop it when the session ends or changes.
type ResetCallback = () => void;

const callbacks = new Set<ResetCallback>();

export function onSessionReset(callback: ResetCallback): () => void {
  callbacks.add(callback);
  return () => callbacks.delete(callback);
}

export function notifySessionReset(): void {
  for (const callback of [...callbacks]) {
    try {
      callback();
    } catch (error) {
      console.error('[auth] session reset callback failed', error);
    }
  }
}
