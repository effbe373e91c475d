// Reading and changing the shape of the page's database: the primitives of its migrations.
// Table and column names come only from built-in constants; they are still checked and quoted.

import type { Database, SqlValue } from 'sql.js';

/** The current time in whole seconds, times 1000: the schema's default for local write times. */
export const NOW_MS = "(strftime('%s', 'now') * 1000)";

const IDENTIFIER = /^[A-Za-z_][A-Za-z0-9_]*$/;

export function quoteIdentifier(name: string): string {
  if (!IDENTIFIER.test(name)) throw new Error(`Invalid SQL identifier: ${name}`);
  return `"${name}"`;
}

export function queryRows(db: Database, sql: string, params: SqlValue[] = []): Record<string, SqlValue>[] {
  const stmt = db.prepare(sql);
  try {
    stmt.bind(params);
    const rows: Record<string, SqlValue>[] = [];
    while (stmt.step()) rows.push(stmt.getAsObject());
    return rows;
  } finally {
    stmt.free();
  }
}

export function hasTable(db: Database, table: string): boolean {
  return queryRows(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", [table]).length > 0;
}

export function columnsOf(db: Database, table: string): Set<string> {
  const rows = queryRows(db, `PRAGMA table_info(${quoteIdentifier(table)})`);
  return new Set(rows.map((r) => String(r.name)));
}

function hasRows(db: Database, table: string): boolean {
  return queryRows(db, `SELECT 1 FROM ${quoteIdentifier(table)} LIMIT 1`).length > 0;
}

/** "name TYPE ..." → [name, "TYPE ..."]. */
export function splitColumn(column: string): [string, string] {
  const at = column.indexOf(' ');
  return [column.slice(0, at), column.slice(at + 1).trim()];
}

const EXPRESSION_DEFAULT = /\sDEFAULT\s+(\(.*\))\s*$/i;

/**
 * Adds the column when it is missing. SQLite refuses an expression default on a table that holds
 * rows; such a column is added with a constant default and then filled with the expression, so the
 * database still opens and every row gets the value the expression gives.
 */
function addColumn(db: Database, table: string, name: string, definition: string): void {
  const alter = `ALTER TABLE ${quoteIdentifier(table)} ADD COLUMN ${quoteIdentifier(name)}`;
  const expression = EXPRESSION_DEFAULT.exec(definition);
  if (!expression || !hasRows(db, table)) {
    db.run(`${alter} ${definition}`);
    return;
  }
  const constantDefinition = definition.replace(EXPRESSION_DEFAULT, ' DEFAULT 0');
  db.run(`${alter} ${constantDefinition}`);
  db.run(`UPDATE ${quoteIdentifier(table)} SET ${quoteIdentifier(name)} = ${expression[1]}`);
}

/**
 * Adds each missing column in order, only when the table exists. Answers the names it added.
 */
export function addMissingColumns(db: Database, table: string, columns: readonly string[]): string[] {
  const present = columnsOf(db, table);
  if (present.size === 0) return [];
  const added: string[] = [];
  for (const column of columns) {
    const [name, definition] = splitColumn(column);
    if (present.has(name)) continue;
    addColumn(db, table, name, definition);
    present.add(name);
    added.push(name);
  }
  return added;
}

export function renameTableIfNeeded(db: Database, from: string, to: string): void {
  if (!hasTable(db, to) && hasTable(db, from)) {
    db.run(`ALTER TABLE ${quoteIdentifier(from)} RENAME TO ${quoteIdentifier(to)}`);
  }
}

/** Runs the statements in one transaction: a failure leaves the database as it was. */
export function inTransaction(db: Database, work: () => void): void {
  db.run('BEGIN TRANSACTION');
  try {
    work();
    db.run('COMMIT');
  } catch (error) {
    // SQLite may already have ended the transaction itself; the first failure is the one to report.
    try {
      db.run('ROLLBACK');
    } catch {
      /* no transaction left to roll back */
    }
    throw error;
  }
}
