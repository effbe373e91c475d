// Test peer: a DbClient over a real SQLite database file, created with the program's own schema script.
// Every write is saved to the file at once, so the `sqlite3` command-line tool reads back exactly what
// the code under test committed.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import initSqlJs, { type Database, type SqlValue } from 'sql.js';
import type { DbClient, DbParam, DbRow, DbStatement } from '@/transport/db-client';

const SCHEMA = resolve(__dirname, '../../../src/db/schema/schema.sql');

const bind = (params: DbParam[] = []): SqlValue[] =>
  params.map((p) => (p === undefined || p === null ? null : typeof p === 'boolean' ? (p ? 1 : 0) : p));

export class FileDbClient implements DbClient {
  /** Statements run so far, for tests that count what reached the database. */
  readonly log: string[] = [];

  private constructor(
    private readonly db: Database,
    readonly file: string,
    private readonly saveEachWrite: boolean,
  ) {}

  /** `saveEachWrite` false keeps the database in memory until `save` (for benchmarks, where the file copy would dominate). */
  static async open(file: string, options: { saveEachWrite?: boolean } = {}): Promise<FileDbClient> {
    const SQL = await initSqlJs();
    const db = existsSync(file) ? new SQL.Database(readFileSync(file)) : new SQL.Database();
    db.exec(readFileSync(SCHEMA, 'utf8'));
    const client = new FileDbClient(db, file, options.saveEachWrite ?? true);
    client.save();
    return client;
  }

  save(): void {
    writeFileSync(this.file, this.db.export());
  }

  private saved(): void {
    if (this.saveEachWrite) this.save();
  }

  private rows<T>(sql: string, params?: DbParam[]): T[] {
    const statement = this.db.prepare(sql);
    try {
      statement.bind(bind(params));
      const out: T[] = [];
      while (statement.step()) out.push(statement.getAsObject() as T);
      return out;
    } finally {
      statement.free();
    }
  }

  async execute(sql: string, params?: DbParam[]): Promise<number> {
    this.log.push(sql);
    this.db.run(sql, bind(params));
    const changed = this.db.getRowsModified();
    this.saved();
    return changed;
  }

  async query<T extends DbRow = DbRow>(sql: string, params?: DbParam[]): Promise<T[]> {
    return this.rows<T>(sql, params);
  }

  async queryOne<T extends DbRow = DbRow>(sql: string, params?: DbParam[]): Promise<T | null> {
    return this.rows<T>(sql, params)[0] ?? null;
  }

  async queryAll(statements: DbStatement[]): Promise<DbRow[][]> {
    this.log.push(`queryAll ${statements.length}`);
    return statements.map((s) => this.rows<DbRow>(s.sql, s.params));
  }

  async executeBatch(statements: DbStatement[]): Promise<void> {
    this.log.push(...statements.map((s) => s.sql));
    this.db.exec('BEGIN');
    try {
      for (const s of statements) this.db.run(s.sql, bind(s.params));
      this.db.exec('COMMIT');
    } catch (error) {
      this.db.exec('ROLLBACK');
      throw error;
    }
    this.saved();
  }

  async close(): Promise<void> {
    this.db.close();
  }
}

/** Rows of `sql` as the sqlite3 command-line tool reads them from the file. */
export function sqliteRows<T = Record<string, unknown>>(file: string, sql: string): T[] {
  const out = execFileSync('sqlite3', ['-json', file, sql], { encoding: 'utf8' }).trim();
  return out ? (JSON.parse(out) as T[]) : [];
}

export function sqliteValue(file: string, sql: string): unknown {
  const rows = sqliteRows<Record<string, unknown>>(file, sql);
  const first = rows[0];
  return first ? Object.values(first)[0] : undefined;
}
