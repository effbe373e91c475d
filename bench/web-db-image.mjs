// In-page database figures in headless Chromium: starting from a stored image (read from
// IndexedDB, open, schema sequence) and saving the image, for a new database and for images
// holding 10k and 50k messages. Prints medians; a figure is read against the others of one run.
//   node bench/web-db-image.mjs [runs]

import { buildPages, launchChromium, servePages } from '../web/tests-pages/harness.mjs';

const runs = Number(process.argv[2] ?? 7);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const built = await buildPages();
const server = await servePages(built.dir);
const browser = await launchChromium();
try {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${server.origin}/tests-pages/fixtures/db-bench.html`);
  await page.waitForFunction(() => window.dbBench?.ready === true);
  const engineMs = await page.evaluate(() => window.dbBench.engine());
  const storeMs = await page.evaluate(() => window.dbBench.createStore('bench-store'));
  const first = await page.evaluate(() => window.dbBench.startAndSave('bench-first'));
  const warm = [];
  for (let i = 0; i < runs; i += 1) warm.push(await page.evaluate((name) => window.dbBench.startAndSave(name), `bench-new-${i}`));
  console.log(`in-page database, headless Chromium, median of ${runs} runs`);
  console.log(`  engine fetch + compile, once per page: ${engineMs.toFixed(1)} ms`);
  console.log(`  IndexedDB database created for a new image: ${storeMs.toFixed(1)} ms`);
  console.log(`  first new database of the page (IndexedDB created, schema sequence): ${first.startMs.toFixed(1)} ms`);
  console.log(`  later new databases: start ${median(warm.map((f) => f.startMs)).toFixed(1)} ms, save ${median(warm.map((f) => f.saveMs)).toFixed(1)} ms`);
  for (const messages of [0, 10_000, 50_000]) {
    const dbName = `bench-${messages}`;
    const fillStart = Date.now();
    await page.evaluate(([name, n]) => window.dbBench.fill(name, n), [dbName, messages]);
    const fillMs = Date.now() - fillStart;
    const figures = [];
    for (let i = 0; i < runs; i += 1) figures.push(await page.evaluate((name) => window.dbBench.startAndSave(name), dbName));
    const mb = (figures[0].imageBytes / 1048576).toFixed(2);
    console.log(
      `  ${String(messages).padStart(6)} messages (${mb} MB image, filled in ${fillMs} ms): ` +
        `start ${median(figures.map((f) => f.startMs)).toFixed(1)} ms, save ${median(figures.map((f) => f.saveMs)).toFixed(1)} ms`,
    );
  }
} finally {
  await browser.close();
  await server.close();
  await built.remove();
}
