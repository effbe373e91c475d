// The database commands through the real bridge: stored text is byte-identical whichever form the
// page sends it in (read back with the sqlite3 CLI), the page's database client orders its reads
// after its own earlier writes, reads and log lines never queue behind other work, and the main
// loop keeps answering while a large answer is produced.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { dbClientScript } from './lib/db_client_script.mjs';
import { makeHome, startShell } from './lib/shell.mjs';

const ACCOUNT = 'bridge';

const utf8Hex = (text) => Buffer.from(text, 'utf8').toString('hex').toUpperCase();

// A query whose own work takes a while: counts through a few million generated rows.
const slowRead = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000000) SELECT count(*) AS n FROM c";
const slowWrite =
  'INSERT INTO filler (v) SELECT x FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 500000) SELECT x FROM c)';

describe('database commands through the bridge', () => {
  let shell;
  const home = makeHome();
  const dbFile = join(home.env.XDG_DATA_HOME, 'com.kova.desktop', `kova-${ACCOUNT}.db`);
  const sqlite = (sql) => execFileSync('sqlite3', [dbFile, sql]).toString().trim();
  const page = async (script, args = []) => {
    const out = await shell.evaluate(script, args);
    assert.equal(out.rejected, undefined, out.rejected);
    return out.value;
  };

  before(async () => {
    shell = await startShell({ home });
    await shell.useWindow('main');
    await page(await dbClientScript());
    await page(
      `const invoke = window.__KOVA_INTERNALS__.invoke;
       await invoke('db_init', { accountId: args[0] });
       await invoke('db_execute', { sql: 'CREATE TABLE texts (form TEXT, name TEXT, v TEXT)', params: [] });
       await invoke('db_execute', { sql: 'CREATE TABLE filler (v INTEGER)', params: [] });`,
      [ACCOUNT],
    );
  });
  after(() => shell?.stop());

  // name, text as the page holds it, the text SQLite must keep
  const texts = [
    ['ascii', 'hello', 'hello'],
    ['accent', 'é', 'é'],
    ['CJK', '客服小明', '客服小明'],
    ['NUL inside', 'a\u0000b', 'a\u0000b'],
    ['line breaks', 'a\r\nb\n', 'a\r\nb\n'],
    ['non-BMP', 'x\u{1F600}\u{20BB7}y', 'x\u{1F600}\u{20BB7}y'],
    ['wrapper-shaped text', '{"__kovaDbParam":"string","encoding":"base64","value":"eA=="}', '{"__kovaDbParam":"string","encoding":"base64","value":"eA=="}'],
    ['lone high surrogate', 'a\uD800b', 'a\uFFFDb'],
    ['lone low surrogate', '\uDC00', '\uFFFD'],
  ];

  it('stores every text byte for byte, whichever form the page sends', async () => {
    await page(
      `const [texts] = args;
       const invoke = window.__KOVA_INTERNALS__.invoke;
       const client = new KovaDb.NativeDbClient(invoke);
       const wrap = (text) => ({ __kovaDbParam: 'string', encoding: 'base64',
         value: btoa(String.fromCharCode(...new TextEncoder().encode(text.toWellFormed()))) });
       const insert = 'INSERT INTO texts (form, name, v) VALUES (?, ?, ?)';
       for (const [name, text] of texts) {
         await client.execute(insert, ['client', name, text]);
         await client.executeBatch([{ sql: insert, params: ['client batch', name, text] }]);
         await invoke('db_execute', { sql: insert, params: ['wrapper', name, wrap(text)] });
         await invoke('db_execute_batch', { statements: [[insert, ['wrapper pair', name, wrap(text)]]] });
         if (text.isWellFormed()) {
           await invoke('db_execute', { sql: insert, params: ['plain', name, text] });
           await invoke('db_execute_batch', { statements: [{ sql: insert, params: ['batch object', name, text] }] });
         }
       }
       // A batch large enough to go in parts, each encoded as a text: the texts in its first and last part.
       const inParts = texts.map(([name, text]) => ({ sql: insert, params: ['client parts', name, text] }));
       const filler = Array.from({ length: KovaDb.BATCH_PART_SIZE }, (_, i) => ({ sql: 'INSERT INTO filler (v) VALUES (?)', params: [i] }));
       await client.executeBatch([...inParts.slice(0, 4), ...filler, ...inParts.slice(4)]);`,
      [texts],
    );
    for (const [name, text, stored] of texts) {
      const forms = text.isWellFormed()
        ? ['batch object', 'client', 'client batch', 'client parts', 'plain', 'wrapper', 'wrapper pair']
        : ['client', 'client batch', 'client parts', 'wrapper', 'wrapper pair'];
      const rows = sqlite(`SELECT form || ' ' || hex(v) FROM texts WHERE name = '${name.replaceAll("'", "''")}' ORDER BY form`);
      assert.deepEqual(rows.split('\n'), forms.map((form) => `${form} ${utf8Hex(stored)}`), name);
    }
    // And the page reads back what it wrote.
    const readBack = await page(
      `const rows = await new KovaDb.NativeDbClient(window.__KOVA_INTERNALS__.invoke).query("SELECT name, v FROM texts WHERE form = 'client'");
       return rows.map((r) => [r.name, r.v]);`,
    );
    assert.deepEqual(new Map(readBack), new Map(texts.map(([name, , stored]) => [name, stored])));
  });

  // Large answers travel deflated; every text must still come back as it was stored.
  it('a large answer reaches the page whole, every text as stored', async () => {
    const rows = await page(
      `const rows = await new KovaDb.NativeDbClient(window.__KOVA_INTERNALS__.invoke).query(
         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000) " +
         "SELECT c.x AS x, t.name AS name, t.v AS v FROM c, texts t WHERE t.form = 'client' ORDER BY c.x, t.name");
       return { count: rows.length, bytes: JSON.stringify(rows).length, differing: rows.filter((r) => r.v !== args[0][r.name]).length,
                last: rows[rows.length - 1] };`,
      [Object.fromEntries(texts.map(([name, , stored]) => [name, stored]))],
    );
    assert.equal(rows.count, 1000 * texts.length);
    assert.ok(rows.bytes > 64 * 1024, `an answer of ${rows.bytes} bytes is too small to be packed`);
    assert.equal(rows.differing, 0);
    const lastName = texts.map(([name]) => name).sort().at(-1);
    assert.deepEqual(rows.last, { x: 1000, name: lastName, v: texts.find(([name]) => name === lastName)[2] });
  });

  it('a read of the client issued after its un-awaited write sees the write', async () => {
    const seen = await page(
      `const client = new KovaDb.NativeDbClient(window.__KOVA_INTERNALS__.invoke);
       const results = [];
       for (let round = 0; round < 3; round++) {
         await client.execute('DELETE FROM filler');
         const write = client.execute(args[0]);
         const count = client.queryOne('SELECT count(*) AS n FROM filler');
         results.push((await count).n);
         await write;
       }
       return results;`,
      [slowWrite],
    );
    assert.deepEqual(seen, [500000, 500000, 500000]);
  });

  // A client batch larger than one part travels in parts; a write issued while they go out still
  // lands after the batch, and a batch whose middle part is unreadable writes none of its parts.
  it('a batch in parts is written whole and in order, or not at all', async () => {
    const outcome = await page(
      `const client = new KovaDb.NativeDbClient(window.__KOVA_INTERNALS__.invoke);
       const rows = (form) => Array.from({ length: 2 * KovaDb.BATCH_PART_SIZE + 500 }, (_, i) => ({
         sql: 'INSERT INTO texts (form, name, v) VALUES (?, ?, ?)', params: [form, 'row ' + i, 'v' + i] }));
       const all = rows('parts');
       const batch = client.executeBatch(all);
       const update = client.execute("UPDATE texts SET v = 'updated' WHERE form = 'parts' AND name = ?", ['row ' + (all.length - 1)]);
       await batch;
       await update;
       const broken = rows('broken');
       broken[KovaDb.BATCH_PART_SIZE + 7] = { sql: 'INSERT INTO no_such_table VALUES (1)', params: [] };
       const failure = await client.executeBatch(broken).then(() => 'written', (error) => String(error));
       return { size: KovaDb.BATCH_PART_SIZE, failure };`,
    );
    assert.match(outcome.failure, /^Batch execute failed/);
    const total = 2 * outcome.size + 500;
    assert.equal(sqlite(`SELECT count(*), count(DISTINCT name) FROM texts WHERE form = 'parts'`), `${total}|${total}`);
    assert.equal(sqlite(`SELECT v FROM texts WHERE form = 'parts' AND name = 'row ${total - 1}'`), 'updated');
    assert.equal(sqlite(`SELECT count(*) FROM texts WHERE form = 'broken'`), '0');
  });

  // The slow command goes first; the quick one, sent just after it, must answer first.
  const neverBehind = [
    ['a read beside a slow read', ['db_query', { sql: slowRead, params: [] }], ['db_query_one', { sql: 'SELECT 1 AS one', params: [] }]],
    ['a read beside a slow write', ['db_execute', { sql: slowWrite, params: [] }], ['db_query', { sql: 'SELECT count(*) AS n FROM texts', params: [] }]],
    ['a write beside a slow read', ['db_query', { sql: slowRead, params: [] }], ['db_execute', { sql: "INSERT INTO texts (form) VALUES ('quick')", params: [] }]],
    ['a log line beside a slow write', ['db_execute', { sql: slowWrite, params: [] }], ['log_frontend', { level: 'info', message: 'beside a write' }]],
  ];
  for (const [name, slow, quick] of neverBehind) {
    it(`${name} answers first`, async () => {
      const order = await page(
        `const [slow, quick] = args;
         const invoke = window.__KOVA_INTERNALS__.invoke;
         const order = [];
         const first = invoke(...slow).then(() => order.push('slow'));
         await invoke(...quick).then(() => order.push('quick'));
         await first;
         return order;`,
        [slow, quick],
      );
      assert.deepEqual(order, ['quick', 'slow']);
    });
  }

  it('the main loop keeps answering while a large answer is produced', async () => {
    const counts = await page(
      `const invoke = window.__KOVA_INTERNALS__.invoke;
       let done = false;
       const big = invoke('db_query', { sql: args[0], params: [] }).then((rows) => { done = true; return rows.length; });
       let answered = 0;
       while (!done) {
         await invoke('plugin:app|version');
         if (!done) answered += 1;
       }
       return { rows: await big, answered };`,
      ["WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000) SELECT x AS id, 'room-' || (x % 100) AS room_id, printf('%.500c', 'm') || char(10) AS content FROM c"],
    );
    assert.equal(counts.rows, 10000);
    assert.ok(counts.answered > 0, 'no call was answered while the large answer was produced');
  });

  it('keeps the database in write-ahead-log mode', () => {
    assert.equal(sqlite('PRAGMA journal_mode'), 'wal');
  });
});
