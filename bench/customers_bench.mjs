// Customers page figures in headless Chromium (the page fixture: the real page over the real store, its
// facades answering in the page): first card painted after mount with 5,000 customers against 100 in the same
// run; long tasks and frame gaps over 600 frames of scrolling the 5,000 at a wheel's pace (120 px a frame) and
// at a fling's (1,200 px a frame); the most cards the page held; a profile opened (selection → the profile's
// name painted) with 5,000 against 100. Prints figures; asserts nothing.
//   cd web && node ../bench/customers_bench.mjs [loads]
import { buildPages, launchChromium, servePages } from '../web/tests-pages/harness.mjs';
import { median, scrollFigures, scrollLine, watchFirstItem } from './lib/list_scroll.mjs';

const loads = Number(process.argv[2] ?? 5);
const FRAMES = 600;
const STEPS = [120, 1200];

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
      await page.addInitScript(watchFirstItem('[data-testid^="crm-customer-row-"]'));
      await page.goto(`${server.origin}/tests-pages/fixtures/customers.html?clients=${clients}`);
      await page.waitForFunction(() => window.firstItemPaint !== null);
      paint[clients].push(await page.evaluate(() => window.firstItemPaint - window.customers.mountedAt));
      if (clients === 5000) for (const step of STEPS) scrolls[step].push(await scrollFigures(page, { scroller: '[data-testid="crm-customer-scroll"]', item: '[data-testid^="crm-customer-row-"]', frames: FRAMES, step }));
      profile[clients].push(await openProfile(page, `c${clients - 1}`));
      await context.close();
    }
  }
  const ratio = (a, b) => (a / b).toFixed(2);
  console.log(`first card painted after mount: 100 customers ${median(paint[100]).toFixed(1)} ms, 5,000 customers ${median(paint[5000]).toFixed(1)} ms (ratio ${ratio(median(paint[5000]), median(paint[100]))}), medians of ${loads}`);
  for (const step of STEPS) console.log(`scrolling 5,000 customers at ${step} px a frame (${FRAMES} frames × ${loads} runs): ${scrollLine(scrolls[step])}`);
  console.log(`profile opened (selection → name painted): 100 customers ${median(profile[100]).toFixed(1)} ms, 5,000 customers ${median(profile[5000]).toFixed(1)} ms (ratio ${ratio(median(profile[5000]), median(profile[100]))}), medians of ${loads}`);
} finally {
  await browser.close();
  await server.close();
}
