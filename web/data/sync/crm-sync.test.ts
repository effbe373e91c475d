// @vitest-environment node
// The incremental customer steps against the development backend, read back with sqlite3.
import { describe, expect, test, vi } from 'vitest';
import { addFavoriteContact } from '../backend-api/crm';
import { sqliteRows } from '../testing/file-db-client';
import { subscribeClientChanges } from './crm-changes';
import { syncCrmData, writeCrmSnapshot } from './crm-sync';
import { startSyncRun } from './sync-run';
import { withSignedInSyncKit, type SyncKit } from './sync-test-kit';

vi.setConfig({ testTimeout: 60_000, hookTimeout: 60_000 });

let kit: SyncKit;
withSignedInSyncKit((opened) => (kit = opened));

const FAVORITE_KEY = 'crm.favorite.refreshTime.tenant-demo-1.sn-demo-1.acc-demo-1';
const cursorRows = () => sqliteRows<{ key: string }>(kit.db.file, "SELECT key FROM user_config WHERE key LIKE 'crm.%' ORDER BY key").map((r) => r.key);
/** A listener of the customer change notice, registered while `work` runs. */
async function notificationsDuring(work: () => Promise<void>) {
  const heard = vi.fn();
  const stop = subscribeClientChanges(heard);
  try {
    await work();
  } finally {
    stop();
  }
  return heard;
}
const asked = async (operation: string) => (await kit.api.operations(operation)).map((e) => (e.variables as { request: { refreshTime?: number } }).request.refreshTime);

describe('incremental customer steps', () => {
  test('the first run writes the four cursors; the next sends them, and listeners hear once of the step that wrote', async () => {
    await syncCrmData(kit.db);
    expect(cursorRows()).toEqual([
      FAVORITE_KEY,
      'crm.labelBinding.refreshTime.tenant-demo-1.sn-demo-1',
      'crm.labelCatalog.refreshTime.tenant-demo-1.sn-demo-1',
      'crm.vip.refreshTime.tenant-demo-1.sn-demo-1',
    ]);
    await addFavoriteContact('contact-3');
    await kit.api.signIn(kit.seat);
    const heard = await notificationsDuring(() => syncCrmData(kit.db));
    expect(sqliteRows(kit.db.file, 'SELECT user_id, client_id FROM client_favorites')).toEqual([{ user_id: 'acc-demo-1', client_id: 'contact-3' }]);
    expect(heard).toHaveBeenCalledTimes(1);
    const stored = Number(sqliteRows<{ value: string }>(kit.db.file, `SELECT value FROM user_config WHERE key = '${FAVORITE_KEY}'`)[0]?.value);
    expect(stored).toBeGreaterThan(0);
    await kit.api.signIn(kit.seat);
    await syncCrmData(kit.db);
    expect(await asked('FavoriteList')).toEqual([stored]);
  });

  test('a favourites cursor without a stored favourite of the user starts again from 0', async () => {
    await kit.db.execute(`INSERT INTO user_config (key, value) VALUES ('${FAVORITE_KEY}', '999999999999999')`);
    await syncCrmData(kit.db);
    expect(await asked('FavoriteList')).toEqual([0]);
  });

  test('without a current service number nothing is asked and nobody is told', async () => {
    await kit.api.signIn(kit.seat, '');
    const heard = await notificationsDuring(() => syncCrmData(kit.db));
    expect(await kit.api.operations()).toEqual([]);
    expect(heard).not.toHaveBeenCalled();
  });
});

describe('customer snapshot of a large team', () => {
  test('all 5,000 customers of the large seed reach the database in one run, in pages of the largest size', async () => {
    await kit.api.backend.control('seed', { name: 'large' });
    try {
      await kit.signIn(kit.seat);
      await writeCrmSnapshot(startSyncRun(kit.db));
      const asked = (await kit.api.operations('ServiceNumberContactList')).map((e) => (e.variables as { request: { pageIndex: number; pageSize: number } }).request);
      expect(asked.map((r) => r.pageSize)).toEqual(asked.map(() => 1000));
      expect(asked.map((r) => r.pageIndex)).toEqual([0, 1, 2, 3, 4, 5]);
      const local = sqliteRows<{ n: number }>(kit.db.file, "SELECT COUNT(*) AS n FROM clients WHERE service_number_id = 'sn-demo-1' AND id LIKE 'bulk-contact-%'")[0]?.n;
      expect(local).toBe(5000);
      expect(sqliteRows<{ n: number }>(kit.db.file, "SELECT COUNT(*) AS n FROM customers WHERE id LIKE 'bulk-contact-%'")[0]?.n).toBe(5000);
    } finally {
      await kit.api.backend.control('seed', { name: 'demo' });
    }
  });
});
