import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DATA_PROFILE_TABLES, ensureDataProfile, storedProfile } from './data-profile';
import { WasmDbClient } from './wasm/wasm-db-client';

// Each database here runs real SQLite in WebAssembly; a loaded machine needs more than the defaults.
vi.setConfig({ testTimeout: 30_000, hookTimeout: 60_000 });

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
});

async function seeded(): Promise<WasmDbClient> {
  const client = new WasmDbClient({ dbName: 'profile' });
  await client.executeBatch([
    { sql: "INSERT INTO messages (id, room_id, content_type, send_time) VALUES ('m', 'r', 'text', 1)", params: [] },
    { sql: "INSERT INTO chat_rooms (id, name, status, room_type) VALUES ('r', 'n', 's', 't')", params: [] },
    { sql: "INSERT INTO contacts (id) VALUES ('c')", params: [] },
    { sql: "INSERT INTO auth_accounts (id, name) VALUES ('a', 'n')", params: [] },
    { sql: "INSERT INTO user_config (key, value) VALUES ('sync.cursor.todos.todoList:t:a', '1700000000000')", params: [] },
    { sql: "INSERT INTO user_config (key, value) VALUES ('current_user_id', 'a')", params: [] },
  ]);
  return client;
}

const count = async (client: WasmDbClient, table: string) =>
  (await client.queryOne<{ n: number }>(`SELECT count(*) AS n FROM ${table}`))!.n;

const configKeys = async (client: WasmDbClient) =>
  (await client.query<{ key: string }>('SELECT key FROM user_config ORDER BY key')).map((r) => r.key);

const profile = async (client: WasmDbClient) =>
  (await client.queryOne<{ value: string }>("SELECT value FROM user_config WHERE key = 'data_profile'"))?.value;

describe('data profile', () => {
  it('lists 21 existing tables, none of the kept ones', () => {
    expect(DATA_PROFILE_TABLES).toHaveLength(21);
    for (const kept of ['user_config', 'contacts', 'rooms', 'auth_accounts', 'tenant_relations']) {
      expect(DATA_PROFILE_TABLES).not.toContain(kept);
    }
  });

  it.each([
    [null, null],
    ['', null],
    ['real', 'real'],
    ['sqlite', 'sqlite'],
    ['mock', 'mock'],
    ['demo', 'mock'],
    ['REAL', 'mock'],
  ])('stored %j counts as %j', (value, expected) => {
    expect(storedProfile(value)).toBe(expected);
  });

  it('a first run stores the mode and deletes nothing; a changed mode empties the tables once', async () => {
    const client = await seeded();
    await ensureDataProfile(client, 'real');
    expect(await profile(client)).toBe('real');
    expect(await count(client, 'messages')).toBe(1);
    expect(await configKeys(client)).toContain('sync.cursor.todos.todoList:t:a');

    await ensureDataProfile(client, 'sqlite');
    expect(await profile(client)).toBe('sqlite');
    for (const table of DATA_PROFILE_TABLES) expect(await count(client, table), table).toBe(0);
    for (const table of ['contacts', 'auth_accounts']) expect(await count(client, table), table).toBe(1);
    // The cursors go with their rows, so the next synchronisation is a full one; other settings stay.
    expect(await configKeys(client)).toEqual(['current_user_id', 'data_profile']);

    await client.execute("INSERT INTO messages (id, room_id, content_type, send_time) VALUES ('m2', 'r', 'text', 1)");
    await ensureDataProfile(client, 'sqlite');
    expect(await count(client, 'messages')).toBe(1);
    await client.close();
  });

  it('an unknown stored value counts as mock', async () => {
    const client = await seeded();
    await client.execute("INSERT INTO user_config (key, value) VALUES ('data_profile', 'demo')");
    await ensureDataProfile(client, 'mock');
    expect(await count(client, 'messages')).toBe(1);
    expect(await profile(client)).toBe('mock');
    await client.close();
  });
});
