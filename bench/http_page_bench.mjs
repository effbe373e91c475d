// Page -> native HTTP proxy -> loopback server: round trips of `http_request` answering 2 KB,
// beside the bridge's no-op round trip measured in the same run, and the shell's descriptors and
// threads before and after 1,000 proxy calls. Prints figures; asserts nothing about time.
// Run: tests/e2e/run.sh bench/http_page_bench.mjs   (after scripts/build.sh)
import { after, before, it } from 'node:test';
import { createServer } from 'node:http';
import { readdirSync, readFileSync } from 'node:fs';
import { startShell } from '../tests/e2e/lib/shell.mjs';
import { pageTimingScript } from './lib/page_timing.mjs';

const CALLS = 1000;
const GROUP = 10; // WebKit coarsens performance.now() to about 1 ms: time groups of calls


function processFacts(pid) {
  const fds = readdirSync(`/proc/${pid}/fd`).length;
  const threads = Number(/Threads:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
  return { fds, threads };
}

let shell;
let server;
before(async () => {
  const body = JSON.stringify({ data: 'x'.repeat(2048 - 11) });
  server = createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json', Connection: 'close' });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  shell = await startShell();
  await shell.useWindow('main');
});
after(async () => {
  await shell?.stop();
  server?.close();
});

it('prints page round-trip figures for a 2 KB proxied answer', async () => {
  const url = `http://127.0.0.1:${server.address().port}/answer`;
  const request = { url, method: 'GET', headers: { accept: 'application/json' }, body: null };
  const noop = await shell.evaluate(pageTimingScript, ['plugin:app|version', {}, CALLS, GROUP]);
  await shell.evaluate(pageTimingScript, ['http_request', { request }, 100, GROUP]); // warms the pools
  const before = processFacts(shell.pid);
  const proxy = await shell.evaluate(pageTimingScript, ['http_request', { request }, CALLS, GROUP]);
  const afterCalls = processFacts(shell.pid);
  const fmt = (r) => `p50 ${r.value.p50.toFixed(3)} ms, p95 ${r.value.p95.toFixed(3)} ms, mean ${r.value.mean.toFixed(3)} ms`;
  console.log(`no-op bridge round trip:           ${fmt(noop)}`);
  console.log(`http_request 2 KB page round trip: ${fmt(proxy)}`);
  console.log(`ratio (mean) proxy / no-op:        ${(proxy.value.mean / noop.value.mean).toFixed(2)}`);
  console.log(`shell descriptors ${before.fds} -> ${afterCalls.fds}, threads ${before.threads} -> ${afterCalls.threads} over ${CALLS} calls`);
});
