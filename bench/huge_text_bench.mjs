// A huge customer text in the real shell against the development backend: a customer writes a text of
// `KOVA_BENCH_HUGE_MIB` MiB (4.5) into a room, then a normal message into another; the time from that next
// message's push until it is stored in the account database, against the same after a 1 KB text, measured in
// the same run (median of `KOVA_BENCH_ROUNDS`, 5). Prints the figures and their ratio (target ≤ 2); asserts nothing.
// Run: tests/e2e/run.sh bench/huge_text_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { after, before, it } from 'node:test';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { control, startDevBackend } from '../tests/e2e/lib/dev_backend.mjs';
import { startSignedInOn } from '../tests/e2e/lib/signed_in.mjs';
import { makeHome, waitFor } from '../tests/e2e/lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const HUGE = Math.round(Number(process.env.KOVA_BENCH_HUGE_MIB ?? 4.5) * 1024 * 1024);
const ROUNDS = Number(process.env.KOVA_BENCH_ROUNDS ?? 5);
const home = makeHome();
const db = join(home.env.XDG_DATA_HOME, 'com.kova.desktop', 'kova-acc-demo-1.db');
const stored = (id) => execFileSync('sqlite3', ['-cmd', '.timeout 5000', db, `SELECT count(*) FROM messages WHERE id = '${id}'`]).toString().trim() === '1';
let backend;
let shell;

before(async () => {
  backend = await startDevBackend();
  await control('reset', {});
  shell = await startSignedInOn(home, { first: true });
});
after(async () => {
  await shell?.stop();
  await backend?.stop();
});

/**
 * Pushes a text of `size` characters into room-svc-1, then a short one into room-svc-2: ms until the short one is
 * stored, and ms from the push of the text until it is stored itself (its whole handling, storing included).
 */
async function nextMessageAfter(size, round) {
  const big = `${'x'.repeat(size - 1)}!`;
  const pushed = performance.now();
  // Answered once the page acknowledged it, on receipt: its handling goes on behind the next push.
  const own = (await control('customer-writes', { tenantId: TENANT, roomId: 'room-svc-1', text: big })).message;
  const started = performance.now();
  const { message } = await control('customer-writes', { tenantId: TENANT, roomId: 'room-svc-2', text: `下一則 ${size} ${round}` });
  await waitFor(() => stored(message.id), 'the next message stored', 300000);
  const next = performance.now() - started;
  await waitFor(() => stored(own.id), 'the text stored', 300000);
  return { next, own: performance.now() - pushed };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

it(`prints how long the next message waits behind a ${(HUGE / 1048576).toFixed(1)} MiB text, against a 1 KB one`, async () => {
  // A first message of each room, so neither measured round pays for the rooms' first handling.
  await nextMessageAfter(16, 'warm-up');
  const rounds = { small: [], huge: [] };
  for (let round = 0; round < ROUNDS; round++) {
    rounds.small.push(await nextMessageAfter(1024, round));
    rounds.huge.push(await nextMessageAfter(HUGE, round));
  }
  const [small, huge] = [rounds.small.map((r) => r.next), rounds.huge.map((r) => r.next)];
  const [s, h] = [median(small), median(huge)];
  const [ownSmall, ownHuge] = [median(rounds.small.map((r) => r.own)), median(rounds.huge.map((r) => r.own))];
  console.log(`the text itself handled and stored (from its push, median): 1 KB ${ownSmall.toFixed(0)} ms, ${(HUGE / 1048576).toFixed(1)} MiB ${ownHuge.toFixed(0)} ms`);
  console.log(`next message stored after a 1 KB text: ${small.map((v) => v.toFixed(0)).join(', ')} ms (median ${s.toFixed(0)})`);
  console.log(`next message stored after a ${(HUGE / 1048576).toFixed(1)} MiB text: ${huge.map((v) => v.toFixed(0)).join(', ')} ms (median ${h.toFixed(0)})`);
  console.log(`ratio ${(h / s).toFixed(2)} (target ≤ 2)`);
});
