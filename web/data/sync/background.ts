// The start-up synchronisation: the database is made ready first, then (data mode real, signed in) the
// session synchronisation starts in the background.
import type { InitDatabaseOptions } from '../selection';
import { emitDataSyncComplete } from './events';

export interface BackgroundSyncDeps {
  dataMode: 'real' | 'sqlite' | 'mock';
  initDatabase(options: InitDatabaseOptions & { seedMockData?: boolean }): Promise<void>;
  syncBffToSqlite(): Promise<void>;
  shouldSyncBff(): boolean;
  /** The forced-offline check for a failure that says the session expired. */
  onSyncError?(error: unknown): void;
}

/** Resolves once the database is ready; the synchronisation itself runs on (its promise is answered for tests). */
export async function runBackgroundDataSync(deps: BackgroundSyncDeps): Promise<Promise<void> | null> {
  await deps.initDatabase({ seedMockData: deps.dataMode === 'mock', dataProfile: deps.dataMode });
  if (deps.dataMode !== 'real' || !deps.shouldSyncBff()) return null;
  return deps.syncBffToSqlite().then(emitDataSyncComplete, (error: unknown) => {
    deps.onSyncError?.(error);
    console.error('[DataLayer] 后台数据同步失败:', error);
  });
}
