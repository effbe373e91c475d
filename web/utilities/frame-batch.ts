// Work that arrives in quick succession, done together: what comes within one frame's worth of time is
// handed over as one list. A timer, not an animation frame: a hidden page draws no frames but still works.

/** How long the first item waits for others. */
export const FRAME_MS = 16;
/** A paced batch waits this many times as long as its last hand-over took before the next one. */
export const PACE_FACTOR = 4;
/** The longest a paced batch holds items back, however slow its last hand-over was. */
export const PACE_LIMIT_MS = 250;

export interface FrameBatch<T> {
  add(item: T): void;
  /** Hands over what is waiting now (nothing when nothing waits), without waiting for the timer. */
  flush(): void;
}

export interface FrameBatchOptions {
  /**
   * Spaces the hand-overs by their own cost: one that took d ms, counting the microtasks it started (the
   * screens' render of a store write), is followed by the next no sooner than PACE_FACTOR × d later. A burst
   * then leaves most of the page's thread to what receives it (the socket's acknowledgements, the bridge);
   * on a quiet machine a hand-over is quick and the frame's wait alone applies.
   *
   * And while items keep coming (one arrives within PACE_LIMIT_MS of the last hand-over), each wait is twice
   * the one before, up to PACE_LIMIT_MS: the cost counted above is only the script's, but a screen drawn
   * again also costs its layout and paint, which no timer here sees; a burst is then drawn a few times a
   * second. An item after a quiet spell waits a frame again.
   */
  paced?: boolean;
  now?: () => number;
}

export function frameBatch<T>(handOver: (items: T[]) => void, options: FrameBatchOptions = {}): FrameBatch<T> {
  const now = options.now ?? (() => performance.now());
  let items: T[] = [];
  let timer: ReturnType<typeof setTimeout> | undefined;
  /** The earliest time of the next paced hand-over. */
  let readyAt = 0;
  /** The wait of the last paced hand-over, and when it happened. */
  let wait = FRAME_MS;
  let handedAt = -Infinity;
  const flush = () => {
    clearTimeout(timer);
    timer = undefined;
    if (items.length === 0) return;
    const due = items;
    items = [];
    const started = now();
    handedAt = started;
    try {
      handOver(due);
    } finally {
      // Queued after whatever the hand-over queued, so it runs once those microtasks ran.
      if (options.paced) queueMicrotask(() => {
        const ended = now();
        readyAt = ended + Math.min(PACE_LIMIT_MS, (ended - started) * PACE_FACTOR);
      });
    }
  };
  return {
    add(item) {
      items.push(item);
      if (timer !== undefined) return;
      const at = now();
      wait = options.paced && at - handedAt < PACE_LIMIT_MS ? Math.min(PACE_LIMIT_MS, wait * 2) : FRAME_MS;
      timer = setTimeout(flush, Math.min(PACE_LIMIT_MS, Math.max(wait, readyAt - at)));
    },
    flush,
  };
}
