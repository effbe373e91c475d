// Database inspector figures (bench/db_inspector_bench.sh): a table of 100,000 rows is filled in the
// signed-in account's database, then, ROUNDS times, the inspector opens it (click → first page of rows
// painted) and its console runs "SELECT * FROM" it (Ctrl+Enter → first page of the result painted),
// with the rows the page holds meanwhile. The sqlite3 program runs the page's statements and the whole
// SELECT on the same file for reference. Prints figures; asserts nothing.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { startSignedIn } from '../tests/e2e/lib/signed_in.mjs';
import { waitFor } from '../tests/e2e/lib/shell.mjs';

const ROUNDS = Number(process.env.KOVA_BENCH_RUNS ?? 5);
const ROWS = 100_000;
const TABLE = 'zz_bench_messages';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (values) => `median ${median(values).toFixed(0)} ms (runs ${values.map((v) => v.toFixed(0)).join(', ')})`;

// In the page: clicks the selector, then answers the time until `rowsSelector` matches at least
// `minRows` rows (and `textSelector` holds `text`, when given) in a painted frame.
const TIMED_CLICK = `
  const [selector, rowsSelector, minRows, textSelector, text] = args;
  const ready = () => document.querySelectorAll(rowsSelector).length >= minRows &&
    (!textSelector || (document.querySelector(textSelector)?.textContent ?? '').includes(text));
  const start = performance.now();
  document.querySelector(selector).click();
  for (;;) {
    await new Promise(requestAnimationFrame);
    if (ready()) break;
  }
  await new Promise(requestAnimationFrame);
  return { ms: performance.now() - start, rows: document.querySelectorAll('tbody tr').length };
`;

function sqliteMs(file, sql) {
  const start = process.hrtime.bigint();
  execFileSync('sqlite3', [file, sql], { maxBuffer: 512 << 20, stdio: ['ignore', 'ignore', 'inherit'] });
  return Number(process.hrtime.bigint() - start) / 1e6;
}

const run = await startSignedIn();
try {
  await run.page(`await window.__KOVA_INTERNALS__.invoke('db_execute', { sql: args[0], params: [] }); return true;`, [
    `CREATE TABLE ${TABLE} AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT ${ROWS})
     SELECT i AS id, 'room-' || (i % 500) AS room_id, 'message text number ' || i AS content, i * 1000 AS send_time, 'text' AS type FROM n`,
  ]);
  await run.page('location.hash = "#/devtools/db"; return true;');
  await waitFor(() => run.has(`[data-testid="db-table-${TABLE}"]`), 'the inspector', 60000);

  const open = [];
  const query = [];
  let rowsHeld = 0;
  for (let i = 0; i < ROUNDS; i += 1) {
    await run.click('[data-testid="db-tab-sql"]');
    const opened = await run.page(TIMED_CLICK, [`[data-testid="db-table-${TABLE}"]`, '[data-testid="db-preview-grid"] tbody tr', 50]);
    open.push(opened.ms);
    await run.click('[data-testid="db-tab-sql"]');
    // A one-row result first, so the timed run waits for its own rows.
    await run.page('const area = document.querySelector("[data-testid=db-sql-input]"); const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set; set.call(area, "SELECT 1"); area.dispatchEvent(new Event("input", { bubbles: true })); return true;');
    await run.page(TIMED_CLICK, ['[data-testid="db-sql-run"]', '[data-testid="db-sql-grid"] tbody tr', 1, '[data-testid="db-sql-count"]', '：1']);
    await run.page('const area = document.querySelector("[data-testid=db-sql-input]"); const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set; set.call(area, args[0]); area.dispatchEvent(new Event("input", { bubbles: true })); return true;', [`SELECT * FROM ${TABLE}`]);
    const ran = await run.page(TIMED_CLICK, ['[data-testid="db-sql-run"]', '[data-testid="db-sql-grid"] tbody tr', 1, '[data-testid="db-sql-count"]', String(ROWS)]);
    query.push(ran.ms);
    rowsHeld = Math.max(rowsHeld, ran.rows);
  }

  const file = join(run.shell.home.env.XDG_DATA_HOME, 'com.kova.desktop', 'kova-acc-demo-1.db');
  const nativeFirstPage = [];
  const nativeAll = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    nativeFirstPage.push(sqliteMs(file, `SELECT COUNT(*) FROM ${TABLE}; PRAGMA table_info(${TABLE}); SELECT * FROM ${TABLE} LIMIT 50 OFFSET 0;`));
    nativeAll.push(sqliteMs(file, `SELECT * FROM ${TABLE};`));
  }
  console.log(`inspector, ${ROWS.toLocaleString('en')}-row table, ${ROUNDS} rounds`);
  console.log(`  click table → first page painted: ${fmt(open)} (target < 200 ms)`);
  console.log(`    sqlite3 program, count + columns + page (process start included): ${fmt(nativeFirstPage)}`);
  console.log(`  SELECT * → first page of ${ROWS.toLocaleString('en')} rows painted: ${fmt(query)}; rows in the page at most ${rowsHeld} (bounded)`);
  console.log(`    sqlite3 program, SELECT * to /dev/null: ${fmt(nativeAll)}`);
} finally {
  await run.stop();
}
