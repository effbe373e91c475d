// Work that arrives in quick succession, done together: what comes within one frame's worth of time is
// handed over as one list. A timer, not an animation frame: a hidden page draws no frames but still works.

/** How long the first item waits for others. */
export const FRAME_MS = 16;

export interface FrameBatch<T> {
  add(item: T): void;
  /** Hands over what is waiting now (nothing when nothing waits), without waiting for the timer. */
  flush(): void;
}

export function frameBatch<T>(handOver: (items: T[]) => void): FrameBatch<T> {
  let items: T[] = [];
  let timer: ReturnType<typeof setTimeout> | undefined;
  const flush = () => {
    clearTimeout(timer);
    timer = undefined;
    if (items.length === 0) return;
    const due = items;
    items = [];
    handOver(due);
  };
  return {
    add(item) {
      items.push(item);
      timer ??= setTimeout(flush, FRAME_MS);
    },
    flush,
  };
}
