// The database inspector's reads of the account's database: its tables with their row counts, a
// table's columns and pages of its rows, and whatever SQL the user types (a developer's tool).
import type { DbClient, DbRow } from '@/transport/db-client';

export const TABLE_NAME_REFUSED = '表名僅支持字母、數字、下劃線';

/** Only plain names are ever put into generated SQL, and always quoted. */
export function quotedTableName(name: string): string {
  if (!/^[A-Za-z0-9_]+$/.test(name)) throw new Error(TABLE_NAME_REFUSED);
  return `"${name}"`;
}

export interface TableColumn {
  cid: number;
  name: string;
  type: string;
  notnull: number;
  dflt_value: unknown;
  pk: number;
}

export interface TablePage {
  rows: DbRow[];
  columns: string[];
  total: number;
}

export interface SqlResult {
  rows: DbRow[];
  columns: string[];
  durationMs: number;
}

export const columnsOf = (rows: readonly DbRow[]): string[] => (rows.length ? Object.keys(rows[0]) : []);

export function createDbInspector(db: DbClient, now: () => number = () => performance.now()) {
  async function count(table: string): Promise<number> {
    const row = await db.queryOne<{ count: number }>(`SELECT COUNT(*) as count FROM ${quotedTableName(table)}`);
    return Number(row?.count ?? 0);
  }

  return {
    async listTables(): Promise<string[]> {
      const rows = await db.query<{ name: string }>("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
      return rows.map((row) => row.name);
    },

    /** Row counts per table; a table that cannot be counted shows 0. */
    async countTables(tables: readonly string[]): Promise<Record<string, number>> {
      const counts = await Promise.all(tables.map((table) => count(table).catch(() => 0)));
      return Object.fromEntries(tables.map((table, i) => [table, counts[i]]));
    },

    tableInfo(table: string): Promise<TableColumn[]> {
      return db.query<TableColumn & DbRow>(`PRAGMA table_info(${quotedTableName(table)})`);
    },

    async tablePage(table: string, limit: number, offset: number): Promise<TablePage> {
      const name = quotedTableName(table);
      const total = await count(table);
      const rows = await db.query(`SELECT * FROM ${name} LIMIT ? OFFSET ?`, [limit, offset]);
      return { rows, columns: columnsOf(rows), total };
    },

    /** Runs the user's text as typed; blank text touches nothing. */
    async runSql(text: string): Promise<SqlResult> {
      const sql = text.trim();
      if (!sql) return { rows: [], columns: [], durationMs: 0 };
      const started = now();
      const rows = await db.query(sql);
      return { rows, columns: columnsOf(rows), durationMs: Math.round(now() - started) };
    },
  };
}

export type DbInspector = ReturnType<typeof createDbInspector>;
