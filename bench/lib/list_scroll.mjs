// Figures of a virtualised list in a page: the frame its first item is drawn in, and what scrolling it for
// a number of frames costs (long tasks, frame gaps, the most items the page held).

/** An init script that records, in `window.firstItemPaint`, the frame after the first `selector` is in the DOM. */
export function watchFirstItem(selector) {
  return `window.firstItemPaint = null;
    new MutationObserver((_, observer) => {
      if (!document.querySelector(${JSON.stringify(selector)})) return;
      observer.disconnect();
      requestAnimationFrame((t) => { window.firstItemPaint = t; });
    }).observe(document, { childList: true, subtree: true });`;
}

/** Scrolls `scroller` by `step` px a frame for `frames` frames, from the top again at the end; `arrival`, the
 * body of a function of the frame number `i`, runs in the page each frame (data arriving meanwhile). */
export function scrollFigures(page, { scroller, item, frames, step, arrival = '' }) {
  return page.evaluate(async ([scrollerSelector, itemSelector, frames, step, arrival]) => {
    const arrive = new Function('i', arrival);
    const box = document.querySelector(scrollerSelector);
    const longTasks = [];
    const observer = new PerformanceObserver((list) => longTasks.push(...list.getEntries().map((e) => e.duration)));
    observer.observe({ type: 'longtask' });
    const gaps = [];
    let maxItems = 0;
    box.scrollTop = 0;
    let last = await new Promise(requestAnimationFrame);
    for (let i = 0; i < frames; i += 1) {
      arrive(i);
      box.scrollTop += step;
      if (box.scrollTop + box.clientHeight >= box.scrollHeight) box.scrollTop = 0;
      const now = await new Promise(requestAnimationFrame);
      gaps.push(now - last);
      last = now;
      maxItems = Math.max(maxItems, document.querySelectorAll(itemSelector).length);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
    observer.disconnect();
    return { longTasks, gaps, maxItems };
  }, [scroller, item, frames, step, arrival]);
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
export const pct = (values, q) => { const s = [...values].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };

/** One line: long tasks (count, median, worst), frame gaps and the most items, over every run. */
export function scrollLine(runs) {
  const tasks = runs.flatMap((s) => s.longTasks);
  const gaps = runs.flatMap((s) => s.gaps);
  return `long tasks ${tasks.length}` + (tasks.length ? ` (median ${median(tasks).toFixed(0)} ms, max ${Math.max(...tasks).toFixed(0)} ms)` : '') +
    `; frame gaps p50 ${pct(gaps, 0.5).toFixed(1)} ms, p99 ${pct(gaps, 0.99).toFixed(1)} ms, max ${Math.max(...gaps).toFixed(1)} ms; at most ${Math.max(...runs.map((s) => s.maxItems))} items in the page`;
}
