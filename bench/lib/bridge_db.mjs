// Page scripts for the database figures through the bridge (run with shell.evaluate). The batch
// is the one db_bench writes natively: 10k messages with one attachment each, written through the
// page's own database client (`dbClientScript` must have run in the page first), which sends it in
// parts. WebKit coarsens performance.now() to about 1 ms; the lookups are short and are shown as such.
import { execFileSync } from 'node:child_process';
import { readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Defines rowsOf(prefix), send(rows), empty() and median(values) in the page script that includes it.
const batchBuilder = `
  const invoke = window.__KOVA_INTERNALS__.invoke;
  const messageSql = 'INSERT OR REPLACE INTO messages (id, room_id, tenant_id, sender_id, sender_name, content, ' +
    'content_type, sequence, send_time, status, extra) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)';
  const attachmentSql = 'INSERT INTO message_attachments (message_id, media_type, file_name, file_size, file_url) VALUES (?, ?, ?, ?, ?)';
  const rowsOf = (prefix) => {
    const rows = [];
    for (let i = 0; i < 10000; i++) {
      const id = prefix + i;
      rows.push({ sql: messageSql, params: [id, 'room-' + (i % 100), 'tenant-1', 'sender-' + (i % 7), '客服小明',
        '你好，這是第 ' + i + ' 則訊息 hello', 'text', i, 1700000000000 + i, 'sent', '{"k":1}'] });
      rows.push({ sql: attachmentSql, params: [id, 'image', 'photo.png', 12345, 'https://cdn.example.com/' + id + '.png'] });
    }
    return rows;
  };
  // Through the page's own database client: its wire form, and its parts for a large batch.
  const send = (rows) => new KovaDb.NativeDbClient(invoke).executeBatch(rows);
  const empty = () => invoke('db_execute_batch', { statements: [
    { sql: 'DELETE FROM messages', params: [] }, { sql: 'DELETE FROM message_attachments', params: [] }] });
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
`;

export const bridgeDbScripts = {
  open: `await window.__KOVA_INTERNALS__.invoke('db_init', { accountId: 'bench' });`,

  // Page call (the statements as the caller holds them) -> committed, median of 5.
  batch: `${batchBuilder}
    const times = [];
    for (let round = 0; round < 5; round++) {
      await empty();
      const rows = rowsOf('b' + round + '-');
      const start = performance.now();
      await send(rows);
      times.push(performance.now() - start);
    }
    return median(times);`,

  // 10k rows as objects in the page, through the page's database client, median of 10.
  query: `${batchBuilder}
    await empty();
    await send(rowsOf('q-'));
    const times = [];
    for (let round = 0; round < 10; round++) {
      const start = performance.now();
      const rows = await new KovaDb.NativeDbClient(invoke).query('SELECT * FROM messages LIMIT 10000');
      times.push(performance.now() - start);
      if (rows.length !== 10000) throw new Error('expected 10000 rows, got ' + rows.length);
    }
    return median(times);`,

  // Lookups by primary key, one after the other, while a 10k-message batch is written; and as
  // many alone on the same page first, as their reference (the page's own pauses show in both).
  lookupDuringBatch: `${batchBuilder}
    await empty();
    await send(rowsOf('k-'));
    const lookup = (i) => invoke('db_query_one', { sql: 'SELECT * FROM messages WHERE id = ?', params: ['k-' + i % 10000] })
      .then((row) => { if (!row) throw new Error('lookup found nothing'); });
    const alone = [];
    for (let i = 0; i < 200; i++) {
      const start = performance.now();
      await lookup(i);
      alone.push(performance.now() - start);
    }
    const rows = rowsOf('d-');
    let done = false;
    const batch = send(rows).then(() => { done = true; });
    const during = [];
    while (!done) {
      const start = performance.now();
      await lookup(during.length);
      if (!done) during.push(performance.now() - start);
    }
    await batch;
    return { during, alone };`,
};

// The native figures of the same run, from db_bench (Google Benchmark), in ms.
export function nativeDbFigures(dbBench) {
  const file = join(tmpdir(), `kova-db-bench-${process.pid}.json`);
  execFileSync(
    dbBench,
    ['--benchmark_filter=BM_BatchInsert10kMessagesAnd10kAttachments|BM_Query10kRowsToJson', `--benchmark_out=${file}`, '--benchmark_out_format=json'],
    { stdio: 'ignore' },
  );
  const out = readFileSync(file, 'utf8');
  rmSync(file, { force: true });
  const byName = Object.fromEntries(JSON.parse(out).benchmarks.map((b) => [b.name.split('/')[0], b.real_time]));
  return { batchMs: byName.BM_BatchInsert10kMessagesAnd10kAttachments, queryMs: byName.BM_Query10kRowsToJson };
}

// The lookups of every round pooled: percentiles, the worst and the share over the 5 ms target,
// during the batches and alone.
export function lookupFigures(rounds) {
  const describe = (times) => {
    const sorted = times.flat().sort((a, b) => a - b);
    const at = (p) => sorted[Math.floor(p * (sorted.length - 1))].toFixed(0);
    const over = sorted.filter((t) => t > 5).length;
    return `p50 ${at(0.5)}  p90 ${at(0.9)}  p95 ${at(0.95)}  p99 ${at(0.99)}  worst ${sorted.at(-1).toFixed(0)}  ` +
      `(${sorted.length} lookups, ${((100 * over) / sorted.length).toFixed(1)} % over 5 ms)`;
  };
  return {
    during: describe(rounds.map((r) => r.during)),
    alone: describe(rounds.map((r) => r.alone)),
  };
}
