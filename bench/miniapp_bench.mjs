// Mini-apps in the real shell, against the development backend: click on a chat window's header mini-app
// → its frame loaded and the next frame painted, beside a plain frame of the same page inserted by script
// (no host, no bridge); and 1,000 SDK calls from the mini-app's page through the bridge to its host and
// back, beside 1,000 bare message round trips between the same two windows. Prints figures; asserts nothing.
// Run: tests/e2e/run.sh bench/miniapp_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { after, before, it } from 'node:test';
import { startChatShell } from '../tests/e2e/lib/chat_shell.mjs';
import { BACKEND } from '../tests/e2e/lib/dev_backend.mjs';
import { waitFor } from '../tests/e2e/lib/shell.mjs';

const ROOM = 'room-svc-1';
const APP = 'nubo-customer-card';
const CALLS = Number(process.env.KOVA_BENCH_CALLS ?? 1000);
const ROUNDS = Number(process.env.KOVA_BENCH_ROUNDS ?? 5);

let chat;
before(async () => {
  chat = await startChatShell();
  await chat.shell.session.setTimeouts({ script: 600_000 });
});
after(() => chat?.stop());

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

// Page code: waits for the next frame that `selector` shows in, loaded, and answers the time since `start`.
const PAINT_AFTER = `
  const [selector, start] = args;
  const loaded = (frame) => new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
  let frame = document.querySelector(selector);
  if (!frame) frame = await new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      const found = document.querySelector(selector);
      if (found) { observer.disconnect(); resolve(found); }
    });
    observer.observe(document.body, { childList: true, subtree: true });
  });
  await loaded(frame);
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  return performance.now() - start;`;

it('click → mini-app frame painted, and SDK round trips', async () => {
  const { shell, page, has, windowOf, openWindow } = chat;
  await openWindow(ROOM);
  const button = `${windowOf(ROOM)} [data-testid="chat-window-mini-app"][data-app-id="${APP}"]`;
  const frame = `${windowOf(ROOM)} [data-testid="nubo-frame"]`;
  const close = `${windowOf(ROOM)} [data-testid="right-panel-tab-app:${APP}-close"]`;
  await waitFor(() => has(button), 'the mini-app button');

  const hosted = [];
  const plain = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    // The click's own time is taken in the page, at the click event.
    await page('window.__clickAt = null; document.addEventListener("click", () => { window.__clickAt ??= performance.now(); }, { capture: true, once: true });');
    const waiting = page(`await new Promise((r) => { const t = setInterval(() => { if (window.__clickAt !== null) { clearInterval(t); r(); } }, 1); }); ${PAINT_AFTER.replace('const [selector, start] = args;', 'const [selector] = args; const start = window.__clickAt;')}`, [frame]);
    await shell.session.click(button);
    hosted.push(await waiting);
    await shell.session.click(close);
    await waitFor(async () => !(await has(frame)), 'the tab closed');

    plain.push(await page(`
      const start = performance.now();
      const f = document.createElement('iframe');
      f.dataset.bench = 'plain';
      f.src = args[1];
      f.style.cssText = 'position:fixed;right:0;bottom:0;width:400px;height:600px';
      document.body.append(f);
      const ms = await (async () => { ${PAINT_AFTER.replace('const [selector, start] = args;', 'const selector = \'[data-bench="plain"]\';')} })();
      f.remove();
      return ms;`, [null, `${BACKEND}/nubo/customer-card.html`]));
  }
  console.log(`click → mini-app frame painted: median ${median(hosted).toFixed(1)} ms (target < 500 ms), plain frame of the same page ${median(plain).toFixed(1)} ms, ratio ${(median(hosted) / median(plain)).toFixed(2)} (${ROUNDS} rounds)`);

  // SDK calls through the bridge: the page's KovaAPI → the host's router → back.
  await shell.session.click(button);
  await waitFor(() => has(frame), 'the mini-app frame');
  const index = await page('const f = document.querySelector(args[0]).contentWindow; return Array.from({ length: window.frames.length }, (_, i) => window.frames[i]).indexOf(f);', [frame]);
  // The reference: the same number of bare message round trips between the same two windows.
  await page('window.addEventListener("message", (e) => { if (e.data && e.data.benchEcho) e.source.postMessage({ benchEchoed: e.data.benchEcho }, e.origin); });');
  await shell.session.switchToFrame(index);
  try {
    await waitFor(async () => (await shell.session.execute('return document.getElementById("pill")?.textContent;')) === 'Nubo 就绪', 'the card ready');
    const figures = await shell.session.execute(`
      const calls = arguments[0];
      const sdk = [];
      for (let i = 0; i < 50; i += 1) await KovaAPI.request('getProfile', {});
      const sdkStart = performance.now();
      for (let i = 0; i < calls; i += 1) {
        const t = performance.now();
        await KovaAPI.request('getProfile', {});
        sdk.push(performance.now() - t);
      }
      const sdkTotal = performance.now() - sdkStart;
      const echo = (n) => new Promise((resolve) => {
        const on = (e) => { if (e.data && e.data.benchEchoed === n) { window.removeEventListener('message', on); resolve(); } };
        window.addEventListener('message', on);
        parent.postMessage({ benchEcho: n }, '*');
      });
      const bareStart = performance.now();
      for (let i = 1; i <= calls; i += 1) await echo(i);
      const bareTotal = performance.now() - bareStart;
      return { sdk, sdkTotal, bareTotal };
    `, [CALLS]);
    const { sdk, sdkTotal, bareTotal } = figures;
    console.log(`${CALLS} SDK calls (getProfile) round trip: mean ${(sdkTotal / CALLS).toFixed(3)} ms, p50 ${percentile(sdk, 0.5).toFixed(1)} ms, p95 ${percentile(sdk, 0.95).toFixed(1)} ms (per-call times coarsened to ~1 ms); bare message round trip mean ${(bareTotal / CALLS).toFixed(3)} ms; ratio ${(sdkTotal / bareTotal).toFixed(2)}`);
  } finally {
    await shell.session.switchToFrame(null);
  }
});
