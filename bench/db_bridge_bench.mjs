// A primary-key lookup through the bridge (`db_query_one`) beside the no-op round trip measured in
// the same run, in the real shell. Prints figures; asserts nothing about time.
// Run: tests/e2e/run.sh bench/db_bridge_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { after, before, it } from 'node:test';
import { startShell } from '../tests/e2e/lib/shell.mjs';
import { pageTimingScript } from './lib/page_timing.mjs';

const CALLS = 2000;
const GROUP = 10; // WebKit coarsens performance.now() to about 1 ms: time groups of calls


let shell;
before(async () => {
  shell = await startShell();
  await shell.useWindow('main');
});
after(() => shell?.stop());

it('prints primary-key lookup figures against the no-op round trip', async () => {
  await shell.invoke('db_init', { accountId: 'bench' });
  await shell.invoke('db_execute_batch', {
    statements: Array.from({ length: 1000 }, (_, i) => ({
      sql: 'INSERT OR REPLACE INTO user_config (key, value) VALUES (?, ?)',
      params: [`k${i}`, `v${i}`],
    })),
  });
  const noop = (await shell.evaluate(pageTimingScript, ['plugin:app|version', {}, CALLS, GROUP])).value;
  const lookup = (
    await shell.evaluate(pageTimingScript, ['db_query_one', { sql: 'SELECT * FROM user_config WHERE key = ?', params: ['k500'] }, CALLS, GROUP])
  ).value;
  const fmt = (r) => `p50 ${r.p50.toFixed(3)} ms, p99 ${r.p99.toFixed(3)} ms`;
  console.log(`no-op round trip: ${fmt(noop)}`);
  console.log(`db_query_one by primary key: ${fmt(lookup)} (p50 ratio ${(lookup.p50 / noop.p50).toFixed(2)})`);
});
