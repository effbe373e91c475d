// Unread counts after a kill -9 during an offline replay, in the real shell against the development backend,
// repeated: customers write while the program is closed, the program is killed once the replay has begun,
// started again, and once the traffic has stopped the count of each room is compared on screen (the chat
// store the room list draws), in the account database and on the backend (the count its last push carried).
// Prints each run and how many runs ended with counts that differ. Asserts nothing; not part of the tests.
// Run: tests/e2e/run.sh bench/replay_kill_counts.mjs   (KOVA_BENCH_RUNS=10, KOVA_BENCH_MESSAGES=400 by default)
import { after, before, it } from 'node:test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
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

it(`prints how many of ${RUNS} kills during an offline replay ended with differing counts`, async () => {
  let differing = 0;
  for (let run = 1; run <= RUNS; run++) {
    await shell.stop({ keepHome: true });
    const prefix = `回放中斷 ${run}-`;
    const backendCounts = {};
    for (let i = 0; i < MESSAGES; i++) {
      const roomId = ROOMS[i % ROOMS.length];
      const written = await control('customer-writes', { tenantId: TENANT, roomId, text: `${prefix}${i}` });
      backendCounts[roomId] = written.envelope.content.unread.roomUnreadCount;
    }
    shell = await startSignedInOn(home, { first: false });
    await waitFor(() => stored(prefix) > 0, 'the replay begun', 120000);
    await kill();
    shell = await startSignedInOn(home, { first: false });
    await waitFor(() => stored(prefix) >= MESSAGES, 'every message stored', 300000);
    await settled();
    const [screen, database] = [await screenCounts(), dbCounts()];
    const same = ROOMS.every((id) => screen[id] === backendCounts[id] && database[id] === backendCounts[id]);
    if (!same) differing += 1;
    console.log(`run ${run}: ${same ? 'same' : 'DIFFER'} backend ${JSON.stringify(backendCounts)} database ${JSON.stringify(database)} screen ${JSON.stringify(screen)}`);
  }
  console.log(`${differing} of ${RUNS} runs ended with counts that differ (screen, database, backend)`);
});
