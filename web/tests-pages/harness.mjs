// Page-test harness: builds the workspace pages (plus the fixture pages of tests-pages/fixtures)
// with Vite into a private folder, serves them on 127.0.0.1 at an ephemeral port, and drives
// Debian's Chromium through playwright-core. Never a downloaded browser.

import { createServer } from 'node:http';
import { mkdtemp, readFile, readdir, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { build } from 'vite';

const webDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const fixturesDir = join(webDir, 'tests-pages', 'fixtures');

export const CHROMIUM_PATH = process.env.KOVA_CHROMIUM ?? '/usr/bin/chromium';
export const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
  '--disable-sync',
];

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.mp3': 'audio/mpeg',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
};

/** The fixture pages: every tests-pages/fixtures/<name>.html, served as /tests-pages/fixtures/<name>.html. */
async function fixtureInputs() {
  const names = (await readdir(fixturesDir)).filter((n) => n.endsWith('.html'));
  return Object.fromEntries(names.map((n) => [`fixture-${n.slice(0, -5)}`, join(fixturesDir, n)]));
}

/** Builds the production pages and the fixture pages into a fresh temporary folder. */
export async function buildPages() {
  const outDir = await mkdtemp(join(tmpdir(), 'kova-pages-'));
  await build({
    configFile: join(webDir, 'vite.config.ts'),
    root: webDir,
    logLevel: 'warn',
    build: {
      outDir,
      emptyOutDir: true,
      rollupOptions: {
        input: {
          index: join(webDir, 'index.html'),
          float: join(webDir, 'float.html'),
          ...(await fixtureInputs()),
        },
      },
    },
  });
  return { dir: outDir, remove: () => rm(outDir, { recursive: true, force: true }) };
}

async function isFile(path) {
  try {
    return (await stat(path)).isFile();
  } catch {
    return false;
  }
}

/**
 * Serves a built folder the way the shell serves its packed pages: the exact path, then the path
 * with ".html", then "/index.html" under it, then the main page.
 */
export async function servePages(dir) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname));
    const candidates = [path, `${path}.html`, join(path, 'index.html'), '/index.html'];
    for (const candidate of candidates) {
      const file = join(dir, candidate);
      if (!file.startsWith(dir) || !(await isFile(file))) continue;
      response.writeHead(200, { 'content-type': MIME[extname(file)] ?? 'application/octet-stream', 'cache-control': 'no-store' });
      response.end(await readFile(file));
      return;
    }
    response.writeHead(404).end();
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((done) => server.close(done)) };
}

export async function launchChromium() {
  return chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: CHROMIUM_FLAGS });
}

/**
 * Everything a page test needs, started once per test file:
 *   const pages = await startPages(); ... const page = await pages.open('/index.html'); ... await pages.stop();
 * watchScreens() is an init script that notes, in window.screensSeen, each boot screen as it appears.
 * Console lines of the pages are kept in pages.consoleLines (text, prefixed by their type), uncaught
 * page errors in pages.pageErrors.
 */
export async function startPages() {
  const built = await buildPages();
  const server = await servePages(built.dir);
  const browser = await launchChromium();
  const context = await browser.newContext();
  const consoleLines = [];
  const pageErrors = [];
  context.on('console', (message) => consoleLines.push(`${message.type()}: ${message.text()}`));
  return {
    origin: server.origin,
    context,
    consoleLines,
    pageErrors,
    /** Opens a page; `initScript` runs in it before any of the page's own scripts. */
    async open(path, { waitFor, initScript } = {}) {
      const page = await context.newPage();
      page.on('pageerror', (error) => pageErrors.push(`${path}: ${error}`));
      if (initScript) await page.addInitScript(initScript);
      await page.goto(`${server.origin}${path}`);
      if (waitFor) await page.waitForSelector(waitFor);
      return page;
    },
    async stop() {
      await browser.close();
      await server.close();
      await built.remove();
    },
  };
}

/** Init script: records in window.screensSeen the boot screens in the order they appear. */
export function watchScreens() {
  const seen = [];
  window.screensSeen = seen;
  const note = (name) => {
    if (seen.at(-1) !== name) seen.push(name);
  };
  new MutationObserver(() => {
    if (document.querySelector('[role="status"]')) note('spinner');
    if (document.querySelector('[data-testid="app-router"]')) note('router');
    if (document.querySelector('h1')) note('failure');
  }).observe(document, { childList: true, subtree: true });
}
