// Page memory of the real shell around message pictures: on the login page, after 500 pictures
// went through the media cache and were shown (100 at a time, as a scrolled list shows them), after
// they were taken off the page, and after the main window was closed (hidden to the widget).
// USS, PSS and RSS of the program and every process below it. Prints figures; asserts nothing.
// Run: tests/e2e/run.sh bench/media_memory_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { after, before, it } from 'node:test';
import { startShell, waitFor } from '../tests/e2e/lib/shell.mjs';
import { findWindow, requestClose } from '../tests/e2e/lib/x11.mjs';
import { processTree, treeTotals } from './lib/process_memory.mjs';

const PICTURES = 500;
const SETTLE_MS = 3000;

let shell;
const page = async (body, args = []) => (await shell.evaluate(body, args)).value;
const settle = () => new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
const mib = (kib) => (kib / 1024).toFixed(1);
const signed = (kib) => `${kib >= 0 ? '+' : ''}${mib(kib)}`;
const line = (label, rows) => {
  const t = treeTotals(rows);
  console.log(`${label.padEnd(34)} USS ${mib(t.uss)} MiB  PSS ${mib(t.pss)} MiB  RSS ${mib(t.rss)} MiB  (${rows.length} processes)`);
  return t;
};

before(async () => {
  shell = await startShell();
  await shell.useWindow('main');
  await waitFor(() => page('return document.querySelector(\'[data-testid="login-page"]\') !== null;'), 'the login page');
  await waitFor(() => page('return typeof window.__kovaAutomation?.showCachedPictures === "function";'), 'the automation hook');
  // Encoding and showing 500 pictures takes longer than a script may run by default.
  await shell.session.setTimeouts({ script: 600_000 });
});
after(() => shell?.stop());

it('prints page memory around 500 pictures', { timeout: 600_000 }, async () => {
  await settle();
  const idle = line('login page', processTree(shell.pid));
  const shown = await page('return await window.__kovaAutomation.showCachedPictures(args[0]);', [PICTURES]);
  await settle();
  const withPictures = line(`after ${shown}/${PICTURES} pictures shown`, processTree(shell.pid));
  await page('return window.__kovaAutomation.removePictures();');
  await settle();
  line('pictures taken off the page', processTree(shell.pid));
  const main = findWindow(shell.pid, 'KovaDesktop');
  requestClose(main.id);
  await waitFor(() => !(findWindow(shell.pid, 'KovaDesktop')?.viewable ?? true), 'the main window hidden');
  await settle();
  const closed = line('main window closed', processTree(shell.pid));
  console.log(`against the login page: PSS ${signed(withPictures.pss - idle.pss)} MiB with the pictures, ${signed(closed.pss - idle.pss)} MiB after closing the window`);
});
