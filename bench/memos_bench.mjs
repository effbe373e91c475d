// Memo list figures in headless Chromium (the real list over a fixture's memos): the first card drawn
// after mounting for 2,000 memos against 100 memos in the same run; long tasks and frame gaps over 600
// frames of scrolling the memos in progress at a wheel's pace (120 px a frame) and a fling's (1,200 px);
// the most cards the page held meanwhile. The room list's figures on the same machine are the reference
// for how busy it is. Prints figures; asserts nothing.
//   cd web && node ../bench/memos_bench.mjs [loads]
import { buildPages, launchChromium, servePages } from '../web/tests-pages/harness.mjs';
import { median, scrollFigures, scrollLine, watchFirstItem } from './lib/list_scroll.mjs';

const loads = Number(process.argv[2] ?? 5);
const FRAMES = 600;
const STEPS = [120, 1200];
const CARD = '[data-testid="memo-card"]';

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
      await page.addInitScript(watchFirstItem(CARD));
      await page.goto(`${server.origin}/tests-pages/fixtures/memos.html?memos=${memos}`);
      await page.waitForFunction(() => window.firstItemPaint !== null && window.memos);
      paint[memos].push(await page.evaluate(() => window.firstItemPaint - window.memos.mountedAt));
      if (memos === 2000) {
        for (const step of STEPS) scrolls[step].push(await scrollFigures(page, { scroller: '[data-testid="memo-rows-pending"]', item: CARD, frames: FRAMES, step }));
      }
      await context.close();
    }
  }
  const p100 = median(paint[100]);
  const p2k = median(paint[2000]);
  console.log(`first card painted after mount: 100 memos ${p100.toFixed(1)} ms, 2,000 memos ${p2k.toFixed(1)} ms (ratio ${(p2k / p100).toFixed(2)}), medians of ${loads}; target < 300 ms`);
  for (const step of STEPS) console.log(`scrolling 2,000 memos at ${step} px a frame (${FRAMES} frames × ${loads} runs): ${scrollLine(scrolls[step])}; target no long task > 50 ms`);
} finally {
  await browser.close();
  await server.close();
  await built.remove();
}
