// The database figures through the bridge in the real shell, each beside its reference measured in
// the same run: a primary-key lookup against the no-op round trip; the 10k-message + 10k-attachment
// batch and the 10k-row query against db_bench's native figures (when build/bench/db_bench is
// built); primary-key lookups issued while a 10k-message batch goes out. Prints figures; asserts
// nothing about time. KOVA_BENCH_RUNS (default 3) rounds of the batch figures, medians.
// Run: tests/e2e/run.sh bench/db_bridge_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before, it } from 'node:test';
import { dbClientScript } from '../tests/e2e/lib/db_client_script.mjs';
import { startShell } from '../tests/e2e/lib/shell.mjs';
import { bridgeDbScripts, lookupFigures, nativeDbFigures } from './lib/bridge_db.mjs';
import { pageTimingScript } from './lib/page_timing.mjs';

const CALLS = 2000;
const GROUP = 10; // WebKit coarsens performance.now() to about 1 ms: time groups of calls
const RUNS = Number(process.env.KOVA_BENCH_RUNS ?? 3);
const dbBench = process.env.KOVA_DB_BENCH ?? join(resolve(import.meta.dirname, '..'), 'build/bench/db_bench');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

let shell;
before(async () => {
  shell = await startShell();
  await shell.useWindow('main');
});
after(() => shell?.stop());

const run = async (script, args = []) => {
  const out = await shell.evaluate(script, args);
  if (out.rejected) throw new Error(out.rejected);
  return out.value;
};

it('prints primary-key lookup figures against the no-op round trip', async () => {
  await shell.invoke('db_init', { accountId: 'bench' });
  await shell.invoke('db_execute_batch', {
    statements: Array.from({ length: 1000 }, (_, i) => ({
      sql: 'INSERT OR REPLACE INTO user_config (key, value) VALUES (?, ?)',
      params: [`k${i}`, `v${i}`],
    })),
  });
  const noop = await run(pageTimingScript, ['plugin:app|version', {}, CALLS, GROUP]);
  const lookup = await run(pageTimingScript, ['db_query_one', { sql: 'SELECT * FROM user_config WHERE key = ?', params: ['k500'] }, CALLS, GROUP]);
  const fmt = (r) => `p50 ${r.p50.toFixed(3)} ms, p99 ${r.p99.toFixed(3)} ms`;
  console.log(`no-op round trip: ${fmt(noop)}`);
  console.log(`db_query_one by primary key: ${fmt(lookup)} (p50 ratio ${(lookup.p50 / noop.p50).toFixed(2)})`);
});

it('prints the batch, query and lookup-during-batch figures against the native ones', async () => {
  await run(await dbClientScript());
  await run(bridgeDbScripts.open);
  // The machine is shared: each round takes the native figures right after the bridge's.
  const rounds = [];
  const natives = [];
  for (let round = 0; round < RUNS; round++) {
    rounds.push({
      batchMs: await run(bridgeDbScripts.batch),
      queryMs: await run(bridgeDbScripts.query),
      lookup: await run(bridgeDbScripts.lookupDuringBatch),
    });
    if (existsSync(dbBench)) natives.push(nativeDbFigures(dbBench));
  }
  const native = natives.length ? { batchMs: median(natives.map((n) => n.batchMs)), queryMs: median(natives.map((n) => n.queryMs)) } : null;
  const of = (key) => median(rounds.map((r) => r[key]));
  const against = (bridge, nativeMs) => (native ? `  native ${nativeMs.toFixed(1)}  ratio ${(bridge / nativeMs).toFixed(2)}` : '  (no db_bench built)');
  console.log(`10k messages + 10k attachments, page call -> commit (ms): bridge ${of('batchMs').toFixed(1)}${against(of('batchMs'), native?.batchMs)}`);
  console.log(`  per round: bridge ${rounds.map((r) => r.batchMs.toFixed(0)).join(' ')}  native ${natives.map((n) => n.batchMs.toFixed(0)).join(' ')}`);
  console.log(`10k-row db_query (ms): bridge ${of('queryMs').toFixed(1)}${against(of('queryMs'), native?.queryMs)}`);
  const lookups = lookupFigures(rounds.map((r) => r.lookup));
  console.log(`primary-key lookup during a 10k-row batch (ms): ${lookups.during}`);
  console.log(`  the same lookups alone on the page (ms):      ${lookups.alone}`);
});
