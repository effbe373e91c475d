// The in-page database is loaded only in a plain browser, as its own chunk with the engine.

import type { DbClient } from '@/transport/db-client';

export async function createWasmClient(dbName: string): Promise<DbClient> {
  const { WasmDbClient } = await import('./wasm-db-client');
  return new WasmDbClient({ dbName });
}
