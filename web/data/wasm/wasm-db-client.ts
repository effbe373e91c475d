// DbClient of the plain browser: SQLite in the page, its image kept in IndexedDB. Writes are
// saved after a quiet second, and at once when the page is hidden or about to be left, so closing
// the tab loses nothing that was written before. The first chance to save on leaving is
// `beforeunload`: the old page lives on while the next one loads, which gives the IndexedDB
// transaction time to commit; by `pagehide` the page may be torn down before it does.

import type { Database, SqlValue } from 'sql.js';
import type { DbClient, DbParam, DbRow, DbStatement } from '@/transport/db-client';
import { BACKUP_KEY, openImageStore, type ImageStore } from './image-store';
import { runSchemaSequence } from './schema-sequence';
import { loadSqlEngine } from './sql-engine';
import { inTransaction, queryRows } from './sql-shape';

export const SAVE_DELAY_MS = 1000;

export interface WasmDbClientOptions {
  dbName?: string;
}

function toSqlValues(params: DbParam[]): SqlValue[] {
  return params.map((p) => {
    if (p === undefined || p === null) return null;
    if (typeof p === 'boolean') return p ? 1 : 0;
    return p;
  });
}

interface OpenState {
  db: Database;
  store: ImageStore;
}

export class WasmDbClient implements DbClient {
  readonly dbName: string;
  private state: OpenState | null = null;
  private initRun: Promise<OpenState> | null = null;
  private saveTimer: ReturnType<typeof setTimeout> | null = null;
  /** Whether the image in memory holds writes that no save has taken yet. */
  private unsaved = false;
  private readonly flushOnLeave = (): void => {
    if (!this.unsaved) return;
    void this.saveNow().catch((error: unknown) => console.error('[DB] Failed to save database:', error));
  };
  private readonly flushWhenHidden = (): void => {
    if (document.visibilityState === 'hidden') this.flushOnLeave();
  };

  constructor(options: WasmDbClientOptions = {}) {
    const name = options.dbName?.trim() ?? '';
    this.dbName = name === '' ? 'kova' : name;
  }

  async execute(sql: string, params: DbParam[] = []): Promise<number> {
    const { db } = await this.ready();
    db.run(sql, toSqlValues(params));
    this.scheduleSave();
    return db.getRowsModified();
  }

  async query<T extends DbRow = DbRow>(sql: string, params: DbParam[] = []): Promise<T[]> {
    const { db } = await this.ready();
    return queryRows(db, sql, toSqlValues(params)) as T[];
  }

  async queryOne<T extends DbRow = DbRow>(sql: string, params: DbParam[] = []): Promise<T | null> {
    const rows = await this.query<T>(sql, params);
    return rows[0] ?? null;
  }

  /** The page holds the only connection and runs the statements back to back: they see one state of the file. */
  async queryAll(statements: DbStatement[]): Promise<DbRow[][]> {
    const { db } = await this.ready();
    return statements.map((s) => queryRows(db, s.sql, toSqlValues(s.params)) as DbRow[]);
  }

  async executeBatch(statements: DbStatement[]): Promise<void> {
    const { db } = await this.ready();
    inTransaction(db, () => {
      for (const s of statements) db.run(s.sql, toSqlValues(s.params));
    });
    this.scheduleSave();
  }

  async close(): Promise<void> {
    this.cancelSave();
    if (this.initRun) await this.initRun.catch(() => undefined);
    const state = this.state;
    if (!state) return;
    this.state = null;
    this.initRun = null;
    this.watchPage(false);
    try {
      const image = state.db.export();
      state.db.close();
      await state.store.write(image);
    } finally {
      state.store.close();
    }
  }

  /** Stores the current image now; a pending debounced save is folded into this one. */
  async saveNow(): Promise<void> {
    this.cancelSave();
    const state = this.state;
    if (!state) return;
    this.unsaved = false;
    try {
      await state.store.write(state.db.export());
    } catch (error) {
      this.unsaved = true;
      throw error;
    }
  }

  private ready(): Promise<OpenState> {
    if (this.state) return Promise.resolve(this.state);
    if (!this.initRun) this.initRun = this.initialise();
    return this.initRun;
  }

  private async initialise(): Promise<OpenState> {
    const engine = await loadSqlEngine();
    const store = await openImageStore(this.dbName);
    try {
      const db = (await this.openStored(store)) ?? this.openEmpty(new engine.Database());
      this.state = { db, store };
    } catch (error) {
      store.close();
      throw error;
    }
    this.watchPage(true);
    this.scheduleSave();
    return this.state;
  }

  /** The stored image brought to the current shape, or null when there is none or it is unusable. */
  private async openStored(store: ImageStore): Promise<Database | null> {
    const image = await store.read();
    if (!image) return null;
    const engine = await loadSqlEngine();
    let db: Database | null = null;
    try {
      db = new engine.Database(image);
      runSchemaSequence(db);
      return db;
    } catch (error) {
      console.warn('[DB] Failed to load existing database, recreating:', error);
      db?.close();
      // The unusable image is kept aside before the next save overwrites it.
      await store.write(image, BACKUP_KEY);
      return null;
    }
  }

  private openEmpty(db: Database): Database {
    try {
      runSchemaSequence(db);
      return db;
    } catch (error) {
      db.close();
      throw error;
    }
  }

  private scheduleSave(): void {
    this.unsaved = true;
    this.cancelSave();
    this.saveTimer = setTimeout(() => {
      this.saveTimer = null;
      this.flushOnLeave();
    }, SAVE_DELAY_MS);
  }

  private cancelSave(): void {
    if (this.saveTimer !== null) clearTimeout(this.saveTimer);
    this.saveTimer = null;
  }

  private watchPage(on: boolean): void {
    if (typeof window === 'undefined') return;
    const method = on ? 'addEventListener' : 'removeEventListener';
    window[method]('beforeunload', this.flushOnLeave);
    window[method]('pagehide', this.flushOnLeave);
    document[method]('visibilitychange', this.flushWhenHidden);
  }
}
