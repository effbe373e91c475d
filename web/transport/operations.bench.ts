// Building every operation document happens once, when the registries load at start. Run with:
//   npx vitest bench --run transport/operations.bench.ts
import { bench, describe } from 'vitest';
import { defineRegistry } from './operations/define';
import { registrySpecs } from './operations';

function buildAll(): number {
  let count = 0;
  for (const [specs, options] of registrySpecs) count += Object.keys(defineRegistry(specs, options)).length;
  return count;
}

describe('operation registries', () => {
  bench('build all 176 operation documents', () => {
    if (buildAll() !== 176) throw new Error('catalogue incomplete');
  }, { time: 2000, warmupIterations: 20 });
});
