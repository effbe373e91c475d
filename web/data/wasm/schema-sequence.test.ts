// Older images brought to the current shape: no row lost, the shape of a new image reached, and a
// second run changing nothing.

import initSqlJs, { type Database, type SqlJsStatic } from 'sql.js';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { IN_PAGE_SCHEMA } from './inpage-schema';
import { runSchemaSequence } from './schema-sequence';

// Each database here runs real SQLite in WebAssembly; a loaded machine needs more than the defaults.
vi.setConfig({ testTimeout: 30_000, hookTimeout: 60_000 });

let SQL: SqlJsStatic;

beforeAll(async () => {
  SQL = await initSqlJs();
});

/** The current statement of a table, optionally under another name. */
function current(table: string, as = table): string {
  const found = IN_PAGE_SCHEMA.tables.find((t) => t.name === table)!;
  return found.sql.replace(`CREATE TABLE IF NOT EXISTS ${table} (`, `CREATE TABLE ${as} (`);
}

function rows(db: Database, sql: string): Record<string, unknown>[] {
  const result = db.exec(sql)[0];
  if (!result) return [];
  return result.values.map((values) => Object.fromEntries(result.columns.map((c, i) => [c, values[i]])));
}

/** Column names and types of every table: the shape that repositories rely on. */
function shape(db: Database): Record<string, string[]> {
  const out: Record<string, string[]> = {};
  for (const { name } of rows(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    out[String(name)] = rows(db, `PRAGMA table_info("${String(name)}")`)
      .map((c) => `${String(c.name)} ${String(c.type)}`)
      .sort();
  }
  return out;
}

function indexNames(db: Database): string[] {
  return rows(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name").map((r) => String(r.name));
}

interface LegacyCase {
  name: string;
  setup: string;
  checks: [string, Record<string, unknown>[]][];
}

const cases: LegacyCase[] = [
  {
    name: 'team tables renamed with their rows and index names',
    setup: `${current('tenant_conversations', 'team_conversations')};
      ${current('tenant_messages', 'team_messages').replace('REFERENCES tenant_conversations', 'REFERENCES team_conversations')};
      CREATE INDEX idx_team_conversations_updated ON team_conversations(updated_at);
      CREATE INDEX idx_team_messages_conversation ON team_messages(conversation_id, timestamp);
      INSERT INTO team_conversations (id, customer) VALUES ('c1', 'Ann');
      INSERT INTO team_messages (id, conversation_id, type) VALUES ('m1', 'c1', 'text');`,
    checks: [
      ['SELECT id, customer FROM tenant_conversations', [{ id: 'c1', customer: 'Ann' }]],
      ['SELECT id, conversation_id FROM tenant_messages', [{ id: 'm1', conversation_id: 'c1' }]],
      ["SELECT name FROM sqlite_master WHERE name LIKE '%team%'", []],
    ],
  },
  {
    name: 'legacy memos become todos',
    setup: `${current('user_config')}; ${current('auth_sessions')};
      INSERT INTO user_config (key, value) VALUES ('current_user_id', 'u1');
      INSERT INTO auth_sessions (id, account_id, token, current_tenant_id, created_at, updated_at) VALUES ('s', 'u1', 't', 'ten1', 1, 1);
      CREATE TABLE todos (id TEXT PRIMARY KEY, content TEXT, status TEXT, reminder_time INTEGER, created_at INTEGER,
        updated_at INTEGER, is_deleted INTEGER, room_id TEXT, synced_at INTEGER);
      CREATE INDEX idx_todos_status ON todos(status);
      INSERT INTO todos VALUES ('t1', 'buy', 'completed', 5, 100, 200, 1, 'r', 9);
      INSERT INTO todos VALUES ('t2', 'call', 'pending', NULL, 100, NULL, 0, NULL, NULL);
      INSERT INTO todos VALUES ('t3', 'mail', 'later', NULL, 300, NULL, 1, NULL, NULL);`,
    checks: [
      [
        'SELECT id, title, status, create_time, update_time, delete_time, remind_time, account_id, tenant_id, room_id, synced_at FROM todos ORDER BY id',
        [
          { id: 't1', title: 'buy', status: 'Done', create_time: 100, update_time: 200, delete_time: 200, remind_time: 5, account_id: 'u1', tenant_id: 'ten1', room_id: 'r', synced_at: 9 },
          { id: 't2', title: 'call', status: 'Progress', create_time: 100, update_time: null, delete_time: null, remind_time: null, account_id: 'u1', tenant_id: 'ten1', room_id: null, synced_at: null },
          { id: 't3', title: 'mail', status: 'later', create_time: 300, update_time: null, delete_time: 300, remind_time: null, account_id: 'u1', tenant_id: 'ten1', room_id: null, synced_at: null },
        ],
      ],
      ["SELECT name FROM sqlite_master WHERE name = 'idx_todos_status'", []],
    ],
  },
  {
    name: 'memos without a signed-in user get empty owners',
    setup: `CREATE TABLE todos (id TEXT PRIMARY KEY, content TEXT);
      INSERT INTO todos VALUES ('t1', 'x');`,
    checks: [['SELECT id, title, status, account_id, tenant_id FROM todos', [{ id: 't1', title: 'x', status: null, account_id: '', tenant_id: '' }]]],
  },
  {
    name: 'chat rooms: serving_by renamed, rooms copied with their time in milliseconds',
    setup: `CREATE TABLE chat_rooms (id TEXT PRIMARY KEY, name TEXT NOT NULL, status TEXT NOT NULL, room_type TEXT NOT NULL,
        serving_by TEXT, update_time TEXT, customer_id TEXT, updated_at INTEGER);
      INSERT INTO chat_rooms VALUES ('r1', 'Room', 'open', 'service', 'Agent Li', '2024-01-02T03:04:05Z', 'cu1', NULL);
      INSERT INTO chat_rooms VALUES ('r2', 'Other', 'open', 'group', NULL, 'not a date', NULL, 7);`,
    checks: [
      ['SELECT id, agent_name, has_failed FROM chat_rooms ORDER BY id', [{ id: 'r1', agent_name: 'Agent Li', has_failed: 0 }, { id: 'r2', agent_name: null, has_failed: 0 }]],
      [
        'SELECT id, name, type, update_time, contact_id, updated_at > 0 AS stamped FROM rooms ORDER BY id',
        [
          { id: 'r1', name: 'Room', type: 'service', update_time: Date.UTC(2024, 0, 2, 3, 4, 5), contact_id: 'cu1', stamped: 1 },
          { id: 'r2', name: 'Other', type: 'group', update_time: null, contact_id: null, stamped: 1 },
        ],
      ],
    ],
  },
  {
    name: 'labels with rows gain their time columns, filled',
    setup: `CREATE TABLE labels (id TEXT PRIMARY KEY, name TEXT);
      INSERT INTO labels VALUES ('l1', 'VIP');`,
    checks: [["SELECT id, name, created_at > 1600000000000 AS c, updated_at > 1600000000000 AS u FROM labels", [{ id: 'l1', name: 'VIP', c: 1, u: 1 }]]],
  },
  {
    name: 'line group relations with rows gain updated_at, filled',
    setup: `CREATE TABLE line_group_contact_relations (service_number_id TEXT NOT NULL, line_group_id TEXT NOT NULL,
        contact_id TEXT NOT NULL, PRIMARY KEY (service_number_id, line_group_id, contact_id));
      INSERT INTO line_group_contact_relations VALUES ('s', 'g', 'c');`,
    checks: [['SELECT contact_id, updated_at > 0 AS u, status FROM line_group_contact_relations', [{ contact_id: 'c', u: 1, status: null }]]],
  },
  {
    name: 'accounts with sync columns rebuilt, nulls in required columns defaulted',
    setup: `CREATE TABLE auth_accounts (id TEXT PRIMARY KEY, name TEXT, mobile TEXT, is_mute INTEGER, updated_at INTEGER,
        synced_at INTEGER, is_deleted INTEGER);
      INSERT INTO auth_accounts VALUES ('a1', NULL, '0912', NULL, NULL, 5, 0);
      INSERT INTO auth_accounts VALUES ('a2', 'Bo', NULL, 1, 7, 5, 1);`,
    checks: [
      [
        'SELECT id, name, mobile, is_mute, is_initial, updated_at > 0 AS u FROM auth_accounts ORDER BY id',
        [
          { id: 'a1', name: '', mobile: '0912', is_mute: 0, is_initial: 0, u: 1 },
          { id: 'a2', name: 'Bo', mobile: null, is_mute: 1, is_initial: 0, u: 1 },
        ],
      ],
      ["SELECT count(*) AS n FROM pragma_table_info('auth_accounts') WHERE name IN ('synced_at', 'is_deleted')", [{ n: 0 }]],
      ["SELECT name FROM sqlite_master WHERE name = 'auth_accounts_v2'", []],
    ],
  },
  {
    name: 'tasks get business ids and restart their synchronisation when owners are added',
    setup: `${current('user_config')};
      INSERT INTO user_config (key, value) VALUES ('sync.cursor.tasks.businessList', '12345');
      CREATE TABLE tasks (id TEXT PRIMARY KEY, task_number INTEGER NOT NULL, task_name TEXT NOT NULL, status TEXT NOT NULL,
        task_room_id TEXT NOT NULL, created_at INTEGER NOT NULL, last_update_time INTEGER NOT NULL, customer_id TEXT, updated_at INTEGER);
      INSERT INTO tasks VALUES ('k1', 1, 'T', 'in_progress', 'room', 1, 1, NULL, 1);`,
    checks: [
      ['SELECT id, business_id, owner_id FROM tasks', [{ id: 'k1', business_id: 'k1', owner_id: null }]],
      ["SELECT value FROM user_config WHERE key = 'sync.cursor.tasks.businessList'", [{ value: '0' }]],
    ],
  },
  {
    name: 'assistant members move to the assistant cache',
    setup: `CREATE TABLE tenant_members (member_id TEXT NOT NULL, tenant_id TEXT NOT NULL, room_id TEXT NOT NULL,
        service_number_id TEXT, name TEXT, type TEXT, PRIMARY KEY (tenant_id, member_id));
      INSERT INTO tenant_members VALUES ('m1', 't', 'r', 'sn', 'Bot', 'Assistant');
      INSERT INTO tenant_members VALUES ('m2', 't', 'r', '', 'Lost', 'ASSISTANT');
      INSERT INTO tenant_members VALUES ('m3', 't', 'r', 'sn', 'Ann', 'member');`,
    checks: [
      ['SELECT tenant_id, service_number_id, assistant_id, name FROM tenant_assistant_cache', [{ tenant_id: 't', service_number_id: 'sn', assistant_id: 'm1', name: 'Bot' }]],
      ['SELECT member_id FROM tenant_members', [{ member_id: 'm3' }]],
    ],
  },
  {
    name: 'customers overwrite contacts of the same id',
    setup: `${current('contacts')};
      CREATE TABLE customers (id TEXT PRIMARY KEY, name TEXT NOT NULL, phone TEXT, remark_name TEXT, updated_at INTEGER);
      INSERT INTO contacts (id, name, gender, updated_at) VALUES ('c1', 'Old', 'f', 1);
      INSERT INTO contacts (id, name, gender, updated_at) VALUES ('c2', 'Kept', 'm', 1);
      INSERT INTO customers VALUES ('c1', 'New', '0912', 'Nick', NULL);`,
    checks: [
      [
        'SELECT id, name, phone, alias, gender, updated_at > 0 AS u FROM contacts ORDER BY id',
        [
          { id: 'c1', name: 'New', phone: '0912', alias: 'Nick', gender: null, u: 1 },
          { id: 'c2', name: 'Kept', phone: null, alias: null, gender: 'm', u: 1 },
        ],
      ],
    ],
  },
  {
    name: 'label links of an old shape keep which label belongs to which contact',
    setup: `CREATE TABLE contact_labels (label_id TEXT, contact_id TEXT, created_at INTEGER);
      INSERT INTO contact_labels VALUES ('l1', 'c1', 5);
      INSERT INTO contact_labels VALUES ('l2', NULL, 5);`,
    checks: [['SELECT label_id, contact_id, tenant_id, updated_at > 0 AS u FROM contact_labels', [{ label_id: 'l1', contact_id: 'c1', tenant_id: null, u: 1 }]]],
  },
  {
    name: 'sessions keyed by user gain the account id',
    setup: `CREATE TABLE auth_sessions (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, token TEXT NOT NULL, created_at INTEGER NOT NULL,
        updated_at INTEGER NOT NULL);
      INSERT INTO auth_sessions VALUES ('s1', 'u1', 'tok', 1, 2);`,
    checks: [['SELECT id, account_id, current_tenant_id FROM auth_sessions', [{ id: 's1', account_id: 'u1', current_tenant_id: null }]]],
  },
  {
    name: 'messages of an old shape gain their columns',
    setup: `CREATE TABLE messages (id TEXT PRIMARY KEY, content TEXT);
      INSERT INTO messages VALUES ('m1', 'hi');`,
    checks: [['SELECT id, content, room_id, content_type, status, send_time FROM messages', [{ id: 'm1', content: 'hi', room_id: '', content_type: 'text', status: 'sent', send_time: 0 }]]],
  },
];

describe('schema sequence on older images', () => {
  it.each(cases)('$name', ({ setup, checks }) => {
    const fresh = new SQL.Database();
    runSchemaSequence(fresh);
    const db = new SQL.Database();
    db.exec(setup);
    runSchemaSequence(db);
    for (const [sql, expected] of checks) expect(rows(db, sql), sql).toEqual(expected);
    expect(shape(db)).toEqual(shape(fresh));
    expect(indexNames(db)).toEqual(indexNames(fresh));
    const before = rows(db, 'SELECT type, name, sql FROM sqlite_master ORDER BY name');
    runSchemaSequence(db);
    expect(rows(db, 'SELECT type, name, sql FROM sqlite_master ORDER BY name')).toEqual(before);
    db.close();
    fresh.close();
  });
});
