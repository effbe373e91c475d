// The recent forward targets, kept in local storage: newest first, one entry per target, at most ten.
export const FORWARD_HISTORY_KEY = 'chat.forwardHistory';
export const FORWARD_HISTORY_LIMIT = 10;
const TAG = '[ChatForwardHistory]';

export type ForwardTargetType = 'chatroom' | 'task';

export interface ForwardHistoryEntry {
  id: string;
  messageId: string;
  targetId: string;
  targetType: ForwardTargetType;
  timestamp: number;
}

const isEntry = (value: unknown): value is ForwardHistoryEntry => {
  const e = value as Partial<ForwardHistoryEntry> | null;
  return (
    typeof e === 'object' && e !== null && typeof e.id === 'string' && typeof e.messageId === 'string' && typeof e.targetId === 'string' &&
    (e.targetType === 'chatroom' || e.targetType === 'task') && typeof e.timestamp === 'number' && Number.isFinite(e.timestamp)
  );
};

export function readForwardHistory(storage: Pick<Storage, 'getItem'> = localStorage): ForwardHistoryEntry[] {
  try {
    const parsed: unknown = JSON.parse(storage.getItem(FORWARD_HISTORY_KEY) ?? '[]');
    return Array.isArray(parsed) ? parsed.filter(isEntry) : [];
  } catch (error) {
    console.warn(TAG, 'error load forward history', error);
    return [];
  }
}

/** The history after forwarding one message to these targets at `now`: new entries first, older ones of the same targets dropped. */
export function withForwardedTargets(
  history: ForwardHistoryEntry[],
  messageId: string,
  targets: ReadonlyArray<{ type: ForwardTargetType; id: string }>,
  now: number,
): ForwardHistoryEntry[] {
  const added = targets.map((target, index) => ({
    id: `forward-${messageId}-${target.type}-${target.id}-${now}-${index}`, messageId, targetId: target.id, targetType: target.type, timestamp: now,
  }));
  const same = (a: { targetType: string; targetId: string }, b: { targetType: string; targetId: string }) => a.targetType === b.targetType && a.targetId === b.targetId;
  const unique = added.filter((entry, i) => added.findIndex((other) => same(other, entry)) === i);
  return [...unique, ...history.filter((old) => !unique.some((entry) => same(entry, old)))].slice(0, FORWARD_HISTORY_LIMIT);
}

export function recordForwardHistory(messageId: string, targets: ReadonlyArray<{ type: ForwardTargetType; id: string }>, now = Date.now(), storage: Storage = localStorage): void {
  if (targets.length === 0) return;
  try {
    storage.setItem(FORWARD_HISTORY_KEY, JSON.stringify(withForwardedTargets(readForwardHistory(storage), messageId, targets, now)));
  } catch (error) {
    console.warn(TAG, 'error save forward history', error);
  }
}
