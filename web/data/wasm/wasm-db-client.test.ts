import { IDBFactory } from 'fake-indexeddb';
import initSqlJs from 'sql.js';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BACKUP_KEY, IMAGE_KEY, openImageStore } from './image-store';
import { WasmDbClient } from './wasm-db-client';

// Each database here runs real SQLite in WebAssembly; a loaded machine needs more than the defaults.
vi.setConfig({ testTimeout: 30_000, hookTimeout: 60_000 });

async function stored(dbName: string, key = IMAGE_KEY): Promise<Uint8Array | null> {
  const store = await openImageStore(dbName);
  try {
    return await store.read(key);
  } finally {
    store.close();
  }
}

async function storeImage(dbName: string, image: Uint8Array): Promise<void> {
  const store = await openImageStore(dbName);
  await store.write(image);
  store.close();
}

/** Rows of a stored image, read by a separate SQLite engine. */
async function rowsOfImage(image: Uint8Array, sql: string): Promise<unknown[][]> {
  const SQL = await initSqlJs();
  const db = new SQL.Database(image);
  try {
    return db.exec(sql)[0]?.values ?? [];
  } finally {
    db.close();
  }
}

const puts = () => vi.spyOn(IDBObjectStore.prototype, 'put');

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('WasmDbClient', () => {
  it.each([
    [undefined, 'kova'],
    ['  ', 'kova'],
    [' kova-a ', 'kova-a'],
  ])('names its database %j as %s', (dbName, expected) => {
    expect(new WasmDbClient({ dbName }).dbName).toBe(expected);
  });

  it('keeps written rows across close and a new client', async () => {
    const first = new WasmDbClient({ dbName: 'keep' });
    expect(await first.execute('INSERT INTO user_config (key, value) VALUES (?, ?)', ['k', 'é\u0000x'])).toBe(1);
    await first.close();
    const second = new WasmDbClient({ dbName: 'keep' });
    expect(await second.queryOne('SELECT value, typeof(updated_at) AS t FROM user_config WHERE key = ?', ['k'])).toEqual({
      value: 'é\u0000x',
      t: 'integer',
    });
    expect(await second.queryOne('SELECT 1 AS x WHERE 0')).toBeNull();
    await second.close();
  });

  it.each([
    ['true', true, 1],
    ['false', false, 0],
    ['undefined', undefined, null],
    ['2.5', 2.5, 2.5],
  ])('binds %s as %j', async (_name, param, expected) => {
    const client = new WasmDbClient({ dbName: 'bind' });
    expect(await client.query('SELECT ? AS v', [param])).toEqual([{ v: expected }]);
    await client.close();
  });

  it('keeps an image it cannot open under the backup key and starts empty', async () => {
    const garbage = new TextEncoder().encode('this is not a database image, '.repeat(40));
    await storeImage('broken', garbage);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const client = new WasmDbClient({ dbName: 'broken' });
    expect(await client.query('SELECT count(*) AS n FROM messages')).toEqual([{ n: 0 }]);
    expect(warn.mock.calls[0][0]).toBe('[DB] Failed to load existing database, recreating:');
    expect(Array.from((await stored('broken', BACKUP_KEY))!)).toEqual(Array.from(garbage));
    await client.close();
    const image = await stored('broken');
    expect(await rowsOfImage(image!, "SELECT count(*) FROM sqlite_master WHERE name = 'messages'")).toEqual([[1]]);
    expect(Array.from((await stored('broken', BACKUP_KEY))!)).toEqual(Array.from(garbage));
  });

  it('gains its store through an upgrade when the database exists without it', async () => {
    await new Promise<void>((resolve, reject) => {
      const request = indexedDB.open('bare', 3);
      request.onupgradeneeded = () => request.result.createObjectStore('other');
      request.onsuccess = () => {
        request.result.close();
        resolve();
      };
      request.onerror = () => reject(request.error);
    });
    const client = new WasmDbClient({ dbName: 'bare' });
    expect(await client.query('SELECT count(*) AS n FROM todos')).toEqual([{ n: 0 }]);
    await client.close();
    expect(await stored('bare')).not.toBeNull();
  });

  it('folds ten writes within one second into one save', async () => {
    const client = new WasmDbClient({ dbName: 'debounce' });
    await client.query('SELECT 1');
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const put = puts();
    for (let i = 0; i < 10; i += 1) {
      await client.execute('INSERT INTO search_history (id, keyword, timestamp) VALUES (?, ?, ?)', [`h${i}`, 'k', i]);
      vi.advanceTimersByTime(90);
    }
    expect(put).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1000);
    await vi.waitFor(() => expect(put).toHaveBeenCalledTimes(1));
    vi.useRealTimers();
    await vi.waitFor(async () =>
      expect(await rowsOfImage((await stored('debounce'))!, 'SELECT count(*) FROM search_history')).toEqual([[10]]),
    );
    await client.close();
  });

  it('reads never save', async () => {
    const client = new WasmDbClient({ dbName: 'reads' });
    await client.query('SELECT 1');
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    vi.advanceTimersByTime(2000);
    const put = puts();
    await client.query('SELECT * FROM messages');
    await client.queryOne('SELECT * FROM messages');
    vi.advanceTimersByTime(5000);
    expect(put).not.toHaveBeenCalled();
    vi.useRealTimers();
    await client.close();
  });

  it.each([
    ['beforeunload', () => window.dispatchEvent(new Event('beforeunload'))],
    ['pagehide', () => window.dispatchEvent(new Event('pagehide'))],
    [
      'hidden visibility',
      () => {
        vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
        document.dispatchEvent(new Event('visibilitychange'));
      },
    ],
  ])('saves at once on %s', async (_name, leave) => {
    const client = new WasmDbClient({ dbName: 'leave' });
    await client.query('SELECT 1');
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    await client.execute("INSERT INTO user_config (key, value) VALUES ('left', 'yes')");
    leave();
    await vi.waitFor(async () => {
      const image = await stored('leave');
      expect(await rowsOfImage(image!, "SELECT value FROM user_config WHERE key = 'left'")).toEqual([['yes']]);
    });
    vi.useRealTimers();
    await client.close();
  });

  it('stores the image once when the page is left in several steps with nothing new between', async () => {
    const client = new WasmDbClient({ dbName: 'leave-once' });
    await client.query('SELECT 1');
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    await client.execute("INSERT INTO user_config (key, value) VALUES ('left', 'yes')");
    const put = puts();
    window.dispatchEvent(new Event('beforeunload'));
    window.dispatchEvent(new Event('pagehide'));
    vi.advanceTimersByTime(5000);
    expect(put).toHaveBeenCalledTimes(1);
    vi.useRealTimers();
    await client.close();
  });

  it('stops listening to the page once closed', async () => {
    const client = new WasmDbClient({ dbName: 'closed' });
    await client.query('SELECT 1');
    await client.close();
    const put = puts();
    window.dispatchEvent(new Event('pagehide'));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(put).not.toHaveBeenCalled();
  });

  it('rolls a failed batch back and keeps earlier statements out', async () => {
    const client = new WasmDbClient({ dbName: 'batch' });
    const insert = (key: string) => ({ sql: 'INSERT INTO user_config (key, value) VALUES (?, ?)', params: [key, 'v'] });
    await expect(client.executeBatch([insert('a'), insert('b'), insert('a')])).rejects.toThrow(/UNIQUE/);
    expect(await client.query('SELECT key FROM user_config')).toEqual([]);
    await client.executeBatch([insert('a'), insert('b')]);
    expect(await client.query('SELECT key FROM user_config ORDER BY key')).toEqual([{ key: 'a' }, { key: 'b' }]);
    await client.close();
  });

  it('deletes the messages of a deleted tenant conversation, also after a save', async () => {
    const client = new WasmDbClient({ dbName: 'cascade' });
    await client.executeBatch([
      { sql: "INSERT INTO tenant_conversations (id, customer) VALUES ('c1', 'x')", params: [] },
      { sql: "INSERT INTO tenant_messages (id, conversation_id, type) VALUES ('m1', 'c1', 't')", params: [] },
    ]);
    await client.saveNow();
    await client.execute("DELETE FROM tenant_conversations WHERE id = 'c1'");
    expect(await client.query('SELECT id FROM tenant_messages')).toEqual([]);
    await client.close();
  });

  it('answers BLOBs as byte arrays', async () => {
    const client = new WasmDbClient({ dbName: 'blob' });
    const [row] = await client.query("SELECT x'00ff' AS b");
    expect(row.b).toEqual(new Uint8Array([0, 255]));
    await client.close();
  });
});
