// Tasks page figures in headless Chromium (the page fixture: the real page over the real task store and chat
// store, their sources answering in the page with tasks shaped like the development backend's large team):
// first card painted after mount with 6,000 tasks against 100 in the same run; long tasks and frame gaps over
// 600 frames of scrolling the 6,000 at a wheel's pace (120 px a frame) and at a fling's (1,200 px a frame), and
// at a wheel's pace while data arrives (a pushed message every 5 frames, the whole list read again every 60); the
// most cards the page held; a task window opened (click on a card → the window's summary card and its first
// message rows painted) with 6,000 tasks against 100. Prints figures; asserts nothing.
//   cd web && node ../bench/tasks_bench.mjs [loads]
import { buildPages, launchChromium, servePages } from '../web/tests-pages/harness.mjs';
import { median, pct, scrollFigures, watchFirstItem } from './lib/list_scroll.mjs';

const loads = Number(process.argv[2] ?? 5);
const FRAMES = 600;
const STEPS = [120, 1200];
const SIZES = [100, 6000];
const ARRIVAL = 'if (i % 5 === 0) window.tasksPage.push(i * 7); if (i % 60 === 30) void window.tasksPage.reload();';

const scrollThrough = async (page, step, arrival = '') => {
  const figures = await scrollFigures(page, { scroller: '[data-testid="task-room-list"]', item: '[data-testid="task-card"]', frames: FRAMES, step, arrival });
  return { ...figures, maxCards: figures.maxItems };
};

/** A click on the first card: until its window shows the summary card and message rows, painted. */
async function openWindow(page) {
  await page.evaluate(async () => {
    document.querySelector('[data-testid="task-room-list"]').scrollTop = 0;
    await new Promise(requestAnimationFrame);
    await new Promise(requestAnimationFrame);
  });
  const card = await page.$('[data-testid="task-card"]');
  const box = await card.boundingBox();
  const started = await page.evaluate(() => performance.now());
  await page.mouse.click(box.x + box.width / 2, box.y + 10);
  return page.evaluate(async (started) => {
    await new Promise((resolve) => {
      const check = () => (document.querySelector('[data-testid="task-window"] [data-testid="task-summary-card"]') && document.querySelector('[data-testid="task-window"] [data-testid="chat-window-messages"] [data-message-id]')
        ? resolve() : requestAnimationFrame(check));
      check();
    });
    const painted = await new Promise(requestAnimationFrame);
    return painted - started;
  }, started);
}


const built = await buildPages();
const server = await servePages(built.dir);
const browser = await launchChromium();
try {
  const paint = Object.fromEntries(SIZES.map((n) => [n, []]));
  const opened = Object.fromEntries(SIZES.map((n) => [n, []]));
  const scrolls = Object.fromEntries([...STEPS.map((step) => [step, []]), ['arriving', []]]);
  for (let i = 0; i < loads; i += 1) {
    for (const size of SIZES) {
      const context = await browser.newContext({ viewport: { width: 1920, height: 1000 } });
      const page = await context.newPage();
      await page.addInitScript(watchFirstItem('[data-testid="task-card"]'));
      await page.goto(`${server.origin}/tests-pages/fixtures/tasks.html?tasks=${size}`);
      await page.waitForFunction(() => window.firstItemPaint !== null);
      paint[size].push(await page.evaluate(() => window.firstItemPaint - window.tasksPage.mountedAt));
      if (size === 6000) {
        for (const step of STEPS) scrolls[step].push(await scrollThrough(page, step));
        scrolls.arriving.push(await scrollThrough(page, STEPS[0], ARRIVAL));
      }
      opened[size].push(await openWindow(page));
      await context.close();
    }
  }
  const ratio = (a, b) => (a / b).toFixed(2);
  console.log(`first card painted after mount: 100 tasks ${median(paint[100]).toFixed(1)} ms, 6,000 tasks ${median(paint[6000]).toFixed(1)} ms (ratio ${ratio(median(paint[6000]), median(paint[100]))}), medians of ${loads}`);
  for (const key of [...STEPS, 'arriving']) {
    const runs = scrolls[key];
    const how = key === 'arriving' ? `${STEPS[0]} px a frame while data arrives` : `${key} px a frame`;
    const tasks = runs.flatMap((s) => s.longTasks);
    const gaps = runs.flatMap((s) => s.gaps);
    console.log(`scrolling 6,000 tasks at ${how} (${FRAMES} frames × ${loads} runs): long tasks ${tasks.length}` +
      (tasks.length ? ` (median ${median(tasks).toFixed(0)} ms, max ${Math.max(...tasks).toFixed(0)} ms)` : '') +
      `, frame gap p50 ${pct(gaps, 0.5).toFixed(1)} ms, p99 ${pct(gaps, 0.99).toFixed(1)} ms, max ${Math.max(...gaps).toFixed(1)} ms, most cards held ${Math.max(...runs.map((s) => s.maxCards))}`);
  }
  console.log(`task window opened (click → summary card and messages painted): 100 tasks ${median(opened[100]).toFixed(1)} ms, 6,000 tasks ${median(opened[6000]).toFixed(1)} ms (ratio ${ratio(median(opened[6000]), median(opened[100]))}), medians of ${loads}`);
} finally {
  await browser.close();
  await server.close();
}
