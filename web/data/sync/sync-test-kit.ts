// For tests: a synchronisation against the development backend into a real SQLite file, as one of its seats.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { DEMO_SEAT, openBackendSession, type BackendSession, type Seat } from '../backend-api/test-session';
import { afterAll, beforeAll, beforeEach } from 'vitest';
import { FileDbClient } from '../testing/file-db-client';
import { installSessionScopeSource } from './session-pin';

/** The first account in the second team. */
export const SECOND_TEAM_SEAT: Seat = {
  accountId: 'acc-demo-1', tenantId: 'tenant-demo-2', employeeId: 'emp-demo-3', name: '示範客服', serviceNumberId: 'sn-demo-2',
  personRoomId: 'room-person-1', systemRoomId: 'room-system-2', memberRoomId: 'room-team-2',
};

export interface SyncKit {
  api: BackendSession;
  db: FileDbClient;
  seat: Seat;
  /** Signs in as `seat` (the session scope follows) and records the account and tenant the way a login does. */
  signIn(seat?: Seat): Promise<void>;
  stop(): Promise<void>;
}

export async function openSyncKit(): Promise<SyncKit> {
  const api = await openBackendSession();
  const kit: SyncKit = {
    api,
    db: null as unknown as FileDbClient,
    seat: DEMO_SEAT,
    async signIn(seat = DEMO_SEAT) {
      await api.signIn(seat);
      kit.seat = seat;
      installSessionScopeSource(() => ({ accountId: kit.seat.accountId, tenantId: kit.seat.tenantId, dataProfile: 'real' }));
      const now = Date.now();
      await kit.db.executeBatch([
        { sql: 'INSERT OR REPLACE INTO user_config (key, value, updated_at) VALUES (?, ?, ?)', params: ['current_user_id', seat.accountId, now] },
        {
          sql: 'INSERT OR REPLACE INTO auth_sessions (id, account_id, token, current_tenant_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)',
          params: [`session-${seat.accountId}`, seat.accountId, 'sealed', seat.tenantId, now, now],
        },
      ]);
    },
    async stop() {
      installSessionScopeSource(null);
      await api.stop();
    },
  };
  return kit;
}

/** A fresh account database file for each test. */
export async function freshDatabase(kit: SyncKit): Promise<void> {
  kit.db = await FileDbClient.open(join(mkdtempSync(join(tmpdir(), 'kova-sync-')), 'kova-acc.db'));
}

/** The hooks of a test file that drives the data layer against the development backend: one kit for
 *  the file, and before each test a reset backend, a fresh database and the demo seat signed in. */
export function withSignedInSyncKit(receive: (kit: SyncKit) => void): void {
  let kit: SyncKit;
  beforeAll(async () => {
    kit = await openSyncKit();
    receive(kit);
  });
  afterAll(() => kit.stop());
  beforeEach(async () => {
    await kit.api.backend.control('reset', {});
    await freshDatabase(kit);
    await kit.signIn(DEMO_SEAT);
  });
}
