// Mini-apps of another site in the real shell, opened from a chat window's header: click → first paint of a
// loopback page in a native child webview (localhost is on the child webview list), beside click → first
// paint of the development backend's demonstration card in a cross-origin frame (the workspace page admits
// frames of that origin only); the memory (USS) of a child webview's own web process, and of the program's
// whole process tree before it opened (the child webview made ahead counted) and after it closed; and 1,000
// SDK calls round trip from the child webview's page to its host and back (bench/miniapp_bench.mjs has the frame's). Prints figures; asserts nothing.
// Run: tests/e2e/run.sh bench/nubo_childview_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { after, before, it } from 'node:test';
import { catalogueItem, ROOM, SDK_STARTED, startCatalogueRoom } from '../tests/e2e/lib/child_webview_screen.mjs';
import { BACKEND } from '../tests/e2e/lib/dev_backend.mjs';
import { startLoopbackMiniApp } from '../tests/e2e/lib/loopback_miniapp.mjs';
import { waitFor } from '../tests/e2e/lib/shell.mjs';
import { processTree, treeTotals } from './lib/process_memory.mjs';

const CALLS = Number(process.env.KOVA_BENCH_CALLS ?? 1000);
const ROUNDS = Number(process.env.KOVA_BENCH_ROUNDS ?? 3);
const FRAME_APP = 'nubo-customer-card';
const CHILD_APP = 'bench-child';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const mb = (kb) => `${(kb / 1024).toFixed(1)} MB`;

const total = (rows) => treeTotals(rows).uss;

let childApp;
let chat;
before(async () => {
  childApp = await startLoopbackMiniApp(CHILD_APP, 'localhost');
  chat = await startCatalogueRoom([catalogueItem(FRAME_APP, `${BACKEND}/nubo/customer-card.html`), catalogueItem(CHILD_APP, childApp.url)]);
});
after(async () => {
  await chat?.stop();
  await childApp?.stop();
});

it('click → first paint, child webview memory, SDK round trips', async () => {
  const { shell, page, has, windowOf } = chat;
  const button = (id) => `${windowOf(ROOM)} [data-testid="chat-window-mini-app"][data-app-id="${id}"], ${windowOf(ROOM)} [data-testid="chat-window-mini-app-item"][data-app-id="${id}"]`;
  const close = (id) => `${windowOf(ROOM)} [data-testid="right-panel-tab-app:${id}-close"]`;
  await waitFor(() => has(button(FRAME_APP)), 'the mini-app buttons');

  // Click (taken in the workspace page at the click event, epoch ms) → the mini-app page's second animation frame.
  const armClick = () => page('window.__clickAt = null; document.addEventListener("click", () => { window.__clickAt ??= performance.timeOrigin + performance.now(); }, { capture: true, once: true });');
  const openChild = async () => {
    const painted = childApp.painted.length;
    await armClick();
    await shell.session.click(button(CHILD_APP));
    await waitFor(() => childApp.painted.length > painted, 'the child webview painted');
    return childApp.painted.at(-1) - (await page('return window.__clickAt;'));
  };
  // The frame's page is seen from the workspace page: its load, then two animation frames.
  const openFrame = async () => {
    await armClick();
    const waiting = page(`
      const frame = await new Promise((resolve) => {
        const look = () => { const found = document.querySelector(args[0]); if (found) resolve(found); else requestAnimationFrame(look); };
        look();
      });
      await new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      return performance.timeOrigin + performance.now() - window.__clickAt;`, [`${windowOf(ROOM)} [data-testid="nubo-frame"]`]);
    await shell.session.click(button(FRAME_APP));
    return waiting;
  };
  const shut = async (id) => {
    await shell.session.click(close(id));
    await waitFor(async () => !(await has(close(id))), `${id} closed`);
  };
  const roundTrips = async (app) => {
    const out = await app.run(`
      ${SDK_STARTED}
      const times = [];
      for (let i = 0; i < ${CALLS}; i++) {
        const start = performance.now();
        await window.KovaAPI.request('getProfile', {});
        times.push(performance.now() - start);
      }
      return times;`, 300_000);
    return out.value;
  };

  const frameTimes = [];
  const childTimes = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    frameTimes.push(await openFrame());
    await shut(FRAME_APP);
    childTimes.push(await openChild());
    await shut(CHILD_APP);
  }
  console.log(`click → first paint, median of ${ROUNDS} (target < 500 ms): cross-origin frame (demonstration card) ${median(frameTimes).toFixed(0)} ms ` +
    `[${frameTimes.map((t) => t.toFixed(0)).join(', ')}], child webview (loopback page) ${median(childTimes).toFixed(0)} ms [${childTimes.map((t) => t.toFixed(0)).join(', ')}]`);

  // The shell keeps one child webview made ahead (its web process started): it is in the tree before the
  // open, the opened child webview is that one, and another is made ahead a moment later. So the child
  // webview's own processes are those that end with its close; the tree is compared before and after.
  await sleep(3000);
  const before = processTree(shell.pid);
  await openChild();
  await sleep(3000);
  const opened = processTree(shell.pid);
  const pids = (rows) => new Set(rows.map((row) => row.pid));
  const calls = await roundTrips(childApp);
  await shut(CHILD_APP);
  await sleep(3000);
  const closed = processTree(shell.pid);
  const own = opened.filter((row) => !pids(closed).has(row.pid));
  const ahead = before.filter((row) => pids(own).has(row.pid));
  const added = opened.filter((row) => !pids(before).has(row.pid));
  const ownAll = treeTotals(own);
  console.log(`child webview: ${own.length} web process(es) of its own (${own.map((row) => row.name).join(', ')}), USS ${mb(ownAll.uss)}, PSS ${mb(ownAll.pss)}, RSS ${mb(ownAll.rss)} ` +
    `(${ahead.length ? `made ahead, USS ${mb(total(ahead))} before it was taken` : 'started by the open'}); ${added.length} process(es) added by the open (${mb(total(added))} USS: the next one made ahead); ` +
    `whole tree ${mb(total(before))} before, ${mb(total(opened))} open, ${mb(total(closed))} after close (${((total(closed) / total(before) - 1) * 100).toFixed(1)}% vs before, target within 5%); ` +
    `processes in the tree before ${before.length}, after close ${closed.length}`);

  console.log(`${CALLS} SDK calls (getProfile) from the child webview's page: p50 ${percentile(calls, 0.5).toFixed(2)} ms, p95 ${percentile(calls, 0.95).toFixed(2)} ms`);
});
