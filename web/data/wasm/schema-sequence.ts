// Brings any image the page has stored to the current shape, and a new image to its first shape.
// Every step tests the shape first, so the sequence runs on every start.

import type { Database } from 'sql.js';
import { IN_PAGE_SCHEMA, schemaTable } from './inpage-schema';
import { tableColumns } from './schema-script';
import * as columns from './migration-columns';
import { addMissingColumns, columnsOf, hasTable, renameTableIfNeeded } from './sql-shape';
import { copyChatRoomsIntoRooms, copyCustomersIntoContacts } from './legacy-copies';
import { rebuildAuthAccounts, rebuildContactLabels, rebuildLegacyAuthSessions, rebuildTodos } from './table-rebuilds';

function moveAssistantRows(db: Database): void {
  db.run(schemaTable('tenant_assistant_cache').sql);
  db.run(`INSERT OR REPLACE INTO tenant_assistant_cache
  (tenant_id, service_number_id, assistant_id, name, avatar_id, status, update_time)
  SELECT tenant_id, service_number_id, member_id, name, avatar_id, status, update_time
  FROM tenant_members
  WHERE LOWER(COALESCE(type, '')) = 'assistant'
    AND service_number_id IS NOT NULL AND service_number_id != ''
    AND member_id IS NOT NULL AND member_id != ''`);
  db.run("DELETE FROM tenant_members WHERE LOWER(COALESCE(type, '')) = 'assistant'");
}

function migrateChatRooms(db: Database): void {
  const present = columnsOf(db, 'chat_rooms');
  if (present.has('serving_by') && !present.has('agent_name')) {
    db.run('ALTER TABLE chat_rooms RENAME COLUMN serving_by TO agent_name');
  }
  addMissingColumns(db, 'chat_rooms', columns.CHAT_ROOMS_COLUMNS);
}

function migrateTasks(db: Database): void {
  addMissingColumns(db, 'tasks', ['last_message_raw TEXT']);
  if (addMissingColumns(db, 'tasks', ['business_id TEXT']).length > 0) {
    db.run("UPDATE tasks SET business_id = id WHERE business_id IS NULL OR business_id = ''");
  }
  const added = addMissingColumns(db, 'tasks', ['owner_id TEXT', 'owner_name TEXT', 'owner_avatar TEXT']);
  if (added.includes('owner_id')) {
    // Tasks stored before owners were kept must be fetched again from the start.
    db.run("UPDATE user_config SET value = '0' WHERE key = 'sync.cursor.tasks.businessList'");
  }
}

function migrateAuthSessions(db: Database): void {
  const present = columnsOf(db, 'auth_sessions');
  if (present.has('user_id') && !present.has('account_id')) {
    addMissingColumns(db, 'auth_sessions', ['account_id TEXT']);
    db.run('UPDATE auth_sessions SET account_id = user_id WHERE account_id IS NULL');
  }
  addMissingColumns(db, 'auth_sessions', ['current_tenant_id TEXT']);
}

function migrateTenantRelations(db: Database): void {
  if (!hasTable(db, 'tenant_relations')) return;
  addMissingColumns(db, 'tenant_relations', columns.TENANT_RELATIONS_COLUMNS);
  if (hasTable(db, 'auth_sessions')) addMissingColumns(db, 'auth_sessions', ['current_tenant_info TEXT']);
}

/**
 * Every column the table script defines, added where an older image lacks it. Without this an
 * image whose table predates a column fails every statement that names it. NOT NULL, PRIMARY KEY
 * and AUTOINCREMENT cannot be added to a table that exists; they are left out.
 */
function addScriptColumns(db: Database): void {
  for (const table of IN_PAGE_SCHEMA.tables) {
    const definitions = tableColumns(table.sql).map((column) =>
      column.replace(/ NOT NULL/g, '').replace(/ PRIMARY KEY/g, '').replace(/ AUTOINCREMENT/g, ''),
    );
    addMissingColumns(db, table.name, definitions);
  }
}

export function runSchemaSequence(db: Database): void {
  renameTableIfNeeded(db, 'team_conversations', 'tenant_conversations');
  renameTableIfNeeded(db, 'team_messages', 'tenant_messages');
  addMissingColumns(db, 'messages', columns.MESSAGES_COLUMNS);
  db.exec(IN_PAGE_SCHEMA.tableScript);
  db.run('DROP INDEX IF EXISTS idx_team_conversations_updated');
  db.run('DROP INDEX IF EXISTS idx_team_messages_conversation');
  migrateChatRooms(db);
  addMissingColumns(db, 'clients', ['alias TEXT']);
  addMissingColumns(db, 'client_favorites', columns.CLIENT_FAVORITES_COLUMNS);
  addMissingColumns(db, 'vip_contacts', columns.VIP_CONTACTS_COLUMNS);
  addMissingColumns(db, 'customers', columns.CUSTOMERS_COLUMNS);
  addMissingColumns(db, 'contacts', columns.CONTACTS_COLUMNS);
  addMissingColumns(db, 'rooms', columns.ROOMS_COLUMNS);
  addMissingColumns(db, 'room_members', columns.ROOM_MEMBERS_COLUMNS);
  addMissingColumns(db, 'tenant_members', columns.TENANT_MEMBERS_COLUMNS);
  moveAssistantRows(db);
  addMissingColumns(db, 'tenant_member_sync', columns.TENANT_MEMBER_SYNC_COLUMNS);
  addMissingColumns(db, 'service_numbers', columns.SERVICE_NUMBERS_COLUMNS);
  addMissingColumns(db, 'tenant_employee_profiles', columns.TENANT_EMPLOYEE_PROFILES_COLUMNS);
  addMissingColumns(db, 'tenant_employees', columns.TENANT_EMPLOYEES_COLUMNS);
  addMissingColumns(db, 'auth_users', columns.AUTH_USERS_COLUMNS);
  addMissingColumns(db, 'auth_accounts', columns.AUTH_ACCOUNTS_COLUMNS);
  rebuildAuthAccounts(db);
  migrateTasks(db);
  addMissingColumns(db, 'task_messages', ['message_type TEXT', 'attachment_json TEXT']);
  addMissingColumns(db, 'task_members', ['member_status TEXT']);
  addMissingColumns(db, 'line_group_contact_relations', columns.LINE_GROUP_CONTACT_RELATIONS_COLUMNS);
  rebuildTodos(db);
  copyCustomersIntoContacts(db);
  copyChatRoomsIntoRooms(db);
  migrateAuthSessions(db);
  rebuildLegacyAuthSessions(db);
  migrateTenantRelations(db);
  addMissingColumns(db, 'labels', columns.LABELS_COLUMNS);
  rebuildContactLabels(db);
  addScriptColumns(db);
  db.exec(IN_PAGE_SCHEMA.indexScript);
}
