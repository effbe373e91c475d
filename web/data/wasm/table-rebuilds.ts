// Tables whose shape changed too much for ALTER TABLE are copied into a new table. Each rebuild
// runs in one transaction, so an image never holds a half-built table.

import type { Database, SqlValue } from 'sql.js';
import { IN_PAGE_SCHEMA, schemaTable } from './inpage-schema';
import { tableColumns } from './schema-script';
import { columnsOf, inTransaction, NOW_MS, queryRows, quoteIdentifier } from './sql-shape';

function createStatementAs(table: string, newName: string): string {
  return schemaTable(table).sql.replace(/^CREATE TABLE IF NOT EXISTS\s+\w+\s*\(/i, `CREATE TABLE ${quoteIdentifier(newName)} (`);
}

function createIndexes(db: Database, names: readonly string[]): void {
  for (const name of names) {
    const index = IN_PAGE_SCHEMA.indexes.find((i) => i.name === name);
    if (!index) throw new Error(`No index ${name} in the schema script`);
    db.run(index.sql);
  }
}

function swapIn(db: Database, table: string, rebuilt: string): void {
  db.run(`DROP TABLE ${quoteIdentifier(table)}`);
  db.run(`ALTER TABLE ${quoteIdentifier(rebuilt)} RENAME TO ${quoteIdentifier(table)}`);
}

/** Drops the legacy sync columns of auth_accounts; NULLs in NOT NULL columns get their defaults. */
export function rebuildAuthAccounts(db: Database): void {
  const present = columnsOf(db, 'auth_accounts');
  if (!present.has('synced_at') && !present.has('is_deleted')) return;
  db.run('DROP TABLE IF EXISTS auth_accounts_v2');
  inTransaction(db, () => {
    db.run(createStatementAs('auth_accounts', 'auth_accounts_v2'));
    db.run(`INSERT OR REPLACE INTO auth_accounts_v2
  (id, name, mobile, country_code, login_type, online_id, person_room_id, system_account_id,
   login_status, is_mute, account_type, is_initial, updated_at)
  SELECT id, COALESCE(name, ''), mobile, country_code, login_type, online_id, person_room_id,
   system_account_id, login_status, COALESCE(is_mute, 0), account_type, COALESCE(is_initial, 0),
   COALESCE(updated_at, ${NOW_MS})
  FROM auth_accounts WHERE id IS NOT NULL`);
    swapIn(db, 'auth_accounts', 'auth_accounts_v2');
  });
}

const TODOS_LEGACY = ['content', 'created_at', 'updated_at', 'reminder_time', 'client_id', 'task_id', 'message_id', 'is_deleted'];
const TODOS_CURRENT = ['create_time', 'update_time', 'delete_time', 'title', 'remind_time', 'account_id', 'tenant_id'];

/** The account and tenant that legacy memos belonged to: the signed-in user of that time. */
function legacyTodoOwner(db: Database): [SqlValue, SqlValue] {
  const user = queryRows(db, "SELECT value FROM user_config WHERE key = 'current_user_id'")[0]?.value ?? null;
  if (user === null) return ['', ''];
  const sessions = columnsOf(db, 'auth_sessions');
  if (!sessions.has('account_id') || !sessions.has('current_tenant_id')) return [user, ''];
  const tenant = queryRows(db, 'SELECT current_tenant_id FROM auth_sessions WHERE account_id = ? LIMIT 1', [user])[0];
  return [user, tenant?.current_tenant_id ?? ''];
}

function todosSelect(present: Set<string>, legacy: boolean): string {
  const col = (name: string): string => (present.has(name) ? quoteIdentifier(name) : 'NULL');
  if (!legacy) {
    return `${['id', 'create_time', 'update_time', 'delete_time', 'title', 'remind_time', 'status', 'account_id', 'tenant_id', 'room_id', 'synced_at'].map(col).join(', ')}`;
  }
  const deleteTime = present.has('is_deleted')
    ? `CASE WHEN is_deleted = 1 THEN COALESCE(${col('updated_at')}, ${col('created_at')}) END`
    : 'NULL';
  const status = `CASE ${col('status')} WHEN 'completed' THEN 'Done' WHEN 'pending' THEN 'Progress' ELSE ${col('status')} END`;
  return [col('id'), col('created_at'), col('updated_at'), deleteTime, col('content'), col('reminder_time'), status, '?', '?', col('room_id'), col('synced_at')].join(', ');
}

/** Memos of older images move into the current todos shape. */
export function rebuildTodos(db: Database): void {
  const present = columnsOf(db, 'todos');
  if (present.size === 0) return;
  const legacy = TODOS_LEGACY.some((c) => present.has(c));
  const current = TODOS_CURRENT.every((c) => present.has(c));
  if (current && !legacy) return;
  const owner = legacy ? legacyTodoOwner(db) : [];
  inTransaction(db, () => {
    for (const index of ['idx_todos_status', 'idx_todos_reminder', 'idx_todos_tenant_status', 'idx_todos_tenant_reminder']) {
      db.run(`DROP INDEX IF EXISTS ${quoteIdentifier(index)}`);
    }
    db.run(createStatementAs('todos', 'todos_v2'));
    db.run(
      `INSERT OR REPLACE INTO todos_v2
  (id, create_time, update_time, delete_time, title, remind_time, status, account_id, tenant_id, room_id, synced_at)
  SELECT ${todosSelect(present, legacy)} FROM todos`,
      owner,
    );
    swapIn(db, 'todos', 'todos_v2');
    createIndexes(db, ['idx_todos_tenant_status', 'idx_todos_tenant_reminder']);
  });
}

const CONTACT_LABELS_CURRENT = ['label_id', 'contact_id', 'tenant_id', 'service_number_id', 'status', 'create_time', 'update_time', 'updated_at', 'synced_at'];

/** Label links of older images keep only which label belongs to which contact. */
export function rebuildContactLabels(db: Database): void {
  const present = columnsOf(db, 'contact_labels');
  if (CONTACT_LABELS_CURRENT.every((c) => present.has(c))) return;
  inTransaction(db, () => {
    db.run(createStatementAs('contact_labels', 'contact_labels_v2'));
    if (present.has('label_id') && present.has('contact_id')) {
      db.run(`INSERT OR IGNORE INTO contact_labels_v2 (label_id, contact_id, updated_at)
  SELECT label_id, contact_id, ${NOW_MS} FROM contact_labels
  WHERE label_id IS NOT NULL AND contact_id IS NOT NULL`);
    }
    swapIn(db, 'contact_labels', 'contact_labels_v2');
    db.run('DROP INDEX IF EXISTS idx_contact_labels_label');
    createIndexes(db, ['idx_contact_labels_label', 'idx_contact_labels_contact_scope', 'idx_contact_labels_scope_status']);
  });
}

/**
 * Sessions of the shape keyed by user keep their rows but lose the required user_id column, which
 * would otherwise refuse every session written in the current shape.
 */
export function rebuildLegacyAuthSessions(db: Database): void {
  const present = columnsOf(db, 'auth_sessions');
  if (!present.has('user_id')) return;
  const wanted = tableColumns(createStatementAs('auth_sessions', 'auth_sessions')).map((c) => c.split(' ')[0]);
  const shared = wanted.filter((c) => present.has(c)).map(quoteIdentifier).join(', ');
  inTransaction(db, () => {
    db.run(createStatementAs('auth_sessions', 'auth_sessions_v2'));
    db.run(`INSERT OR IGNORE INTO auth_sessions_v2 (${shared}) SELECT ${shared} FROM auth_sessions`);
    swapIn(db, 'auth_sessions', 'auth_sessions_v2');
  });
}
