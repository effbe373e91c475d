// The page's schema against the native one, read back from a file the sqlite3 CLI built from the
// very script the shell embeds. Only the differences the page declares are allowed.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import initSqlJs, { type Database } from 'sql.js';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { IN_PAGE_SCHEMA, IN_PAGE_SCHEMA_DIFFERENCES } from './inpage-schema';
import { runSchemaSequence } from './schema-sequence';
import { nativeSchemaScript } from './schema-source';

// Each database here runs real SQLite in WebAssembly; a loaded machine needs more than the defaults.
vi.setConfig({ testTimeout: 30_000, hookTimeout: 60_000 });

type Row = Record<string, unknown>;

let dir: string;
let nativeFile: string;
let page: Database;

function cli(sql: string): Row[] {
  const out = execFileSync('sqlite3', ['-json', nativeFile, sql], { encoding: 'utf8' });
  return out.trim() === '' ? [] : (JSON.parse(out) as Row[]);
}

function inPage(sql: string): Row[] {
  const result = page.exec(sql)[0];
  if (!result) return [];
  return result.values.map((values) => Object.fromEntries(result.columns.map((c, i) => [c, values[i]])));
}

/** One pragma for every table or index at once, so the CLI runs once per kind. */
const PER_TABLE = (pragma: string) =>
  `SELECT m.name AS owner, p.* FROM sqlite_master m JOIN pragma_${pragma}(m.name) p WHERE m.type = 'table' ORDER BY m.name, 2, 3, 4`;
const PER_INDEX = "SELECT m.name AS owner, m.sql, p.* FROM sqlite_master m JOIN pragma_index_xinfo(m.name) p WHERE m.type = 'index' ORDER BY m.name, p.seqno";

const shapes: Record<string, { native: Row[]; page: Row[] }> = {};

function rowsOf(kind: string, side: 'native' | 'page', owner: string): Row[] {
  return shapes[kind][side].filter((r) => r.owner === owner).map(({ owner: _owner, ...rest }) => rest);
}

const TABLES = "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name";
const INDEXES = "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY name";

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'kova-schema-'));
  nativeFile = join(dir, 'native.db');
  execFileSync('sqlite3', [nativeFile], { input: nativeSchemaScript });
  const SQL = await initSqlJs();
  page = new SQL.Database();
  runSchemaSequence(page);
  for (const [kind, sql] of [
    ['table_info', PER_TABLE('table_info')],
    ['foreign_key_list', PER_TABLE('foreign_key_list')],
    ['index_xinfo', PER_INDEX],
  ]) {
    shapes[kind] = { native: cli(sql), page: inPage(sql) };
  }
});

afterAll(() => {
  page.close();
  rmSync(dir, { recursive: true, force: true });
});

describe('in-page schema compared with the native schema', () => {
  it('has the same 38 tables', () => {
    const native = cli(TABLES);
    expect(native).toHaveLength(38);
    expect(inPage(TABLES)).toEqual(native);
  });

  it.each(IN_PAGE_SCHEMA.tables.map((t) => t.name))('%s: same columns, types, defaults, keys and foreign keys', (table) => {
    expect(rowsOf('table_info', 'page', table).length).toBeGreaterThan(0);
    for (const pragma of ['table_info', 'foreign_key_list']) {
      expect(rowsOf(pragma, 'page', table), pragma).toEqual(rowsOf(pragma, 'native', table));
    }
  });

  it('differs in indexes only as declared', () => {
    const native = cli(INDEXES);
    expect(native).toHaveLength(41);
    const omitted = new Set<string>(IN_PAGE_SCHEMA_DIFFERENCES.omittedIndexes);
    const expected = [
      ...native.filter((i) => !omitted.has(String(i.name))),
      ...IN_PAGE_SCHEMA_DIFFERENCES.addedIndexes.map((i) => ({ name: i.name, tbl_name: i.table })),
    ].sort((a, b) => String(a.name).localeCompare(String(b.name)));
    expect(inPage(INDEXES)).toEqual(expected);
    expect(expected).toHaveLength(40);
  });

  it.each(IN_PAGE_SCHEMA.indexes.map((i) => i.name).filter((n) => n !== 'idx_auth_sessions_user'))(
    '%s: same statement, columns and order',
    (index) => {
      expect(rowsOf('index_xinfo', 'page', index).length).toBeGreaterThan(0);
      expect(rowsOf('index_xinfo', 'page', index)).toEqual(rowsOf('index_xinfo', 'native', index));
    },
  );

  it('indexes auth_sessions by account under its own name', () => {
    const columns = (rows: Row[]) => rows.map(({ sql: _sql, ...rest }) => rest);
    expect(columns(rowsOf('index_xinfo', 'page', 'idx_auth_sessions_user'))).toEqual(
      columns(rowsOf('index_xinfo', 'native', 'idx_auth_sessions_account')),
    );
  });

  it('creates auth_users before auth_accounts and holds no index in its table script', () => {
    const order = IN_PAGE_SCHEMA.tables.map((t) => t.name);
    expect(order.indexOf('auth_users')).toBe(order.indexOf('auth_accounts') - 1);
    expect(IN_PAGE_SCHEMA.tableScript).not.toMatch(/CREATE INDEX/i);
    expect(IN_PAGE_SCHEMA.tableScript.startsWith('PRAGMA foreign_keys = ON;')).toBe(true);
  });

  it('enforces foreign keys on the page connection', () => {
    expect(inPage('PRAGMA foreign_keys')).toEqual([{ foreign_keys: 1 }]);
  });

  it('changes nothing when the sequence runs again', () => {
    const shape = () => inPage('SELECT type, name, sql FROM sqlite_master ORDER BY name');
    const before = shape();
    runSchemaSequence(page);
    expect(shape()).toEqual(before);
  });
});
