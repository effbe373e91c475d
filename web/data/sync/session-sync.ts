// The one entry boot, login and team switch use to synchronise: one run per account and tenant at a time,
// and a trigger during a run makes exactly one more run afterwards.
import type { DbClient } from '@/transport/db-client';
import { currentSessionScope, scopeKey } from './session-pin';
import { createSingleFlight } from './single-flight';
import { syncBffToSqlite, type SyncBffOptions } from './sync-engine';

const flight = createSingleFlight<void>();

export function requestSessionSync(db: DbClient, options: SyncBffOptions = {}): Promise<void> {
  return flight.run(scopeKey(currentSessionScope()), () => syncBffToSqlite(db, options));
}

export function isSessionSyncRunning(): boolean {
  return flight.isRunning(scopeKey(currentSessionScope()));
}
