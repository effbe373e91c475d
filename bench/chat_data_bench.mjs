// Chat data path figures in the real shell against the development backend, through the page's chat
// repository (the test build's WebDriver hook): a pushed customer message until it is acknowledged and
// stored (1,000 messages over 50 rooms); a burst of 1,000 beside the backend pushing the same 1,000 to a bare
// socket client in the same run; and a 100-message page from a 100,000-message database through the bridge, row
// mapping included. Prints figures; asserts nothing about time.
// Run: tests/e2e/run.sh bench/chat_data_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { after, before, it } from 'node:test';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { BACKEND, control, startDevBackend } from '../tests/e2e/lib/dev_backend.mjs';
import { pageCall, roomsReady, signInByPhone } from '../tests/e2e/lib/signed_in.mjs';
import { makeHome, startShell, waitFor } from '../tests/e2e/lib/shell.mjs';

// The development backend's own socket client library, for the bare reference client.
const { io } = createRequire(new URL('../tests/fake-backend/package.json', import.meta.url))('socket.io-client');
const MESSAGES = 1000;
const ROOMS = 50;
const PAGE_CALLS = 40;
const ROUNDS = Number(process.env.KOVA_BENCH_RUNS ?? 5);
const TENANT = 'tenant-demo-1';

const percentile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const median = (values) => percentile([...values].sort((a, b) => a - b), 0.5);
const figures = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `p50 ${percentile(sorted, 0.5).toFixed(1)} ms, p95 ${percentile(sorted, 0.95).toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms (n=${sorted.length})`;
};

let backend;
let shell;
const home = makeHome();
const db = join(home.env.XDG_DATA_HOME, 'com.kova.desktop', 'kova-acc-demo-1.db');
const sql = (statement) => execFileSync('sqlite3', ['-cmd', '.timeout 10000', db, statement]).toString().trim();
const page = (body, args = []) => pageCall(shell)(body, args);
const repo = 'const repo = await window.__kovaAutomation.chatRepository();';

before(async () => {
  backend = await startDevBackend();
  await control('reset', {});
  shell = await startShell({ home, keyring: true });
  await signInByPhone(shell);
  // A round of pages on a loaded machine outlasts WebDriver's usual 20 s for a script.
  await shell.session.setTimeouts({ script: 600_000 });
});
after(async () => {
  await shell?.stop();
  backend?.stop();
});

