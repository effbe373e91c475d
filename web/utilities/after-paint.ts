// Work that must not hold up the next frame: it runs once that frame is drawn, in the order it was asked for.

/** The longest work waits for the frame (a page that draws no frames: hidden, or in the background). */
const AT_THE_LATEST_MS = 1000;

let waiting: Array<() => void> = [];

function runWaiting(): void {
  const works = waiting;
  waiting = [];
  for (const work of works) {
    try {
      work();
    } catch (error) {
      console.error('[afterNextPaint] work failed', error);
    }
  }
}

/** Runs `work` right after the next frame is painted (in a hidden page, in a task of its own at once). */
export function afterNextPaint(work: () => void): void {
  waiting.push(work);
  if (waiting.length > 1) return;
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    clearTimeout(latest);
    runWaiting();
  };
  const hidden = typeof document === 'undefined' || document.hidden || typeof requestAnimationFrame !== 'function';
  const latest = setTimeout(run, hidden ? 0 : AT_THE_LATEST_MS);
  // A frame callback runs before the paint; a task queued from it runs after.
  if (!hidden) requestAnimationFrame(() => setTimeout(run, 0));
}
