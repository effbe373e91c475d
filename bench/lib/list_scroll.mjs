// Scrolling a virtualised list in a page, frame by frame: the long tasks the page reported, the gaps between
// frames and the most rows it held; and the median and percentiles the list benchmarks print.
export async function scrollList(page, { scroller, row, frames, step, wrap = false }) {
  return page.evaluate(async ({ scroller, row, frames, step, wrap }) => {
    const element = document.querySelector(scroller);
    const longTasks = [];
    const observer = new PerformanceObserver((list) => longTasks.push(...list.getEntries().map((e) => e.duration)));
    observer.observe({ type: 'longtask' });
    const gaps = [];
    let maxRows = 0;
    let last = await new Promise(requestAnimationFrame);
    element.scrollTop = 0;
    await new Promise(requestAnimationFrame);
    for (let i = 0; i < frames; i += 1) {
      element.scrollTop += step;
      if (wrap && element.scrollTop + element.clientHeight >= element.scrollHeight) element.scrollTop = 0;
      const now = await new Promise(requestAnimationFrame);
      gaps.push(now - last);
      last = now;
      maxRows = Math.max(maxRows, document.querySelectorAll(row).length);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
    observer.disconnect();
    return { longTasks, gaps, maxRows };
  }, { scroller, row, frames, step, wrap });
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
export const pct = (values, q) => { const s = [...values].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };
