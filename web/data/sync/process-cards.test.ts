// @vitest-environment node
// The process-card resync against the development backend, read back with sqlite3.
import { expect, test, vi } from 'vitest';
import { sqliteRows } from '../testing/file-db-client';
import { cardStatus, PROCESS_CARD_PENDING_KEY, PROCESS_CARD_TIME_KEY, resyncProcessCards } from './process-cards';
import { withSignedInSyncKit, type SyncKit } from './sync-test-kit';

vi.setConfig({ testTimeout: 60_000, hookTimeout: 60_000 });

let kit: SyncKit;
withSignedInSyncKit((opened) => (kit = opened));

function memoryStorage() {
  const items = new Map<string, string>();
  return {
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
    removeItem: (k: string) => void items.delete(k),
    items,
  };
}

test.each([
  ['Make', 'Complete'],
  ['RobotMake', 'Complete'],
  ['  ', 'Start'],
  [undefined, 'Start'],
  ['Cancel', 'Cancel'],
])('card status %j is %s', (biz, status) => expect(cardStatus(biz)).toBe(status));

test('a stored card message is patched inside its card state; one not stored yet waits as a pending patch', async () => {
  const storage = memoryStorage();
  const card = JSON.stringify({ type: 'Process', text: JSON.stringify({ event: 'TransferStart', status: 'Start', title: '換手' }) });
  await kit.db.execute(
    "INSERT INTO messages (id, room_id, content, content_type, send_time) VALUES ('room-svc-2-msg-2', 'room-svc-2', ?, 'template', 1)",
    [card],
  );
  expect(await resyncProcessCards({ db: kit.db, hasSession: () => true, storage })).toBe(1);
  const [row] = sqliteRows<{ content: string; status: string }>(kit.db.file, "SELECT content, status FROM messages WHERE id = 'room-svc-2-msg-2'");
  expect(JSON.parse(JSON.parse(row.content).text)).toMatchObject({ title: '換手', status: 'Pending', processCardId: 'card-1' });
  expect(row.status).toBe('Pending');
  expect(Number(storage.items.get(PROCESS_CARD_TIME_KEY))).toBeGreaterThan(0);

  await kit.db.execute('DELETE FROM messages');
  expect(await resyncProcessCards({ db: kit.db, hasSession: () => true, storage }, { forceResync: true })).toBe(0);
  expect(JSON.parse(storage.items.get(PROCESS_CARD_PENDING_KEY) ?? '{}')).toMatchObject({ 'room-svc-2-msg-2': { status: 'Pending', processCardId: 'card-1' } });
});

test('a message that is not a card is left as it is and the change waits for the card', async () => {
  const storage = memoryStorage();
  await kit.db.execute("INSERT INTO messages (id, room_id, content, content_type, send_time) VALUES ('room-svc-2-msg-2', 'room-svc-2', '{\"title\":\"換手\"}', 'template', 1)");
  expect(await resyncProcessCards({ db: kit.db, hasSession: () => true, storage })).toBe(0);
  expect(sqliteRows(kit.db.file, "SELECT content FROM messages WHERE id = 'room-svc-2-msg-2'")).toEqual([{ content: '{"title":"換手"}' }]);
  expect(JSON.parse(storage.items.get(PROCESS_CARD_PENDING_KEY) ?? '{}')).toHaveProperty('room-svc-2-msg-2');
});

test('without a signed-in session nothing is asked', async () => {
  expect(await resyncProcessCards({ db: kit.db, hasSession: () => false, storage: memoryStorage() })).toBe(0);
  expect(await kit.api.operations('ProcessCardList')).toEqual([]);
});
