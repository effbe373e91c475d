// @vitest-environment node
// The process-card resync against the development backend, read back with sqlite3.
import { expect, test, vi } from 'vitest';
import { sqliteRows } from '../testing/file-db-client';
import { cardStatus, PROCESS_CARD_PENDING_KEY, PROCESS_CARD_TIME_KEY, resyncProcessCards } from './process-cards';
import { useSignedInSyncKit, type SyncKit } from './sync-test-kit';

vi.setConfig({ testTimeout: 60_000, hookTimeout: 60_000 });

let kit: SyncKit;
useSignedInSyncKit((opened) => (kit = opened));

function memoryStorage() {
  const items = new Map<string, string>();
  return { getItem: (k: string) => items.get(k) ?? null, setItem: (k: string, v: string) => void items.set(k, v), items };
}

test.each([
  ['Make', 'Complete'],
  ['RobotMake', 'Complete'],
  ['  ', 'Start'],
  [undefined, 'Start'],
  ['Cancel', 'Cancel'],
])('card status %j is %s', (biz, status) => expect(cardStatus(biz)).toBe(status));

test('a stored card message is patched; one not stored yet waits as a pending patch', async () => {
  const storage = memoryStorage();
  await kit.db.execute(
    "INSERT INTO messages (id, room_id, content, content_type, send_time) VALUES ('room-svc-2-msg-2', 'room-svc-2', '{\"title\":\"換手\"}', 'template', 1)",
  );
  expect(await resyncProcessCards({ db: kit.db, hasSession: () => true, storage })).toBe(1);
  const [row] = sqliteRows<{ content: string }>(kit.db.file, "SELECT content FROM messages WHERE id = 'room-svc-2-msg-2'");
  expect(JSON.parse(row.content)).toMatchObject({ title: '換手', status: 'Pending', processCardId: 'card-1' });
  expect(Number(storage.items.get(PROCESS_CARD_TIME_KEY))).toBeGreaterThan(0);

  await kit.db.execute('DELETE FROM messages');
  expect(await resyncProcessCards({ db: kit.db, hasSession: () => true, storage }, { forceResync: true })).toBe(0);
  expect(JSON.parse(storage.items.get(PROCESS_CARD_PENDING_KEY) ?? '{}')).toMatchObject({ 'room-svc-2-msg-2': { status: 'Pending', processCardId: 'card-1' } });
});

test('without a signed-in session nothing is asked', async () => {
  expect(await resyncProcessCards({ db: kit.db, hasSession: () => false, storage: memoryStorage() })).toBe(0);
  expect(await kit.api.operations('ProcessCardList')).toEqual([]);
});
