// Room list figures in headless Chromium (the page test's fixture: the real list over the real chat
// store, its data facade answering in the page): first paint of 10,000 rooms against 100 rooms in
// the same run; long tasks and frame gaps over 600 frames of scrolling the 10,000 at a wheel's pace
// (120 px a frame, two rows) and at a fling's (1,200 px a frame, twenty fresh rows every frame); the
// most rows the page held meanwhile. Prints figures; asserts nothing.
//   cd web && node ../bench/room_list_bench.mjs [loads]
import { buildPages, launchChromium, servePages } from '../web/tests-pages/harness.mjs';
import { median, scrollFigures, scrollLine, watchFirstItem } from './lib/list_scroll.mjs';

const loads = Number(process.argv[2] ?? 5);

const FRAMES = 600;
const STEPS = [120, 1200];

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
      await page.addInitScript(watchFirstItem('[data-testid="room-list-row"]'));
      await page.goto(`${server.origin}/tests-pages/fixtures/room-list.html?rooms=${rooms}&page=${rooms}&role=owner`);
      await page.waitForFunction(() => window.firstItemPaint !== null && window.roomList?.state().snapshot > 0);
      paint[rooms].push(await page.evaluate(() => window.firstItemPaint - window.roomList.mountedAt));
      if (rooms === 10000) {
        await page.waitForFunction(() => window.roomList.state().snapshot === 10000);
        for (const step of STEPS) scrolls[step].push(await scrollFigures(page, { scroller: '[data-testid="room-list-scroll"]', item: '[data-testid="room-list-row"]', frames: FRAMES, step }));
      }
      await context.close();
    }
  }
  const p100 = median(paint[100]);
  const p10k = median(paint[10000]);
  console.log(`first row painted after mount: 100 rooms ${p100.toFixed(1)} ms, 10,000 rooms ${p10k.toFixed(1)} ms (ratio ${(p10k / p100).toFixed(2)}), medians of ${loads}`);
  for (const step of STEPS) console.log(`scrolling 10,000 rooms at ${step} px a frame (${FRAMES} frames × ${loads} runs): ${scrollLine(scrolls[step])}`);
} finally {
  await browser.close();
  await server.close();
  await built.remove();
}
