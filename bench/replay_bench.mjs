// Offline replay figures in the real shell against the development backend: 1,000 customer messages written
// while the program was closed, then the remembered sign-in; the time from the phone agreeing until every
// message is stored in the account database and the backend's offline queue is empty, and the memory of the
// program's processes once the replay is over. Beside it, from the same run: the backend serving the same pages
// to a bare client, and sqlite3 writing the same rows in one transaction; the replay phase (from the first
// offline page request to all stored) against their sum. Prints figures; asserts nothing about time.
// Run: tests/e2e/run.sh bench/replay_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { after, before, it } from 'node:test';
import { execFileSync } from 'node:child_process';
import { copyFileSync } from 'node:fs';
import { join } from 'node:path';
import { BACKEND, control, startDevBackend } from '../tests/e2e/lib/dev_backend.mjs';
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
  const serving = await backendServesPages();
  const since = (await control('requests')).at(-1)?.seq ?? 0;

  shell = await startShell({ home, keyring: true });
  await shell.useWindow('main');
  await waitFor(() => has('[data-testid="remembered-login"]'), 'the remembered login');
  await shell.session.click('[data-testid="remembered-login"] button');
  await waitFor(async () => (await control('phone')).last.remember, 'the remembered once token');
  // A 10 ms timer in the page: a late tick is a stretch the page's main thread was busy (or not scheduled).
  await shell.evaluate(`window.__gaps = []; let last = performance.now(); setInterval(() => { const now = performance.now(); if (now - last > 50) window.__gaps.push([Math.round(last), Math.round(now - last)]); last = now; }, 10); return true;`);
  const agreed = performance.now();
  await control('phone', { kind: 'remember', action: 'Agree' });
  let emptiedAt = 0;
  // Looked at every 10 ms (the count only once the queue is empty), so the end is seen within about that
  // much of when it came, not up to a tenth of a second later.
  await waitFor(async () => {
    if (!emptiedAt && (await queued()) === 0) emptiedAt = performance.now();
    return emptiedAt && Number(sqlite('SELECT count(*) FROM messages')) - before >= MESSAGES;
  }, 'every message stored and the queue empty', LIMIT_MS, 10);
  const stored = performance.now();
  const storedWall = Date.now();
  console.log(`phone agrees -> queue empty: ${(emptiedAt - agreed).toFixed(0)} ms`);
  console.log(`phone agrees -> all ${MESSAGES} stored and queue empty: ${(stored - agreed).toFixed(0)} ms`);
  const log = await control(`requests?since=${since}`);
  if (process.env.KOVA_BENCH_TRACE) for (const e of log.filter((x) => x.kind === 'graphql')) console.log(`  ${e.at - log[0].at} ms ${e.operationName}`);
  const firstPage = log.find((e) => e.kind === 'graphql' && e.operationName === 'OfflineMessageList');
  const replay = storedWall - firstPage.at;
  const writing = sqliteWritesTheSameRows();
  console.log(`replay phase (first offline page request -> all stored): ${replay} ms`);
  console.log(`reference: backend serving the ${MESSAGES} to a bare client ${serving.toFixed(0)} ms + sqlite3 writing the same rows in one transaction ${writing.toFixed(0)} ms`);
  console.log(`ratio: ${(replay / (serving + writing)).toFixed(2)}x (target <= 3x)`);

  const gaps = (await shell.evaluate('return window.__gaps;')).value.map(([, ms]) => ms).sort((a, b) => b - a);
  console.log(`the page's main thread from the phone agreeing until read here: ${gaps.length} stalls over 50 ms, ${gaps.reduce((a, b) => a + b, 0)} ms in all, the longest ${gaps.slice(0, 3).join(' / ')} ms`);
  const tree = processTree(shell.pid);
  const total = treeTotals(tree);
  console.log(`memory after the replay, all processes: USS ${mib(total.uss)}, PSS ${mib(total.pss)}, RSS ${mib(total.rss)}`);
  for (const p of tree) console.log(`  ${p.name} (${p.pid}): USS ${mib(p.uss)}, PSS ${mib(p.pss)}, RSS ${mib(p.rss)}`);
});

/** The backend's own time to hand out the queued pages to a client that only reads them (none is cleaned). */
async function backendServesPages() {
  const token = 'bench-replay-reader';
  await control('tokens', { token, accountId: ACCOUNT });
  const query = 'query OfflineMessageList($request: OfflineMessageListRequest!) { offlineMessageList(request: $request) { data { hasNextPage items { createTime data id key sequence } refreshTime } } }';
  const started = performance.now();
  let refreshTime = 0;
  let items = 0;
  for (;;) {
    const response = await fetch(`${BACKEND}/graphql`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', satoken: token },
      body: JSON.stringify({ operationName: 'OfflineMessageList', query, variables: { request: { key: 'online-demo-1', refreshTime } } }),
    });
    const page = (await response.json()).data.offlineMessageList.data;
    items += page.items.length;
    if (!page.hasNextPage) break;
    refreshTime = page.refreshTime;
  }
  if (items < MESSAGES) throw new Error(`the backend served ${items} of ${MESSAGES} queued messages`);
  return performance.now() - started;
}

/** sqlite3 writing the replayed rows again, in one transaction, into a copy of the database without them. */
function sqliteWritesTheSameRows() {
  const copy = `${db}.reference`;
  copyFileSync(db, copy);
  const where = "content LIKE '%離線訊息%'";
  const inserts = execFileSync('sqlite3', [db, '.mode insert messages', `SELECT * FROM messages WHERE ${where}`], { maxBuffer: 1 << 28 }).toString();
  execFileSync('sqlite3', [copy, `DELETE FROM messages WHERE ${where}`]);
  const started = performance.now();
  execFileSync('sqlite3', [copy], { input: `BEGIN;\n${inserts}\nUPDATE chat_rooms SET unread_count = unread_count WHERE id = 'room-svc-1';\nCOMMIT;\n` });
  return performance.now() - started;
}
