// Room list figures in headless Chromium (the page test's fixture: the real list over the real chat
// store, its data facade answering in the page): first paint of 10,000 rooms against 100 rooms in
// the same run; long tasks and frame gaps over 600 frames of scrolling the 10,000 at a wheel's pace
// (120 px a frame, two rows) and at a fling's (1,200 px a frame, twenty fresh rows every frame); the
// most rows the page held meanwhile. Prints figures; asserts nothing.
//   cd web && node ../bench/room_list_bench.mjs [loads]
import { buildPages, launchChromium, servePages } from '../web/tests-pages/harness.mjs';

const loads = Number(process.argv[2] ?? 5);

// Before the page's own scripts: the moment the first row is drawn (the frame after it is in the DOM).
function watchFirstRow() {
  window.firstRowPaint = null;
  new MutationObserver((_, observer) => {
    if (!document.querySelector('[data-testid="room-list-row"]')) return;
    observer.disconnect();
    requestAnimationFrame((t) => { window.firstRowPaint = t; });
  }).observe(document, { childList: true, subtree: true });
}

const FRAMES = 600;
const STEPS = [120, 1200];

async function scrollThrough(page, step) {
  return page.evaluate(async ([frames, step]) => {
    const scroller = document.querySelector('[data-testid="room-list-scroll"]');
    const longTasks = [];
    const observer = new PerformanceObserver((list) => longTasks.push(...list.getEntries().map((e) => e.duration)));
    observer.observe({ type: 'longtask' });
    const gaps = [];
    let maxRows = 0;
    let last = await new Promise(requestAnimationFrame);
    scroller.scrollTop = 0;
    await new Promise(requestAnimationFrame);
    for (let i = 0; i < frames; i += 1) {
      scroller.scrollTop += step;
      const now = await new Promise(requestAnimationFrame);
      gaps.push(now - last);
      last = now;
      maxRows = Math.max(maxRows, document.querySelectorAll('[data-testid="room-list-row"]').length);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
    observer.disconnect();
    return { longTasks, gaps, maxRows };
  }, [FRAMES, step]);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const pct = (values, q) => { const s = [...values].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };

const built = await buildPages();
const server = await servePages(built.dir);
const browser = await launchChromium();
try {
  const paint = { 100: [], 10000: [] };
  const scrolls = Object.fromEntries(STEPS.map((step) => [step, []]));
  for (let i = 0; i < loads; i += 1) {
    for (const rooms of [100, 10000]) {
      const context = await browser.newContext({ viewport: { width: 400, height: 800 } });
      const page = await context.newPage();
      await page.addInitScript(watchFirstRow);
      await page.goto(`${server.origin}/tests-pages/fixtures/room-list.html?rooms=${rooms}&page=${rooms}&role=owner`);
      await page.waitForFunction(() => window.firstRowPaint !== null && window.roomList?.state().snapshot > 0);
      paint[rooms].push(await page.evaluate(() => window.firstRowPaint - window.roomList.mountedAt));
      if (rooms === 10000) {
        await page.waitForFunction(() => window.roomList.state().snapshot === 10000);
        for (const step of STEPS) scrolls[step].push(await scrollThrough(page, step));
      }
      await context.close();
    }
  }
  const p100 = median(paint[100]);
  const p10k = median(paint[10000]);
  console.log(`first row painted after mount: 100 rooms ${p100.toFixed(1)} ms, 10,000 rooms ${p10k.toFixed(1)} ms (ratio ${(p10k / p100).toFixed(2)}), medians of ${loads}`);
  for (const step of STEPS) {
    const runs = scrolls[step];
    const tasks = runs.flatMap((s) => s.longTasks);
    const gaps = runs.flatMap((s) => s.gaps);
    console.log(`scrolling 10,000 rooms at ${step} px a frame (${FRAMES} frames × ${loads} runs): long tasks ${tasks.length}` +
      (tasks.length ? ` (median ${median(tasks).toFixed(0)} ms, max ${Math.max(...tasks).toFixed(0)} ms)` : '') +
      `; frame gap p50 ${pct(gaps, 0.5).toFixed(1)} ms, p95 ${pct(gaps, 0.95).toFixed(1)} ms, max ${Math.max(...gaps).toFixed(1)} ms; ` +
      `rows in the page at most ${Math.max(...runs.map((s) => s.maxRows))}`);
  }
} finally {
  await browser.close();
  await server.close();
  await built.remove();
}
