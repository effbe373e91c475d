// The page's own database client (web/data/native-db-client.ts), bundled as a page script that
// defines window.KovaDb, for tests and benchmarks that drive the bridge as the workspace does.
import { join, resolve } from 'node:path';
import { build } from '../../../web/node_modules/rolldown/dist/index.mjs';

const repo = resolve(import.meta.dirname, '../../..');

export async function dbClientScript() {
  const out = await build({
    input: join(repo, 'web/data/native-db-client.ts'),
    output: { format: 'iife', name: 'KovaDb' },
    write: false,
  });
  return `window.KovaDb = (() => { ${out.output[0].code}; return KovaDb; })();`;
}
