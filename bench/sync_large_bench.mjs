// The first full synchronisation of a large team through the real shell, then an incremental run after 1% of
// the rows changed: the development backend with its `large` workspace (2,000 tasks, 500 memos, 5,000
// customers in the first team), the engine running in the shell's main page over the page's bridge (account
// database commands, HTTP proxy). Prints wall time, rows/s and the longest main-thread stretch in the page,
// beside a reference from the same run: the synchronised tables as they stand afterwards, written by sqlite3
// into a fresh database in one transaction. Asserts nothing about time.
// Run: tests/e2e/run.sh bench/sync_large_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
//
// The engine is bundled from the workspace's sources (bench/lib/sync_page_entry.ts) and handed to the page
// as a script, the way the end-to-end tests run page code: nothing in the shipped pages changes for it.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, it } from 'node:test';
import { pathToFileURL } from 'node:url';
import { BACKEND, control, startDevBackend } from '../tests/e2e/lib/dev_backend.mjs';
import { startShell, waitFor } from '../tests/e2e/lib/shell.mjs';

const repo = resolve(import.meta.dirname, '..');
const web = resolve(repo, 'web');
const SEAT = {
  accountId: 'acc-demo-1', tenantId: 'tenant-demo-1', employeeId: 'emp-demo-1', name: '示範客服', serviceNumberId: 'sn-demo-1',
  memberRoomId: 'room-team-1', systemRoomId: 'room-system-1', personRoomId: 'room-person-1',
};
const RUN_LIMIT_MS = 15 * 60_000;
const SYNCED_TABLES = ['tasks', 'task_members', 'todos', 'clients', 'customers', 'contacts', 'labels', 'contact_labels', 'tenant_employees', 'user_config'];

/** Milliseconds sqlite3 takes to write the synchronised tables of `database` into a fresh one (the dump is one transaction). */
function nativeWriteMs(database) {
  const dump = execFileSync('sqlite3', [database, `.dump ${SYNCED_TABLES.join(' ')}`], { maxBuffer: 1 << 30 });
  const folder = mkdtempSync(join(tmpdir(), 'kova-sync-bench-'));
  try {
    const started = performance.now();
    execFileSync('sqlite3', [join(folder, 'reference.db')], { input: dump });
    return performance.now() - started;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** The entry as one script that defines `KovaSyncBench` (vite from the workspace's own dependencies). */
async function bundle() {
  const vite = await import(pathToFileURL(createRequire(resolve(web, 'package.json')).resolve('vite')).href);
  const output = await vite.build({
    configFile: false,
    root: web,
    logLevel: 'warn',
    resolve: { alias: { '@': web } },
    build: {
      write: false,
      target: 'es2022',
      minify: false,
      lib: { entry: resolve(repo, 'bench/lib/sync_page_entry.ts'), formats: ['iife'], name: 'KovaSyncBench', fileName: () => 'sync-bench.js' },
    },
  });
  const [result] = Array.isArray(output) ? output : [output];
  return result.output.find((chunk) => chunk.type === 'chunk').code;
}

let backend;
let shell;

before(async () => {
  backend = await startDevBackend();
  await control('seed', { name: 'large' });
  shell = await startShell();
  await shell.useWindow('main');
});
after(async () => {
  await shell?.stop();
  await backend?.stop();
});

it('prints the figures of a first full and a 1% incremental synchronisation', async () => {
  const code = await bundle();
  const token = `bench-sync-${Date.now()}`;
  await control('tokens', { token, accountId: SEAT.accountId });
  const started = await shell.evaluate(
    `${code}
     window.__kovaSyncBench = null;
     KovaSyncBench.run(args[0]).then((figures) => (window.__kovaSyncBench = { figures }), (error) => (window.__kovaSyncBench = { error: String(error && error.stack || error) }));
     return true;`,
    [{ backend: BACKEND, token, seat: SEAT }],
  );
  if (started.rejected) throw new Error(started.rejected);
  let outcome = null;
  await waitFor(async () => (outcome = (await shell.evaluate('return window.__kovaSyncBench;')).value), 'the synchronisation runs', RUN_LIMIT_MS);
  if (outcome.error) throw new Error(outcome.error);
  const { first, second } = outcome.figures;
  // The first run asks for the tasks' members in pages of tasks, never once per task.
  const memberLists = (await control('requests')).filter((e) => e.operationName === 'MemberList').length;
  const referenceMs = nativeWriteMs(join(shell.home.env.XDG_DATA_HOME, 'com.kova.desktop', `kova-${SEAT.accountId}.db`));
  console.log(`reference: sqlite3 writing the synchronised tables in one transaction ${referenceMs.toFixed(0)} ms`);
  console.log(
    `first full run: ${first.wallMs.toFixed(0)} ms, ${first.rows} rows, ${((first.rows * 1000) / first.wallMs).toFixed(0)} rows/s, ` +
      `longest main-thread stretch ${first.longestBlockMs.toFixed(0)} ms, ${(first.wallMs / referenceMs).toFixed(1)}× the reference; ` +
      `${memberLists} member-list requests over both runs`,
  );
  console.log(
    `incremental run (${second.changed.tasks} tasks, ${second.changed.memos} memos, ${second.changed.contacts} customers changed): ` +
      `${second.wallMs.toFixed(0)} ms, longest main-thread stretch ${second.longestBlockMs.toFixed(0)} ms`,
  );
});
