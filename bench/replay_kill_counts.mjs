// Unread counts after a kill -9 during an offline replay, in the real shell against the development backend,
// repeated: customers write while the program is closed, the program is killed once the replay has begun,
// started again, and once the traffic has stopped the count of each room is compared on screen (the chat
// store the room list draws), in the account database and on the backend (the count its last push carried).
// Prints each run and how many runs ended with counts that differ; for a run that differs, the recovery runs
// of its two starts as the log has them (reason, and whether the run only emptied the queue). Asserts nothing;
// not part of the tests. Ten runs take longer than the five minutes a shell test file is given:
// Run: KOVA_E2E_TIMEOUT_MS=1800000 tests/e2e/run.sh bench/replay_kill_counts.mjs   (KOVA_BENCH_RUNS=10, KOVA_BENCH_MESSAGES=400)
import { after, before, it } from 'node:test';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { control, startRememberingBackend } from '../tests/e2e/lib/dev_backend.mjs';
import { startSignedInOn } from '../tests/e2e/lib/signed_in.mjs';
import { makeHome, removeHome, waitFor } from '../tests/e2e/lib/shell.mjs';

const RUNS = Number(process.env.KOVA_BENCH_RUNS ?? 10);
const MESSAGES = Number(process.env.KOVA_BENCH_MESSAGES ?? 400);
const TENANT = 'tenant-demo-1';
const ROOMS = ['room-svc-1', 'room-svc-2', 'room-svc-3'];

const stateDir = mkdtempSync(join(tmpdir(), 'kova-dev-backend-'));
const stateFile = join(stateDir, 'state.json');
const home = makeHome();
const db = join(home.env.XDG_DATA_HOME, 'com.kova.desktop', 'kova-acc-demo-1.db');
const logs = join(home.env.XDG_DATA_HOME, 'com.kova.desktop', 'logs');
/** The log's time stamp of a moment, as its lines begin: "[2026-12-17][13:15:56]" (the program writes local time). */
const stamp = (date) => {
  const two = (n) => String(n).padStart(2, '0');
  return `[${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}][${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}]`;
};
/** What the log recorded of the recovery runs from `since` on (the rotated file too): their starts, failed replays and refreshes. */
const recoveriesSince = (since) =>
  ['app.log.1', 'app.log']
    .filter((name) => existsSync(join(logs, name)))
    .flatMap((name) => readFileSync(join(logs, name), 'utf8').split('\n'))
    .filter((line) => /socket recovery|offline replay|recovery domain refresh/.test(line) && line.slice(0, 22) >= stamp(since));
const sql = (statement) => execFileSync('sqlite3', ['-cmd', '.timeout 5000', db, statement]).toString().trim();
let backend;
let shell;

const stored = (prefix) => Number(sql(`SELECT count(*) FROM messages WHERE content LIKE '%${prefix}%'`));
const dbCounts = () => Object.fromEntries(ROOMS.map((id) => [id, Number(sql(`SELECT unread_count FROM chat_rooms WHERE id = '${id}'`) || 0)]));
const screenCounts = async () =>
  (await shell.evaluate('const s = window.__kovaAutomation.chatStore().getState(); return Object.fromEntries(args[0].map((id) => [id, [...s.rooms, ...s.robotRooms].find((r) => r.id === id)?.unreadCount ?? null]));', [ROOMS])).value;

async function kill() {
  process.kill(shell.pid, 'SIGKILL');
  await waitFor(() => !shell.isRunning(), 'the program gone');
  await shell.stop({ keepHome: true });
}

/** Waits until the counts in the database stay the same for three seconds. */
async function settled() {
  let last = '';
  let since = Date.now();
  await waitFor(() => {
    const now = JSON.stringify(dbCounts());
    if (now !== last) [last, since] = [now, Date.now()];
    return Date.now() - since >= 3000;
  }, 'the counts to settle', 120000);
}

before(async () => {
  backend = await startRememberingBackend(stateFile);
  shell = await startSignedInOn(home, { first: true });
});
after(async () => {
  await shell?.stop({ keepHome: true });
  await backend?.stop();
  await removeHome(home.root);
  rmSync(stateDir, { recursive: true, force: true });
});

// Each run is a test of its own, so that the five minutes a shell test may take hold for one run, not all.
let differing = 0;
for (let run = 1; run <= RUNS; run++) {
  it(`run ${run} of ${RUNS}: counts after a kill during an offline replay`, async () => {
    await shell.stop({ keepHome: true });
    const prefix = `回放中斷 ${run}-`;
    const backendCounts = {};
    for (let i = 0; i < MESSAGES; i++) {
      const roomId = ROOMS[i % ROOMS.length];
      const written = await control('customer-writes', { tenantId: TENANT, roomId, text: `${prefix}${i}` });
      backendCounts[roomId] = written.envelope.content.unread.roomUnreadCount;
    }
    const from = new Date();
    shell = await startSignedInOn(home, { first: false });
    await waitFor(() => stored(prefix) > 0, 'the replay begun', 120000);
    await kill();
    shell = await startSignedInOn(home, { first: false });
    await waitFor(() => stored(prefix) >= MESSAGES, 'every message stored', 240000);
    await settled();
    const [screen, database] = [await screenCounts(), dbCounts()];
    const same = ROOMS.every((id) => screen[id] === backendCounts[id] && database[id] === backendCounts[id]);
    if (!same) differing += 1;
    console.log(`run ${run}: ${same ? 'same' : 'DIFFER'} backend ${JSON.stringify(backendCounts)} database ${JSON.stringify(database)} screen ${JSON.stringify(screen)}`);
    if (!same) for (const line of recoveriesSince(from)) console.log(`  ${line}`);
  });
}

it(`prints how many of ${RUNS} runs ended with differing counts`, () => {
  console.log(`${differing} of ${RUNS} runs ended with counts that differ (screen, database, backend)`);
});