// KOVA_BENCH_ONLY=page runs the page figures alone; KOVA_BENCH_ONLY=burst the burst and its references alone.
const ONLY = process.env.KOVA_BENCH_ONLY;
it('prints pushed message -> acknowledged and stored', { skip: ONLY === 'page' }, async () => {
  const rooms = Array.from({ length: ROOMS }, (_, i) => `bench-room-${i}`);
  sql(`INSERT INTO chat_rooms (id, name, status, room_type, tenant_id) VALUES ${rooms.map((id) => `('${id}', '${id}', 'new_case', 'SERVICES', '${TENANT}')`).join(', ')};`);
  await page(`${repo} window.__storedAt = {};
    // Both ways an incoming batch is written: after reading what it needs, or in one trip.
    for (const name of ['saveIncomingMessages', 'saveIncomingBlind']) {
      const save = repo.store[name].bind(repo.store);
      repo.store[name] = async (list, ...rest) => {
        const r = await save(list, ...rest);
        const at = performance.timeOrigin + performance.now();
        for (const m of list) window.__storedAt[m.id] = at;
        return r;
      };
    }
    repo.subscribeAllRoomMessages(() => undefined);
    window.__storeUpdates = 0; window.__kovaAutomation.chatStore().subscribe(() => { window.__storeUpdates += 1; });
    return true;`);
  const envelopeOf = (i, base, to = rooms) => {
    const roomId = to[i % to.length];
    const id = `bench-msg-${i}`;
    return {
      id,
      envelope: {
        name: 'Kova.Message', code: 'Message', event: 'Create', tenantId: TENANT, sequence: i + 1,
        content: {
          roomId, unread: { roomUnreadCount: Math.floor(i / to.length) + 1 },
          message: { id, roomId, tenantId: TENANT, sequence: 1000 + Math.floor(i / to.length) + 1, type: 'Text', sourceType: 'Customer', senderId: `cust-${i % to.length}`, senderName: '客戶', content: JSON.stringify({ text: `第 ${i} 則` }), sendTime: base + i },
        },
      },
    };
  };
  // One message at a time, as customers write: each is pushed once the one before it is stored.
  const sentAt = new Map();
  const ackTimes = [];
  const base = Date.now();
  for (let i = 0; i < (ONLY === 'burst' ? 0 : MESSAGES); i++) {
    const { id, envelope } = envelopeOf(i, base);
    sentAt.set(id, Date.now());
    const pushed = await control('push', { envelope });
    if (pushed.acknowledged) ackTimes.push(pushed.acks[0].ackMs);
    await waitFor(async () => await page('return !!window.__storedAt[args[0]];', [id]), 'the message stored');
  }
  const storedAt = await page('return window.__storedAt;');
  const storeTimes = [...sentAt].filter(([id]) => storedAt[id]).map(([id, at]) => storedAt[id] - at);
  if (ONLY !== 'burst') {
    console.log(`pushed -> acknowledged (backend's ack wait): ${figures(ackTimes)}, ${MESSAGES - ackTimes.length} unacknowledged`);
    console.log(`pushed -> stored with the room's unread count (row committed, page clock): ${figures(storeTimes)}, ${MESSAGES - storeTimes.length} not stored`);
  }
  // A burst: the next 1,000 pushed back to back, to the rooms the chat screen holds (as customers write to
  // the rooms an agent has: a room the screen does not hold is fetched from the backend, which the bench's
  // own rooms are not); the figure is how fast the queue drains.
  // Alone, the burst waits for the sign-in's own loading to end (no bridge call for 2 s): the one-at-a-time part
  // otherwise outlasts it, and the burst is measured against a quiet page either way.
  if (ONLY === 'burst') await quiet();
  const held = await page(`const s = window.__kovaAutomation.chatStore().getState(); return s.rooms.filter((r) => r.roomType === 'SERVICES' && !r.id.startsWith('bench-room-')).map((r) => r.id);`);
  await page('window.__storeUpdates = 0; return true;');
  const burstStart = Date.now();
  const burst = Array.from({ length: MESSAGES }, (_, k) => envelopeOf(MESSAGES + k, base, held));
  for (const { envelope } of burst) await control('push', { envelope });
  const before = Object.keys(storedAt).length;
  await waitFor(async () => (await page('return Object.keys(window.__storedAt).length;')) >= before + MESSAGES, 'the burst stored', 600_000);
  const lastStored = Math.max(...Object.values(await page('return window.__storedAt;')));
  const drained = lastStored - burstStart;
  const updates = await page('return window.__storeUpdates;');
  console.log(`burst of ${MESSAGES} pushed back to back to the ${held.length} customer rooms the screen holds: all stored ${(drained / 1000).toFixed(1)} s after the first push (${(MESSAGES / (drained / 1000)).toFixed(0)} messages/s), ${updates} chat screen updates`);
  const bare = await barePushTime(burst.map((b) => b.envelope));
  console.log(`reference: the backend pushing the same ${MESSAGES} to a bare socket client that acknowledges on receipt: ${(bare / 1000).toFixed(1)} s`);
  const floor = await ignoredPushTime();
  console.log(`floor: the backend pushing ${MESSAGES} envelopes of a kind the page ignores to the shell (acknowledged on receipt, nothing stored): ${(floor / 1000).toFixed(1)} s`);
  console.log(`ratio: ${(drained / bare).toFixed(2)}x the bare client (target <= 2x); ${(drained / floor).toFixed(2)}x the page's own receipt floor`);
  const unread = ONLY === 'burst' ? '' : `; unread of bench-room-0: ${sql("SELECT unread_count FROM chat_rooms WHERE id = 'bench-room-0'")} (the last notice said ${MESSAGES / ROOMS})`;
  console.log(`rows: ${sql("SELECT count(*) FROM messages WHERE id LIKE 'bench-msg-%'")} messages${unread}`);
});

