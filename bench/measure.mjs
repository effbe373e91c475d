// Measures the shell against the bare reference program in one run and prints the figures as
// ratios: no-op command round trip (5,000 calls), start to first paint, idle PSS of the program
// and its web processes, and program size. Run through bench/run.sh.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startShell, waitFor } from '../tests/e2e/lib/shell.mjs';

const CALLS = 5000;
const RUNS = Number(process.env.KOVA_BENCH_RUNS ?? 3);
const IDLE_MS = 5000;

const programs = {
  shell: {
    binary: process.env.KOVA_SHELL,
    noop: "window.__KOVA_INTERNALS__.invoke('plugin:app|version')",
  },
  bare: {
    binary: process.env.KOVA_BARE,
    noop: "fetch('bare://localhost/noop', { method: 'POST', body: '{}' }).then((r) => r.json())",
  },
};

function children(pid) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === pid) out.push(Number(entry));
    } catch {
      // the process ended while we looked
    }
  }
  return out;
}

function pssKiB(pid) {
  let total = 0;
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    total += Number((rollup.match(/^Pss:\s+(\d+) kB/m) ?? [, 0])[1]);
  } catch {
    return 0;
  }
  for (const child of children(pid)) total += pssKiB(child);
  return total;
}

function strippedSize(binary) {
  const copy = join(tmpdir(), `kova-bench-size-${process.pid}`);
  execFileSync('strip', ['-o', copy, binary]);
  const size = statSync(copy).size;
  execFileSync('rm', ['-f', copy]);
  return size;
}

async function measureOnce(program) {
  const shell = await startShell({ binary: program.binary });
  try {
    const paint = await waitFor(async () => {
      const found = await shell.evaluate(`
        const entries = performance.getEntriesByType('paint');
        const first = entries.find((e) => e.name === 'first-contentful-paint') ?? entries[0];
        return first ? performance.timeOrigin + first.startTime : null;`);
      return found.value ? found : null;
    }, 'the first paint');
    await new Promise((r) => setTimeout(r, IDLE_MS));
    const pss = pssKiB(shell.pid);
    const trip = await shell.evaluate(`
      for (let i = 0; i < 50; i++) await ${program.noop};
      const start = performance.now();
      for (let i = 0; i < ${CALLS}; i++) await ${program.noop};
      return (performance.now() - start) / ${CALLS};`);
    return { firstPaintMs: paint.value - shell.startedAt, pssMiB: pss / 1024, tripMs: trip.value };
  } finally {
    await shell.stop();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const results = { shell: [], bare: [] };
for (let run = 0; run < RUNS; run++)
  for (const name of ['bare', 'shell']) results[name].push(await measureOnce(programs[name]));

const figure = (key) => ({ shell: median(results.shell.map((r) => r[key])), bare: median(results.bare.map((r) => r[key])) });
const rows = [
  ['no-op round trip (ms/call)', figure('tripMs'), 1.5],
  ['start to first paint (ms)', figure('firstPaintMs'), 1.5],
  ['idle PSS, program + web processes (MiB)', figure('pssMiB'), 1.3],
  ['program size, stripped (MiB; target < 15)', { shell: strippedSize(programs.shell.binary) / 2 ** 20, bare: strippedSize(programs.bare.binary) / 2 ** 20 }, null],
];
console.log(`figures over ${RUNS} runs each (medians), ${CALLS} calls per round-trip batch`);
for (const [label, { shell, bare }, target] of rows) {
  const ratio = shell / bare;
  const goal = target ? ` (target <= ${target})` : '';
  console.log(`${label.padEnd(42)} shell ${shell.toFixed(3).padStart(9)}  bare ${bare.toFixed(3).padStart(9)}  ratio ${ratio.toFixed(2)}${goal}`);
}
