import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { createDbInspector, quotedTableName, TABLE_NAME_REFUSED } from '@/data/local/db-inspector';
import { FileDbClient } from '@/data/testing/file-db-client';
import { cellText, pageOf } from './cell-text';
import { createDbInspectorStore, pageCount } from './db-inspector-store';

describe('inspector rules', () => {
  it('puts only plain table names into SQL, quoted', () => {
    expect(quotedTableName('chat_rooms')).toBe('"chat_rooms"');
    for (const name of ['my-table', 'x"; DROP TABLE chat_rooms; --', '', 'naïve']) expect(() => quotedTableName(name)).toThrow(TABLE_NAME_REFUSED);
  });
  it.each([
    [null, 'NULL'],
    [undefined, 'NULL'],
    [{ a: 1 }, '{"a":1}'],
    [[1, 2], '[1,2]'],
    [0, '0'],
    ['text', 'text'],
  ])('shows %j as %s', (value, text) => expect(cellText(value)).toBe(text));
  it('counts pages, at least one, and cuts a page out of a large result', () => {
    expect([pageCount(0, 50), pageCount(120, 50), pageCount(150, 50)]).toEqual([1, 3, 3]);
    expect(pageOf([1, 2, 3, 4, 5], 1, 2)).toEqual([3, 4]);
  });
});

describe('inspector store on a database file', () => {
  let store: ReturnType<typeof createDbInspectorStore>;
  let db: FileDbClient;
  beforeEach(async () => {
    db = await FileDbClient.open(join(mkdtempSync(join(tmpdir(), 'inspector-')), 'kova.db'));
    await db.execute('CREATE TABLE zz_items (n INTEGER PRIMARY KEY, label TEXT NOT NULL DEFAULT \'x\')');
    await db.executeBatch(Array.from({ length: 120 }, (_, i) => ({ sql: 'INSERT INTO zz_items (n, label) VALUES (?, ?)', params: [i + 1, `item ${i + 1}`] })));
    store = createDbInspectorStore(createDbInspector(db));
    await store.loadTables();
  });

  it('lists the tables with counts, selects the first, and pages a table of 120 rows at 50 a page', async () => {
    const state = store.store.getState();
    expect(state.tables).toContain('chat_rooms');
    expect(state.selectedTable).toBe(state.tables[0]);
    expect(state.tableCounts.zz_items).toBe(120);

    await store.selectTable('zz_items');
    expect(store.store.getState().tableInfo.map((c) => [c.name, c.type, c.notnull, c.pk])).toEqual([['n', 'INTEGER', 0, 1], ['label', 'TEXT', 1, 0]]);
    await store.goToPage(2);
    const { preview, page } = store.store.getState();
    expect(page).toBe(2);
    expect(preview?.rows).toHaveLength(20);
    expect(preview?.rows[0]).toEqual({ n: 101, label: 'item 101' });
    await store.goToPage(9);
    expect(store.store.getState().page).toBe(2);
  });

  it('runs what the user types: rows, an error, nothing for blanks, and a dropped table leaves the list', async () => {
    store.setSqlInput('SELECT n FROM zz_items WHERE n <= 3 ORDER BY n');
    await store.runSql();
    expect(store.store.getState().sqlResult).toMatchObject({ rows: [{ n: 1 }, { n: 2 }, { n: 3 }], columns: ['n'] });

    store.setSqlInput('SELECT * FROM no_such_table');
    await store.runSql();
    expect(store.store.getState().sqlError).toMatch(/no such table/);
    expect(store.store.getState().sqlResult).toBeNull();

    const before = db.log.length;
    store.setSqlInput('   ');
    await store.runSql();
    expect(store.store.getState().sqlResult).toEqual({ rows: [], columns: [], durationMs: 0 });
    expect(db.log.slice(before).some((sql) => sql.trim() === '')).toBe(false);

    store.setSqlInput('DROP TABLE zz_items');
    await store.runSql();
    expect(store.store.getState().tables).not.toContain('zz_items');
  });
});