// The same statements read natively: the system's SQLite library (the one the shell links) through Python's
// sqlite3 module, each run one read transaction with every statement prepared anew and every row read, as the
// shell's read does; the median of many runs in one process (a load spike moves a mean), after one to warm the
// file's pages. With `small` the library first gets the shell's page-cache setting (no first block of pages per
// cache), the stricter reference.
const NATIVE_READ = `
import ctypes, json, sys, time
if sys.argv[3] == 'small':
    lib = ctypes.CDLL('libsqlite3.so.0')
    lib.sqlite3_shutdown()
    if lib.sqlite3_config(7, None, ctypes.c_int(0), ctypes.c_int(0)) != 0: sys.exit('the page-cache setting was refused')
    lib.sqlite3_initialize()
import sqlite3
statements, runs, path = json.load(sys.stdin), int(sys.argv[1]), sys.argv[2]
db = sqlite3.connect(path, isolation_level=None, cached_statements=0)
def once():
    db.execute('BEGIN')
    for s in statements: db.execute(s['sql'], s['params']).fetchall()
    db.execute('COMMIT')
once()
times = []
for _ in range(runs):
    started = time.perf_counter()
    once()
    times.append((time.perf_counter() - started) * 1000)
print(sorted(times)[runs // 2])
`;

/** Milliseconds the SQLite library takes for one run of `statements` (each with its parameters bound), the median of many. */
function nativeReadTime(statements, caches = 'small') {
  return Number(execFileSync('python3', ['-c', NATIVE_READ, '200', db, caches], { input: JSON.stringify(statements) }).toString().trim());
}

/** Waits until the rooms are loaded and the page has made no bridge call for 2 s. */
async function quiet() {
  await roomsReady(shell);
  await page(`window.__bridgeCalls = 0; const f = window.fetch;
    window.fetch = function (url, init) { if (String(url).startsWith('kova://localhost/__kova_ipc__/')) window.__bridgeCalls += 1; return f.call(this, url, init); };
    return true;`);
  let seen = -1;
  let since = Date.now();
  await waitFor(async () => {
    const calls = await page('return window.__bridgeCalls;');
    if (calls !== seen) [seen, since] = [calls, Date.now()];
    return Date.now() - since >= 2000;
  }, 'the page quiet', 120_000);
}

/** The shell's round trip for envelopes it acknowledges and ignores: the page's socket path alone. */
async function ignoredPushTime() {
  const started = Date.now();
  for (let i = 0; i < MESSAGES; i++) await control('push', { envelope: { name: 'Kova.Notice', code: 'BenchIgnored', event: 'None', tenantId: TENANT, content: {} } });
  return Date.now() - started;
}

/** A second account of the team logged in by a bare socket.io client that acknowledges each push on receipt. */
async function barePushTime(envelopes) {
  const accountId = 'acc-demo-2';
  const token = 'bench-bare-client';
  await control('tokens', { token, accountId });
  const socket = io(`${BACKEND}/kova`, {
    path: '/socketio/socket.io', transports: ['websocket'], forceNew: true, reconnection: false,
    query: { args: JSON.stringify({ key: `online-${accountId}`, appToken: '', enableAck: true }), deviceData: JSON.stringify({ uniqueId: 'bench-bare', osType: 'linux' }) },
  });
  try {
    socket.on('message', (_data, ack) => ack?.({ ack: true, action: 'received' }));
    await new Promise((resolve, reject) => {
      socket.once('auth:ok', resolve);
      socket.once('auth:error', (reason) => reject(new Error(`bare client refused: ${reason}`)));
      socket.once('connect', () => socket.emit('auth:login', { tokenId: token, tenantId: TENANT, deviceId: 'bench-bare' }));
    });
    const started = Date.now();
    for (const envelope of envelopes) {
      const pushed = await control('push', { accountId, envelope });
      if (!pushed.acknowledged) throw new Error('the bare client did not acknowledge a push');
    }
    return Date.now() - started;
  } finally {
    socket.close();
  }
}

