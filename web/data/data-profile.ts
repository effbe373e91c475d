// Cached rows belong to the data mode they were written under; a change of mode empties them.

import type { DbClient } from '@/transport/db-client';

export type DataProfile = 'real' | 'sqlite' | 'mock';

const PROFILE_KEY = 'data_profile';

/** Emptied, in this order, when the data mode changes; settings, accounts and tenants stay. */
export const DATA_PROFILE_TABLES = [
  'message_attachments',
  'message_receipts',
  'messages',
  'room_sync_state',
  'chat_rooms',
  'task_messages',
  'task_members',
  'tasks',
  'todos',
  'client_favorites',
  'clients',
  'customers',
  'contact_labels',
  'labels',
  'business',
  'business_accounts',
  'tenant_messages',
  'tenant_conversations',
  'sync_metadata',
  'sync_queue',
  'room_config',
] as const;

/** The stored value read as a profile: none when missing or empty, anything unknown counts as mock. */
export function storedProfile(value: unknown): DataProfile | null {
  if (value === null || value === undefined || value === '') return null;
  return value === 'real' || value === 'sqlite' ? value : 'mock';
}

/** Synchronisation cursors live in user_config under this prefix; emptied tables must be fetched in full again. */
const CURSOR_KEY_PATTERN = 'sync.cursor.%';

export async function ensureDataProfile(client: DbClient, mode: DataProfile): Promise<void> {
  const row = await client.queryOne<{ value: unknown }>('SELECT value FROM user_config WHERE key = ?', [PROFILE_KEY]);
  const stored = storedProfile(row?.value);
  if (stored !== null && stored !== mode) {
    // A cursor left behind would make the next synchronisation fetch only changes into empty tables.
    await client.executeBatch([
      ...DATA_PROFILE_TABLES.map((table) => ({ sql: `DELETE FROM ${table}`, params: [] })),
      { sql: 'DELETE FROM user_config WHERE key LIKE ?', params: [CURSOR_KEY_PATTERN] },
    ]);
  }
  await client.execute('INSERT OR REPLACE INTO user_config (key, value, updated_at) VALUES (?, ?, ?)', [
    PROFILE_KEY,
    mode,
    Date.now(),
  ]);
}
