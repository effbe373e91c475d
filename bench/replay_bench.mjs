// Offline replay figures in the real shell against the development backend: 1,000 customer messages written
// while the program was closed, then the remembered sign-in; the time from the phone agreeing until every
// message is stored in the account database and the backend's offline queue is empty, and the memory of the
// program's processes once the replay is over. Prints figures; asserts nothing about time.
// Run: tests/e2e/run.sh bench/replay_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { after, before, it } from 'node:test';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { control, startDevBackend } from '../tests/e2e/lib/dev_backend.mjs';
import { makeHome, startShell, waitFor } from '../tests/e2e/lib/shell.mjs';
import { processTree, treeTotals } from './lib/process_memory.mjs';

const ACCOUNT = 'acc-demo-1';
const MESSAGES = Number(process.env.KOVA_BENCH_MESSAGES ?? 1000);
const LIMIT_MS = 600_000;

const home = makeHome();
const db = join(home.env.XDG_DATA_HOME, 'com.kova.desktop', `kova-${ACCOUNT}.db`);
const sqlite = (sql) => execFileSync('sqlite3', [db, sql]).toString().trim();
let backend;
let shell;
const has = async (selector) => (await shell.evaluate('return document.querySelector(args[0]) !== null;', [selector])).value;
const queued = async () => (await control(`offline?accountId=${ACCOUNT}`)).length;
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

before(async () => {
  backend = await startDevBackend();
  await control('reset', {});
  shell = await startShell({ home, keyring: true });
  await shell.useWindow('main');
});
after(async () => {
  await shell?.stop();
  await backend?.stop();
});

it(`prints the replay of ${MESSAGES} messages kept while the program was closed`, async () => {
  await waitFor(() => has('[data-testid="login-qr"]'), 'the QR code');
  await waitFor(async () => (await control('phone')).last.qr, 'the QR once token');
  await control('phone', { action: 'Agree' });
  await waitFor(() => has('[data-testid="workspace"]'), 'the workspace');
  await waitFor(async () => (await control('sockets')).some((s) => s.login?.accountId === ACCOUNT), 'the socket logged in');
  await shell.stop({ keepHome: true });

  const before = Number(sqlite('SELECT count(*) FROM messages'));
  for (let i = 0; i < MESSAGES; i++) await control('customer-writes', { roomId: 'room-svc-1', text: `離線訊息 ${i + 1}` });
  console.log(`queued while closed: ${await queued()}`);

  shell = await startShell({ home, keyring: true });
  await shell.useWindow('main');
  await waitFor(() => has('[data-testid="remembered-login"]'), 'the remembered login');
  await shell.session.click('[data-testid="remembered-login"] button');
  await waitFor(async () => (await control('phone')).last.remember, 'the remembered once token');
  const agreed = performance.now();
  await control('phone', { kind: 'remember', action: 'Agree' });
  let emptiedAt = 0;
  await waitFor(async () => {
    if (!emptiedAt && (await queued()) === 0) emptiedAt = performance.now();
    return emptiedAt && Number(sqlite('SELECT count(*) FROM messages')) - before >= MESSAGES;
  }, 'every message stored and the queue empty', LIMIT_MS);
  const stored = performance.now();
  console.log(`phone agrees -> queue empty: ${(emptiedAt - agreed).toFixed(0)} ms`);
  console.log(`phone agrees -> all ${MESSAGES} stored and queue empty: ${(stored - agreed).toFixed(0)} ms`);

  const tree = processTree(shell.pid);
  const total = treeTotals(tree);
  console.log(`memory after the replay, all processes: USS ${mib(total.uss)}, PSS ${mib(total.pss)}, RSS ${mib(total.rss)}`);
  for (const p of tree) console.log(`  ${p.name} (${p.pid}): USS ${mib(p.uss)}, PSS ${mib(p.pss)}, RSS ${mib(p.rss)}`);
});