it('prints a 100-message page from a 100,000-message database, through the bridge, with the mapping, against the same read natively', { skip: ONLY === 'burst' }, async () => {
  sql(`WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
    INSERT INTO messages (id, room_id, tenant_id, sender_id, sender_name, content, content_type, sequence, send_time, status, source)
    SELECT 'bm-' || i, 'bench-page-' || (i % 10), '${TENANT}', 'cust-' || (i % 10), '客戶',
      CASE WHEN (i / 10) % 20 = 0 THEN '{"event":"AgentStart","agentId":"emp-demo-1","content":{"agentId":"emp-demo-1"}}'
           WHEN (i / 10) % 10 = 1 THEN '{"url":"https://example.com/' || i || '.png","mimeType":"image/png","width":10,"height":10}'
           ELSE '{"text":"訊息 ' || i || '"}' END,
      CASE WHEN (i / 10) % 20 = 0 THEN 'event' WHEN (i / 10) % 10 = 1 THEN 'image' ELSE 'text' END,
      i / 10 + 1, 1700000000000 + i, 'sent', CASE WHEN (i / 10) % 20 = 0 THEN 'system' ELSE 'customer' END FROM n;
    INSERT INTO message_attachments (message_id, media_type, file_url, width, height)
      SELECT id, 'image/png', 'https://example.com/' || id || '.png', 10, 10 FROM messages WHERE content_type = 'image' AND id LIKE 'bm-%';`);
  console.log(`database: ${sql('SELECT count(*) FROM messages')} messages, ${sql('SELECT count(*) FROM message_attachments')} attachments`);
  // The statements the page sends for its newest page, caught on their way to the bridge.
  const statements = await page(`${repo} const db = repo.deps.db; const queryAll = db.queryAll; let sent = null;
    // Only the bench room's read: the screen's own reads of its rooms may come meanwhile.
    db.queryAll = (list) => (list[0]?.params.includes('bench-page-3') && (sent = list), queryAll.call(db, list));
    try { await repo.listLocalRoomMessages('bench-page-3', { pageSize: 100 }); } finally { db.queryAll = queryAll; }
    return sent;`);
  // Rounds of the page through the bridge, each followed by the same statements run natively (many runs in one
  // process, parameters bound the same way): the ratio is taken per round,
  // so both sides of it share the machine's load of that moment.
  const rounds = [];
  for (let round = 0; round < ROUNDS; round++) {
    const timing = await page(`${repo}
      const db = repo.deps.db; const queryAll = db.queryAll; let reads = [];
      db.queryAll = async (list) => { const t = performance.now(); try { return await queryAll.call(db, list); } finally { reads.push(performance.now() - t); } };
      const time = async (work) => { const out = []; for (let i = 0; i < ${PAGE_CALLS}; i++) { const t = performance.now(); await work(i); out.push(performance.now() - t); } return out; };
      const medianRead = () => { const r = reads.sort((a, b) => a - b)[Math.floor(reads.length / 2)]; reads = []; return r; };
      // The same pages with the answer not deflated: the page's calls sent without the header that accepts a
      // packed answer, so the shell answers as it does below its packing threshold.
      const fetchOf = window.fetch;
      const unpacked = (url, init) => {
        if (!String(url).includes('__kova_ipc__/') || !init?.headers) return fetchOf(url, init);
        const headers = { ...init.headers };
        delete headers['Kova-Accept-Packed'];
        return fetchOf(url, { ...init, headers });
      };
      try {
        await repo.listLocalRoomMessages('bench-page-3', { pageSize: 100 });
        reads = [];
        const newest = await time(() => repo.listLocalRoomMessages('bench-page-3', { pageSize: 100 }));
        const read = medianRead();
        const deep = await time((i) => repo.listLocalRoomMessages('bench-page-' + (i % 10), { pageSize: 100, sequence: 5000 }));
        reads = [];
        window.fetch = unpacked;
        const plain = await time(() => repo.listLocalRoomMessages('bench-page-3', { pageSize: 100 }));
        const plainRead = medianRead();
        window.fetch = fetchOf;
        // Where a page's time goes, each stage alone in its own loop (WebKit's clock is coarse, so means):
        // a no-op call (the crossing both ways), the page's read as the bridge answers it (parsed, not mapped),
        // the same read turned into row objects, and the mapping of the rows alone.
        const mean = (list) => list.reduce((a, b) => a + b, 0) / list.length;
        const internals = window.__KOVA_INTERNALS__;
        const wire = { statements: args[0] };
        const noop = mean(await time(() => internals.invoke('plugin:app|version')));
        const answered = mean(await time(() => internals.invoke('db_query_all', wire)));
        const rowsRead = mean(await time(() => queryAll.call(db, args[0])));
        const [rows, lookups] = await queryAll.call(db, args[0]);
        const mapping = mean(await time(() => repo.store.mapRows(rows.map((r) => ({ ...r })), '${TENANT}', lookups)));
        const stages = { noop, answered, rowsRead, mapping };
        const page = await repo.listLocalRoomMessages('bench-page-3', { pageSize: 100 });
        return { newest, read, deep, plain, plainRead, stages, count: page.length, images: page.filter((m) => m.type === 'image').length, events: page.filter((m) => m.type === 'event').length };
      } finally { db.queryAll = queryAll; window.fetch = fetchOf; }`, [statements]);
    const native = nativeReadTime(statements);
    const defaults = nativeReadTime(statements, 'default');
    const alone = statements.map((statement) => nativeReadTime([statement]));
    const newest = median(timing.newest);
    rounds.push({ ...timing, newest, deep: median(timing.deep), plain: median(timing.plain), native, defaults, ratio: newest / native });
    console.log(`round ${round + 1}: newest page p50 ${newest.toFixed(2)} ms (its read over the bridge p50 ${timing.read.toFixed(2)} ms), ` +
      `below sequence 5000 p50 ${median(timing.deep).toFixed(2)} ms, newest with the answer not deflated p50 ${median(timing.plain).toFixed(2)} ms ` +
      `(its read ${timing.plainRead.toFixed(2)} ms); native ${native.toFixed(2)} ms (each statement alone: ${alone.map((t) => t.toFixed(2)).join(' + ')} ms; ` +
      `with the library's default page caches ${defaults.toFixed(2)} ms); ratio ${(newest / native).toFixed(2)}x`);
    const { noop, answered, rowsRead, mapping } = timing.stages;
    console.log(`  stages (means of ${PAGE_CALLS}): no-op call ${noop.toFixed(2)} ms; the read as the bridge answers it (parsed) ${answered.toFixed(2)} ms ` +
      `(over the no-op and the native read: ${(answered - noop - native).toFixed(2)} ms); as row objects ${rowsRead.toFixed(2)} ms; the mapping alone ${mapping.toFixed(2)} ms`);
  }
  const of = (key) => median(rounds.map((r) => r[key]));
  const last = rounds.at(-1);
  console.log(`newest page of a 10,000-message room (${last.count} messages: ${last.images} images, ${last.events} event lines), ${ROUNDS} rounds of ${PAGE_CALLS} pages, medians:`);
  console.log(`  through the bridge, mapped: ${of('newest').toFixed(2)} ms (its read ${of('read').toFixed(2)} ms, the mapping the rest); below sequence 5000, rooms in turn: ${of('deep').toFixed(2)} ms`);
  console.log(`  the answer not deflated: ${of('plain').toFixed(2)} ms (its read ${of('plainRead').toFixed(2)} ms)`);
  console.log(`  reference: the page's ${statements.length} statement(s) (one read) run natively (SQLite library with the shell's page-cache setting, one read transaction): ${of('native').toFixed(2)} ms; with the library's defaults ${of('defaults').toFixed(2)} ms`);
  console.log(`  ratio ${of('ratio').toFixed(2)}x (rounds: ${rounds.map((r) => r.ratio.toFixed(2)).join(', ')}); target <= 3x and < 20 ms`);
});
