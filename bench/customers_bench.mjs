// Customers page figures in headless Chromium (the page fixture: the real page over the real store, its
// facades answering in the page): first card painted after mount with 5,000 customers against 100 in the same
// run; long tasks and frame gaps over 600 frames of scrolling the 5,000 at a wheel's pace (120 px a frame) and
// at a fling's (1,200 px a frame); the most cards the page held; a profile opened (selection → the profile's
// name painted) with 5,000 against 100. Prints figures; asserts nothing.
//   cd web && node ../bench/customers_bench.mjs [loads]
import { buildPages, launchChromium, servePages } from '../web/tests-pages/harness.mjs';

const loads = Number(process.argv[2] ?? 5);
const FRAMES = 600;
const STEPS = [120, 1200];

function watchFirstCard() {
  window.firstCardPaint = null;
  new MutationObserver((_, observer) => {
    if (!document.querySelector('[data-testid^="crm-customer-row-"]')) return;
    observer.disconnect();
    requestAnimationFrame((t) => { window.firstCardPaint = t; });
  }).observe(document, { childList: true, subtree: true });
}

async function scrollThrough(page, step) {
  return page.evaluate(async ([frames, step]) => {
    const scroller = document.querySelector('[data-testid="crm-customer-scroll"]');
    const longTasks = [];
    const observer = new PerformanceObserver((list) => longTasks.push(...list.getEntries().map((e) => e.duration)));
    observer.observe({ type: 'longtask' });
    const gaps = [];
    let maxCards = 0;
    let last = await new Promise(requestAnimationFrame);
    scroller.scrollTop = 0;
    await new Promise(requestAnimationFrame);
    for (let i = 0; i < frames; i += 1) {
      scroller.scrollTop += step;
      if (scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight) scroller.scrollTop = 0;
      const now = await new Promise(requestAnimationFrame);
      gaps.push(now - last);
      last = now;
      maxCards = Math.max(maxCards, window.customers.cardCount());
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
    observer.disconnect();
    return { longTasks, gaps, maxCards };
  }, [FRAMES, step]);
}

async function openProfile(page, id) {
  return page.evaluate(async (id) => {
    const start = performance.now();
    void window.customers.select(id);
    await new Promise((resolve) => {
      const check = () => (document.querySelector('[data-testid="crm-profile-name"]')?.textContent?.includes(id.slice(1)) ? resolve() : requestAnimationFrame(check));
      check();
    });
    const painted = await new Promise(requestAnimationFrame);
    return painted - start;
  }, id);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const pct = (values, q) => { const s = [...values].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };

const built = await buildPages();
const server = await servePages(built.dir);
const browser = await launchChromium();
try {
  const paint = { 100: [], 5000: [] };
  const profile = { 100: [], 5000: [] };
  const scrolls = Object.fromEntries(STEPS.map((step) => [step, []]));
  for (let i = 0; i < loads; i += 1) {
    for (const clients of [100, 5000]) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      const page = await context.newPage();
      await page.addInitScript(watchFirstCard);
      await page.goto(`${server.origin}/tests-pages/fixtures/customers.html?clients=${clients}`);
      await page.waitForFunction(() => window.firstCardPaint !== null);
      paint[clients].push(await page.evaluate(() => window.firstCardPaint - window.customers.mountedAt));
      if (clients === 5000) for (const step of STEPS) scrolls[step].push(await scrollThrough(page, step));
      profile[clients].push(await openProfile(page, `c${clients - 1}`));
      await context.close();
    }
  }
  const ratio = (a, b) => (a / b).toFixed(2);
  console.log(`first card painted after mount: 100 customers ${median(paint[100]).toFixed(1)} ms, 5,000 customers ${median(paint[5000]).toFixed(1)} ms (ratio ${ratio(median(paint[5000]), median(paint[100]))}), medians of ${loads}`);
  for (const step of STEPS) {
    const runs = scrolls[step];
    const tasks = runs.flatMap((s) => s.longTasks);
    const gaps = runs.flatMap((s) => s.gaps);
    console.log(`scrolling 5,000 customers at ${step} px a frame (${FRAMES} frames × ${loads} runs): long tasks ${tasks.length}` +
      (tasks.length ? ` (median ${median(tasks).toFixed(0)} ms, max ${Math.max(...tasks).toFixed(0)} ms)` : '') +
      `, frame gap p50 ${pct(gaps, 0.5).toFixed(1)} ms, p99 ${pct(gaps, 0.99).toFixed(1)} ms, max ${Math.max(...gaps).toFixed(1)} ms, most cards held ${Math.max(...runs.map((s) => s.maxCards))}`);
  }
  console.log(`profile opened (selection → name painted): 100 customers ${median(profile[100]).toFixed(1)} ms, 5,000 customers ${median(profile[5000]).toFixed(1)} ms (ratio ${ratio(median(profile[5000]), median(profile[100]))}), medians of ${loads}`);
} finally {
  await browser.close();
  await server.close();
}
