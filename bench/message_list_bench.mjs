// The message list of one chat window in headless Chromium: a room whose local store holds 5,000
// messages is opened (open → its newest bubble painted), then scrolled to the top one older page at
// a time. Long tasks (> 50 ms) come from the browser's own long-task entries; the DOM rows are
// counted after every page. Prints figures, asserts nothing.
//   cd web && node ../bench/message_list_bench.mjs [messages] [opens]
import { startPages } from '../web/tests-pages/harness.mjs';

const total = Number(process.argv[2] ?? 5000);
const opens = Number(process.argv[3] ?? 7);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const pages = await startPages();
try {
  const page = await pages.open('/tests-pages/fixtures/message-list.html');
  await page.waitForFunction(() => window.messageList !== undefined);

  const openTimes = [];
  for (let i = 0; i < opens; i++) {
    openTimes.push(
      await page.evaluate(async (count) => {
        window.messageList.close();
        await new Promise((r) => requestAnimationFrame(() => r()));
        const last = `room-1-m${count}`;
        const start = performance.now();
        window.messageList.open({ total: count, height: 700, local: true });
        // Polled every frame; the figure is taken one frame after the bubble is in view (painted).
        await new Promise((resolve) => {
          const look = () => (window.messageList.lastVisibleId() === last ? requestAnimationFrame(() => resolve()) : requestAnimationFrame(look));
          look();
        });
        return performance.now() - start;
      }, total),
    );
  }

  const scroll = await page.evaluate(async () => {
    const longTasks = [];
    const observer = new PerformanceObserver((list) => longTasks.push(...list.getEntries().map((e) => e.duration)));
    observer.observe({ type: 'longtask' });
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    let maxRows = 0;
    let pagesLoaded = 0;
    const start = performance.now();
    // A reader pulling the list up with the wheel: the wheel tells the list the scroll is the reader's,
    // so the list lets the position go instead of holding it where the last older page left it.
    const scroller = document.querySelector('[data-testid="message-list-scroller"]');
    const pullToTop = () => {
      scroller.dispatchEvent(new WheelEvent('wheel', { deltaY: -120, bubbles: true }));
      window.messageList.scrollTo(0);
    };
    while (window.messageList.hasOlder()) {
      const held = window.messageList.held();
      pullToTop();
      while (window.messageList.held() === held && window.messageList.hasOlder()) {
        await frame();
        if (window.messageList.olderStatus() !== 'loading' && window.messageList.metrics().scrollTop > 0) pullToTop();
        maxRows = Math.max(maxRows, window.messageList.renderedRows());
      }
      pagesLoaded += 1;
      await frame();
      await frame();
      maxRows = Math.max(maxRows, window.messageList.renderedRows());
    }
    const elapsed = performance.now() - start;
    await new Promise((r) => setTimeout(r, 100));
    observer.disconnect();
    return { elapsed, pagesLoaded, held: window.messageList.held(), maxRows, longTasks };
  });

  console.log(`message list, ${total} local messages, headless Chromium`);
  console.log(`open → newest bubble painted: median ${median(openTimes).toFixed(1)} ms over ${opens} opens (all: ${openTimes.map((t) => t.toFixed(0)).join(', ')})`);
  console.log(`scroll to the top: ${scroll.pagesLoaded} older pages, ${scroll.held} messages held, ${scroll.elapsed.toFixed(0)} ms`);
  console.log(`  DOM rows at most: ${scroll.maxRows}`);
  console.log(`  long tasks > 50 ms: ${scroll.longTasks.length}${scroll.longTasks.length ? ` (longest ${Math.max(...scroll.longTasks).toFixed(0)} ms)` : ''}`);
  if (pages.pageErrors.length) console.log('page errors:', pages.pageErrors);
} finally {
  await pages.stop();
}
