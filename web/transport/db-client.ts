// The one interface through which the workspace reaches its local database, whichever engine
// stands behind it (the shell's native store or SQLite compiled to WebAssembly in the page).

/** A value bound to a statement placeholder; `undefined` inside a list travels as null. */
export type DbParam = string | number | boolean | null | undefined;

/** One result row, keyed by column name. */
export type DbRow = Record<string, unknown>;

export interface DbStatement {
  sql: string;
  params: DbParam[];
}

export interface DbClient {
  /** Runs one statement and answers the number of rows it changed. */
  execute(sql: string, params?: DbParam[]): Promise<number>;
  query<T extends DbRow = DbRow>(sql: string, params?: DbParam[]): Promise<T[]>;
  queryOne<T extends DbRow = DbRow>(sql: string, params?: DbParam[]): Promise<T | null>;
  /** Runs several reads in one trip and one read transaction (one view of the file): each statement's rows, in order. */
  queryAll(statements: DbStatement[]): Promise<DbRow[][]>;
  /** Runs every statement in one transaction: all of them or none. */
  executeBatch(statements: DbStatement[]): Promise<void>;
  close?(): Promise<void>;
}
