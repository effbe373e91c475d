// Memo list figures in headless Chromium (the real list over a fixture's memos): the first card drawn
// after mounting for 2,000 memos against 100 memos in the same run; long tasks and frame gaps over 600
// frames of scrolling the memos in progress at a wheel's pace (120 px a frame) and a fling's (1,200 px);
// the most cards the page held meanwhile. Prints figures; asserts nothing.
//   cd web && node ../bench/memos_bench.mjs [loads]
import { buildPages, launchChromium, servePages } from '../web/tests-pages/harness.mjs';

const loads = Number(process.argv[2] ?? 5);
const FRAMES = 600;
const STEPS = [120, 1200];

// Before the page's own scripts: the frame after the first card is in the DOM.
function watchFirstCard() {
  window.firstCardPaint = null;
  new MutationObserver((_, observer) => {
    if (!document.querySelector('[data-testid="memo-card"]')) return;
    observer.disconnect();
    requestAnimationFrame((t) => { window.firstCardPaint = t; });
  }).observe(document, { childList: true, subtree: true });
}

async function scrollThrough(page, step) {
  return page.evaluate(async ([frames, step]) => {
    const scroller = document.querySelector('[data-testid="memo-rows-pending"]');
    const longTasks = [];
    const observer = new PerformanceObserver((list) => longTasks.push(...list.getEntries().map((e) => e.duration)));
    observer.observe({ type: 'longtask' });
    const gaps = [];
    let maxCards = 0;
    scroller.scrollTop = 0;
    let last = await new Promise(requestAnimationFrame);
    for (let i = 0; i < frames; i += 1) {
      scroller.scrollTop = (scroller.scrollTop + step) % Math.max(1, scroller.scrollHeight - scroller.clientHeight);
      const now = await new Promise(requestAnimationFrame);
      gaps.push(now - last);
      last = now;
      maxCards = Math.max(maxCards, document.querySelectorAll('[data-testid="memo-card"]').length);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
    observer.disconnect();
    return { longTasks, gaps, maxCards };
  }, [FRAMES, step]);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const pct = (values, q) => { const s = [...values].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };

const built = await buildPages();
const server = await servePages(built.dir);
const browser = await launchChromium();
try {
  const paint = { 100: [], 2000: [] };
  const scrolls = Object.fromEntries(STEPS.map((step) => [step, []]));
  for (let i = 0; i < loads; i += 1) {
    for (const memos of [100, 2000]) {
      const context = await browser.newContext({ viewport: { width: 400, height: 900 } });
      const page = await context.newPage();
      await page.addInitScript(watchFirstCard);
      await page.goto(`${server.origin}/tests-pages/fixtures/memos.html?memos=${memos}`);
      await page.waitForFunction(() => window.firstCardPaint !== null && window.memos);
      paint[memos].push(await page.evaluate(() => window.firstCardPaint - window.memos.mountedAt));
      if (memos === 2000) for (const step of STEPS) scrolls[step].push(await scrollThrough(page, step));
      await context.close();
    }
  }
  const p100 = median(paint[100]);
  const p2k = median(paint[2000]);
  console.log(`first card painted after mount: 100 memos ${p100.toFixed(1)} ms, 2,000 memos ${p2k.toFixed(1)} ms (ratio ${(p2k / p100).toFixed(2)}), medians of ${loads}; target < 300 ms`);
  for (const step of STEPS) {
    const runs = scrolls[step];
    const tasks = runs.flatMap((s) => s.longTasks);
    const gaps = runs.flatMap((s) => s.gaps);
    console.log(`scrolling 2,000 memos at ${step} px a frame (${FRAMES} frames × ${loads} runs): long tasks ${tasks.length}` +
      (tasks.length ? ` (median ${median(tasks).toFixed(0)} ms, max ${Math.max(...tasks).toFixed(0)} ms)` : '') +
      `; frame gaps p50 ${pct(gaps, 0.5).toFixed(1)} ms, p99 ${pct(gaps, 0.99).toFixed(1)} ms, max ${Math.max(...gaps).toFixed(1)} ms; at most ${Math.max(...runs.map((s) => s.maxCards))} cards in the page; target no long task > 50 ms`);
  }
} finally {
  await browser.close();
  await server.close();
  await built.remove();
}
