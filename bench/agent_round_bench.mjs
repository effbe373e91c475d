// The whole round of an agent's work (tests/e2e/lib/agent_round.mjs) as a timed scenario in the real
// shell against the development backend: the time of each step and of the round, medians over
// KOVA_BENCH_RUNS rounds (default 3), each in a fresh program and a reset backend. Prints figures;
// asserts nothing about them. Run: tests/e2e/run.sh bench/agent_round_bench.mjs
import { it } from 'node:test';
import { startRound } from '../tests/e2e/lib/agent_round.mjs';
import { control, startDevBackend } from '../tests/e2e/lib/dev_backend.mjs';

const RUNS = Number(process.env.KOVA_BENCH_RUNS ?? 3);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

it('prints the time of each step of an agent\'s round', async () => {
  const backend = await startDevBackend();
  const rounds = [];
  try {
    for (let run = 0; run < RUNS; run++) {
      await control('reset', {});
      const round = await startRound();
      try {
        const steps = [];
        let last = performance.now();
        const first = last;
        await round.run((step) => {
          const now = performance.now();
          steps.push([step, now - last]);
          last = now;
        });
        steps.push(['whole round', last - first]);
        rounds.push(steps);
      } finally {
        await round.stop();
      }
    }
  } finally {
    await backend.stop();
  }
  console.log(`an agent's round, medians over ${RUNS} rounds (ms; each step from the end of the one before)`);
  for (const [index, [step]] of rounds[0].entries()) {
    console.log(`${step.padEnd(36)} ${median(rounds.map((r) => r[index][1])).toFixed(0).padStart(7)}`);
  }
});
