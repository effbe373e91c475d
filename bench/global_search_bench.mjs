// The global search of the real shell over a large account database: the development backend's `large` team
// synchronised (5,000 customers, 2,000 tasks, 500 memos), plus 100,000 text messages written into the
// account database with sqlite3 across the stored rooms. For each query, typed into the panel as a person
// types a word: keystroke → results painted (the panel waits 300 ms after the last keystroke by design; the
// figure after that wait is printed beside it), p50 and p95 over the queries and rounds; against the same
// message, customer, task and memo queries run by the sqlite3 command on the same file. Prints figures only.
// Run: tests/e2e/run.sh bench/global_search_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { execFileSync } from 'node:child_process';
import { after, before, it } from 'node:test';
import { accountDatabase } from '../tests/e2e/lib/account_db.mjs';
import { control } from '../tests/e2e/lib/dev_backend.mjs';
import { pageCall, startSignedIn } from '../tests/e2e/lib/signed_in.mjs';
import { makeHome, waitFor } from '../tests/e2e/lib/shell.mjs';

const ROUNDS = Number(process.env.KOVA_BENCH_ROUNDS ?? 3);
const QUERIES = ['訂單', '退貨', '出貨', '王小明', '謝謝', 'A1024', '地址', '任務 12', '備忘', '收到了'];
const MESSAGES = 100_000;
const LINES = ['您好，我想詢問訂單進度', '請問什麼時候出貨？', '謝謝您的協助', '可以幫我改地址嗎？', '我要退貨', '收到了，謝謝', '訂單編號是 A1024'];
const DEBOUNCE_MS = 300;

const home = makeHome();
const { sqlite, path: db } = accountDatabase(home);
let signedIn;
let shell;

before(async () => {
  signedIn = await startSignedIn({ home, prepare: () => control('seed', { name: 'large' }) });
  shell = signedIn.shell;
});
after(() => signedIn?.stop());

/** 100,000 text messages over the stored rooms, in one transaction, the way the store writes them. */
function writeMessages() {
  const values = LINES.map((line, i) => `(${i}, '${line}')`).join(', ');
  sqlite(`BEGIN;
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${MESSAGES - 1}),
      rooms AS (SELECT id, ROW_NUMBER() OVER (ORDER BY id) - 1 AS k, COUNT(*) OVER () AS total FROM chat_rooms WHERE is_deleted = 0),
      lines(k, line) AS (VALUES ${values})
    INSERT OR IGNORE INTO messages (id, room_id, tenant_id, sender_id, sender_name, content, content_type, sequence, send_time, status, source, created_at)
      SELECT 'bench-msg-' || n.i, rooms.id, 'tenant-demo-1', 'bench-customer', '客戶', json_object('text', lines.line || ' #' || n.i), 'Text', 1000 + n.i,
        ${Date.now()} - n.i * 1000, 'sent', 'customer', ${Date.now()}
      FROM n JOIN rooms ON rooms.k = n.i % rooms.total JOIN lines ON lines.k = n.i % ${LINES.length};
    COMMIT;`);
}

const pct = (values, q) => { const s = [...values].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };

it('prints keystroke → results painted against sqlite3 on the same file', async () => {
  const page = pageCall(shell);
  await waitFor(() => Number(sqlite("SELECT COUNT(*) FROM clients WHERE id LIKE 'bulk-contact-%'") || 0) === 5000, 'the large team synchronised', 600_000);
  writeMessages();
  console.log(`account database: ${sqlite('SELECT COUNT(*) FROM messages')} messages, ${sqlite('SELECT COUNT(*) FROM clients')} clients, ${sqlite('SELECT COUNT(*) FROM tasks')} tasks, ${sqlite('SELECT COUNT(*) FROM todos')} memos`);

  await page('window.dispatchEvent(new KeyboardEvent("keydown", { key: "k", ctrlKey: true, bubbles: true })); return true;');
  await waitFor(() => page('return document.querySelector(\'[data-testid="search-input"]\') !== null;'), 'the search panel');

  const shellTimes = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const query of QUERIES) {
      shellTimes.push(await page(
        `const field = document.querySelector('[data-testid="search-input"]');
         const set = (value) => {
           Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, value);
           field.dispatchEvent(new Event('input', { bubbles: true }));
         };
         set('');
         await new Promise((r) => setTimeout(r, 400));
         const start = performance.now();
         set(args[0]);
         const shown = () => document.querySelector('[data-testid="search-result-list"], [data-testid="search-empty"]') !== null && !document.querySelector('[data-testid="search-loading"]');
         await new Promise((resolve) => { const check = () => (shown() ? resolve() : requestAnimationFrame(check)); requestAnimationFrame(check); });
         return (await new Promise(requestAnimationFrame)) - start;`,
        [query],
      ));
    }
  }

  const referenceTimes = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const query of QUERIES) {
      const like = `'%${query.replace(/'/g, "''")}%'`;
      // The rows the repositories read, written to nowhere: the reference pays for reading them, not for showing them.
      const out = execFileSync('sqlite3', ['-cmd', '.timeout 20000', db], {
        input: `.timer on
.output /dev/null
SELECT m.*, r.name AS room_name, r.avatar AS room_avatar FROM messages m JOIN chat_rooms r ON r.id = m.room_id AND r.is_deleted = 0 WHERE m.is_deleted = 0 AND LOWER(m.content_type) = 'text' AND COALESCE(m.source, '') <> 'system' AND (m.tenant_id = 'tenant-demo-1' OR m.tenant_id IS NULL) AND m.content LIKE ${like} ESCAPE '\\' ORDER BY COALESCE(m.send_time, m.created_at) DESC;
SELECT * FROM clients WHERE service_number_id = 'sn-demo-1' AND is_deleted = 0 AND (name LIKE ${like} ESCAPE '\\' OR alias LIKE ${like} ESCAPE '\\') ORDER BY updated_at DESC;
SELECT * FROM tasks WHERE is_deleted = 0 AND task_name LIKE ${like} ESCAPE '\\' ORDER BY last_update_time DESC;
SELECT * FROM todos WHERE title LIKE ${like} ESCAPE '\\';
`,
        maxBuffer: 1 << 28,
      }).toString();
      const total = [...out.matchAll(/Run Time: real ([0-9.]+)/g)].reduce((sum, m) => sum + Number(m[1]) * 1000, 0);
      referenceTimes.push(total);
    }
  }

  const after = shellTimes.map((t) => Math.max(0, t - DEBOUNCE_MS));
  const p = (values) => `p50 ${pct(values, 0.5).toFixed(0)} ms, p95 ${pct(values, 0.95).toFixed(0)} ms`;
  console.log(`shell, keystroke → results painted (${shellTimes.length} searches): ${p(shellTimes)}`);
  console.log(`shell, after the 300 ms wait for typing to rest: ${p(after)}`);
  console.log(`sqlite3 on the same file, the same queries: ${p(referenceTimes)}`);
  console.log(`ratio after the wait / sqlite3: p50 ${(pct(after, 0.5) / Math.max(0.1, pct(referenceTimes, 0.5))).toFixed(1)}, p95 ${(pct(after, 0.95) / Math.max(0.1, pct(referenceTimes, 0.95))).toFixed(1)}`);
});
