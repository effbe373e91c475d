// Page-load figures of the workspace page: from navigation start to the spinner on screen and to
// the router mounted (the boot's marks "kova:spinner-shown" and "kova:router-mounted"; WebKitGTK
// reports no paint entries, so both browsers are read the same way). Medians of cold loads.
//   cd web && node tests-pages/bench-boot.mjs [loads]            headless Chromium
//   cd web && xvfb-run -a dbus-run-session -- node tests-pages/bench-boot.mjs --shell [loads]
//        the real shell (a test build in build/, or KOVA_SHELL), on a private display and bus

import { buildPages, launchChromium, servePages } from './harness.mjs';

const READ_MARKS = `
  const shown = performance.getEntriesByName('kova:spinner-shown')[0];
  const mounted = performance.getEntriesByName('kova:router-mounted')[0];
  return shown && mounted ? { spinner: shown.startTime, router: mounted.startTime } : null;`;

const args = process.argv.slice(2);
const inShell = args[0] === '--shell';
const loads = Number(args[inShell ? 1 : 0] ?? (inShell ? 5 : 15));

async function chromiumLoads() {
  const built = await buildPages();
  const server = await servePages(built.dir);
  const browser = await launchChromium();
  const marks = [];
  try {
    for (let i = 0; i < loads; i += 1) {
      const context = await browser.newContext(); // cold: no cache, no storage
      const page = await context.newPage();
      await page.goto(`${server.origin}/index.html`);
      const handle = await page.waitForFunction(new Function(READ_MARKS));
      marks.push(await handle.jsonValue());
      await context.close();
    }
  } finally {
    await browser.close();
    await server.close();
    await built.remove();
  }
  return marks;
}

async function shellLoads() {
  const { startShell, waitFor } = await import('../../tests/e2e/lib/shell.mjs');
  const marks = [];
  for (let i = 0; i < loads; i += 1) {
    const shell = await startShell(); // a fresh program, home and web data each time
    try {
      await shell.useWindow('main');
      const found = await waitFor(async () => (await shell.evaluate(READ_MARKS)).value, 'the boot marks');
      marks.push(found);
    } finally {
      await shell.stop();
    }
  }
  return marks;
}

const marks = inShell ? await shellLoads() : await chromiumLoads();
const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return `${median.toFixed(1)} / ${sorted[0].toFixed(1)} / ${sorted.at(-1).toFixed(1)}`;
};
console.log(`workspace page, ${loads} cold loads in ${inShell ? 'the shell' : 'headless Chromium'} (ms from navigation start, median / min / max):`);
console.log(`  spinner shown:   ${summary(marks.map((m) => m.spinner))}`);
console.log(`  router mounted:  ${summary(marks.map((m) => m.router))}`);
