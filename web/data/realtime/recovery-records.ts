// What a recovery run leaves in the account database: sync_metadata marks and sync_queue rows. They are
// a record only; nothing in the client acts on them.
import type { RecoveryRecords } from '@/transport/socket/recovery';
import type { DbClient } from '@/transport/db-client';
import { pinDbClient } from '../sync/session-pin';

/** Rows written to the database of the session the run started in; a changed session refuses them. */
export function recoveryRecords(base: DbClient): RecoveryRecords {
  const db = pinDbClient(base);
  return {
    async setMetadata(entity, lastSyncAt, version) {
      await db.execute('INSERT OR REPLACE INTO sync_metadata (entity, last_sync_at, last_sync_version) VALUES (?, ?, ?)', [entity, lastSyncAt, version]);
    },
    async addQueueRow(entity, entityId, payload) {
      await db.execute(
        "INSERT INTO sync_queue (entity, entity_id, operation, payload, created_at, synced_at, retry_count) VALUES (?, ?, 'retry', ?, ?, NULL, 0)",
        [entity, entityId, JSON.stringify(payload), Date.now()],
      );
    },
  };
}
