// The page's local database: one ActiveDbClient for every caller, following the signed-in account.

import { isDesktopShell } from '@/shell/shell';
import { invoke } from '@/framework';
import type { DbClient } from '@/transport/db-client';
import { createDbSelection } from './selection';
import { createWasmClient } from './wasm/load-wasm-client';
import { triggerSocketRecovery } from '@/transport/socket/recovery';
import { DISK_FULL_EVENT } from './disk-full';

export type { DbClient, DbParam, DbRow, DbStatement } from '@/transport/db-client';
export { ActiveDbClient, type InitDatabaseOptions } from './selection';
export { NativeDbClient } from './native-db-client';
export { DATA_PROFILE_TABLES, ensureDataProfile, type DataProfile } from './data-profile';
export { containsPattern, escapeLike, LIKE_ESCAPE } from './like-pattern';
export { currentAccountOf, dbTargetFor, type AuthAccountFields, type DbTarget } from './db-target';

let readCurrentAccount: () => string | null | undefined = () => null;

/**
 * The auth store names the signed-in account through this reader (see currentAccountOf); until it
 * does, requests go to the account given to setActiveAccountDb, else to the no-account database.
 */
export function bindCurrentAccount(reader: () => string | null | undefined): void {
  readCurrentAccount = reader;
}

const selection = createDbSelection({
  isDesktopShell: () => isDesktopShell(),
  invoke,
  createWasmClient,
  readCurrentAccount: () => readCurrentAccount(),
  onDiskFull: () => window.dispatchEvent(new Event(DISK_FULL_EVENT)),
  // What came while writes were refused and never reached one is read again from the backend.
  onDiskSpaceBack: () => void triggerSocketRecovery('disk-space-back', true).catch((error: unknown) => console.error('[DB] recovery after disk full failed', error)),
});

export const { getDbClient, accountDbClient, setActiveAccountDb, initDatabase } = selection;

/** The client that follows the signed-in account: every request goes to the database active at that moment. */
export const activeDbClient: DbClient = selection.activeClient;

