// Page-load figures of the workspace page in headless Chromium: from navigation start to the
// spinner painted, and to the router mounted. Prints medians over several cold loads.
//   cd web && node tests-pages/bench-boot.mjs [loads]

import { buildPages, launchChromium, servePages } from './harness.mjs';

// Runs in the page before its scripts: notes when each boot screen is first painted.
function markScreens() {
  const marks = {};
  window.bootMarks = marks;
  const painted = (name) => {
    if (marks[name] !== undefined) return;
    marks[name] = -1;
    requestAnimationFrame(() => setTimeout(() => (marks[name] = performance.now()), 0));
  };
  new MutationObserver(() => {
    if (document.querySelector('[role="status"]')) painted('spinner');
    if (document.querySelector('[data-testid="app-router"]')) painted('router');
  }).observe(document, { childList: true, subtree: true });
}

const loads = Number(process.argv[2] ?? 15);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const built = await buildPages();
const server = await servePages(built.dir);
const browser = await launchChromium();
try {
  const spinner = [];
  const router = [];
  for (let i = 0; i < loads; i += 1) {
    const context = await browser.newContext(); // cold: no cache, no storage
    const page = await context.newPage();
    await page.addInitScript(markScreens);
    await page.goto(`${server.origin}/index.html`);
    await page.waitForFunction(() => window.bootMarks?.router > 0);
    const marks = await page.evaluate(() => window.bootMarks);
    spinner.push(marks.spinner);
    router.push(marks.router);
    await context.close();
  }
  console.log(`workspace page, ${loads} cold loads in headless Chromium (ms from navigation start, median / min / max):`);
  console.log(`  spinner painted: ${median(spinner).toFixed(1)} / ${Math.min(...spinner).toFixed(1)} / ${Math.max(...spinner).toFixed(1)}`);
  console.log(`  router mounted:  ${median(router).toFixed(1)} / ${Math.min(...router).toFixed(1)} / ${Math.max(...router).toFixed(1)}`);
} finally {
  await browser.close();
  await server.close();
  await built.remove();
}
