// Label cloud figures in headless Chromium (the cloud of the label administration over a fixture's labels):
// the last label drawn after mount with 50 labels over 5,000 customers against 5 labels over 50 customers in
// the same run (target: under 100 ms for the 50). Prints figures; asserts nothing.
//   cd web && node ../bench/tags_cloud_bench.mjs [loads]
import { buildPages, launchChromium, servePages } from '../web/tests-pages/harness.mjs';
import { median } from './lib/list_scroll.mjs';

const loads = Number(process.argv[2] ?? 5);
const CASES = [
  { labels: 5, customers: 50 },
  { labels: 50, customers: 5000 },
];

const built = await buildPages();
const server = await servePages(built.dir);
const browser = await launchChromium();
try {
  const drawn = Object.fromEntries(CASES.map((c) => [c.labels, []]));
  for (let i = 0; i < loads; i += 1) {
    for (const { labels, customers } of CASES) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      const page = await context.newPage();
      // The frame after the cloud holds every label button.
      await page.addInitScript(`window.cloudPaint = null;
        new MutationObserver((_, observer) => {
          if (document.querySelectorAll('[data-testid^="tags-cloud-item-"]').length < ${labels}) return;
          observer.disconnect();
          requestAnimationFrame((t) => { window.cloudPaint = t; });
        }).observe(document, { childList: true, subtree: true });`);
      await page.goto(`${server.origin}/tests-pages/fixtures/tags-cloud.html?labels=${labels}&customers=${customers}`);
      await page.waitForFunction(() => window.cloudPaint !== null);
      drawn[labels].push(await page.evaluate(() => window.cloudPaint - window.tagCloud.mountedAt));
      await context.close();
    }
  }
  const [small, large] = CASES.map((c) => median(drawn[c.labels]));
  console.log(`label cloud drawn after mount: 5 labels over 50 customers ${small.toFixed(1)} ms, 50 labels over 5,000 customers ${large.toFixed(1)} ms (ratio ${(large / small).toFixed(2)}; target < 100 ms), medians of ${loads}`);
} finally {
  await browser.close();
  await server.close();
}
