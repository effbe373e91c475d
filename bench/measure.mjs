// Measures the shell against the bare reference program in one run and prints the figures as
// ratios (bench/README.md tells how each is taken): start to login page on screen, idle USS, PSS
// and RSS of all processes on the login page, no-op round trip; then the shell's database figures
// through the bridge against the native ones of db_bench in the same run. Run through bench/run.sh.
import { execFileSync } from 'node:child_process';
import { statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startShell, waitFor } from '../tests/e2e/lib/shell.mjs';
import { dbClientScript } from '../tests/e2e/lib/db_client_script.mjs';
import { bridgeDbScripts, lookupFigures, nativeDbFigures } from './lib/bridge_db.mjs';
import { processTree } from './lib/process_memory.mjs';

const CALLS = 5000;
const RUNS = Number(process.env.KOVA_BENCH_RUNS ?? 3);
const IDLE_MS = 5000;
const LOGIN_PAGE = '[data-testid="login-page"]';

const programs = {
  shell: { binary: process.env.KOVA_SHELL },
  bare: { binary: process.env.KOVA_BARE },
};

function strippedSize(binary) {
  const copy = join(tmpdir(), `kova-bench-size-${process.pid}`);
  execFileSync('strip', ['-o', copy, binary]);
  const size = statSync(copy).size;
  execFileSync('rm', ['-f', copy]);
  return size;
}

// Waits in the page, frame by frame, for the login page; answers when it was first on screen
// (the frame after it appeared) in epoch ms, and whether it was there already at the first look.
const loginShownScript = `
  const selector = args[0];
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const already = document.querySelector(selector) !== null;
  while (!document.querySelector(selector)) await frame();
  await frame();
  return { at: performance.timeOrigin + performance.now(), already };`;

const noopScript = `
  const invoke = window.__KOVA_INTERNALS__.invoke;
  for (let i = 0; i < 50; i++) await invoke('plugin:app|version');
  const start = performance.now();
  for (let i = 0; i < args[0]; i++) await invoke('plugin:app|version');
  return (performance.now() - start) / args[0];`;

async function measureOnce(name) {
  const shell = await startShell({ binary: programs[name].binary });
  // A start, or five rounds of a 10k batch, can outlast a test's script limit on a loaded machine.
  await shell.session.setTimeouts({ script: 300000 });
  try {
    const shown = await shell.evaluate(loginShownScript, [LOGIN_PAGE]);
    if (!shown.value) throw new Error(`${name}: no login page (${shown.rejected})`);
    await new Promise((r) => setTimeout(r, IDLE_MS));
    const tree = processTree(shell.pid);
    const sum = (key) => tree.reduce((total, p) => total + p[key], 0) / 1024;
    const trip = await shell.evaluate(noopScript, [CALLS]);
    const result = {
      startMs: shown.value.at - shell.startedAt,
      early: shown.value.already,
      ussMiB: sum('uss'),
      pssMiB: sum('pss'),
      rssMiB: sum('rss'),
      programUssMiB: tree[0].uss / 1024,
      tree,
      tripMs: trip.value,
    };
    if (name === 'shell') result.db = await measureDatabase(shell);
    return result;
  } finally {
    await shell.stop();
  }
}

async function measureDatabase(shell) {
  const run = async (script, args = []) => {
    const out = await shell.evaluate(script, args);
    if (out.rejected) throw new Error(out.rejected);
    return out.value;
  };
  await run(await dbClientScript());
  await run(bridgeDbScripts.open);
  return {
    batchMs: await run(bridgeDbScripts.batch),
    queryMs: await run(bridgeDbScripts.query),
    lookup: await run(bridgeDbScripts.lookupDuringBatch),
  };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const native = nativeDbFigures(process.env.KOVA_DB_BENCH);
const results = { shell: [], bare: [] };
for (let run = 0; run < RUNS; run++) for (const name of ['bare', 'shell']) results[name].push(await measureOnce(name));

const figure = (key) => ({ shell: median(results.shell.map((r) => r[key])), bare: median(results.bare.map((r) => r[key])) });
const rows = [
  ['start to login page on screen (ms)', figure('startMs'), 1.1],
  ['idle USS, all processes (MiB)', figure('ussMiB'), 1.1],
  ['idle PSS, all processes (MiB)', figure('pssMiB'), null],
  ['idle RSS, all processes (MiB)', figure('rssMiB'), null],
  ['idle USS, program process only (MiB)', figure('programUssMiB'), null],
  ['no-op round trip (ms/call)', figure('tripMs'), 1.5],
  ['program size, stripped (MiB; target < 15)', { shell: strippedSize(programs.shell.binary) / 2 ** 20, bare: strippedSize(programs.bare.binary) / 2 ** 20 }, null],
];
console.log(`figures over ${RUNS} runs each (medians), ${CALLS} calls per round-trip batch`);
for (const [label, { shell, bare }, target] of rows) {
  const ratio = shell / bare;
  const goal = target ? ` (target <= ${target})` : '';
  console.log(`${label.padEnd(42)} shell ${shell.toFixed(3).padStart(9)}  bare ${bare.toFixed(3).padStart(9)}  ratio ${ratio.toFixed(2)}${goal}`);
}
const early = Object.entries(results).flatMap(([name, list]) => list.filter((r) => r.early).map(() => name));
if (early.length) console.log(`note: the login page was up before the first look in ${early.length} start(s) (${early.join(', ')}); those figures are upper bounds`);
const last = (name) => results[name][results[name].length - 1].tree;
for (const name of ['shell', 'bare'])
  console.log(`${name} processes (last run, MiB USS/PSS/RSS): ` + last(name).map((p) => `${p.name} ${(p.uss / 1024).toFixed(1)}/${(p.pss / 1024).toFixed(1)}/${(p.rss / 1024).toFixed(1)}`).join(', '));

const db = (key) => median(results.shell.map((r) => r.db[key]));
const lookups = lookupFigures(results.shell.map((r) => r.db.lookup));
console.log(`10k messages + 10k attachments, page call -> commit (ms)   bridge ${db('batchMs').toFixed(1)}  native ${native.batchMs.toFixed(1)}  ratio ${(db('batchMs') / native.batchMs).toFixed(2)} (target < 300 ms and <= 2)`);
console.log(`10k-row db_query (ms)                                      bridge ${db('queryMs').toFixed(1)}  native query+JSON ${native.queryMs.toFixed(1)}  ratio ${(db('queryMs') / native.queryMs).toFixed(2)} (target <= 2)`);
console.log(`primary-key lookup during a 10k-row batch (ms; target <= 5)  ${lookups.during}`);
console.log(`  the same lookups alone on the page (ms)                   ${lookups.alone}`);
