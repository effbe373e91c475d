// @vitest-environment node
// LINE-group rooms and the room refresh against the development backend, read back with sqlite3.
import { describe, expect, test, vi } from 'vitest';
import { refreshChatRoomsFromBff } from '../bff/refreshers';
import { sqliteRows, sqliteValue } from '../testing/file-db-client';
import { syncLineGroupRooms } from './line-group-rooms';
import { SECOND_TEAM_SEAT, withSignedInSyncKit, type SyncKit } from './sync-test-kit';

vi.setConfig({ testTimeout: 60_000, hookTimeout: 60_000 });

let kit: SyncKit;
withSignedInSyncKit((opened) => (kit = opened));

const KEY = 'sync.cursor.chat.lineGroup:tenant-demo-1:sn-demo-1';
const groupIds = () => sqliteRows<{ id: string }>(kit.db.file, "SELECT id FROM chat_rooms WHERE room_type = 'LINE_GROUP' ORDER BY id").map((r) => r.id);

describe('LINE-group rooms', () => {
  test('the first run stores this team’s groups (not another team’s) and the cursor; the next run asks from it', async () => {
    const first = await syncLineGroupRooms(kit.db);
    expect(groupIds()).toEqual(['room-line-group-1', 'room-line-group-3']);
    expect(first.syncedCount).toBe(2);
    const stored = Number(sqliteValue(kit.db.file, `SELECT value FROM user_config WHERE key = '${KEY}'`));
    expect(stored).toBe(first.finalRefreshTime);
    await syncLineGroupRooms(kit.db);
    const asked = (await kit.api.operations('LineGroupList')).map((e) => (e.variables as { request: { refreshTime: number } }).request.refreshTime);
    expect(asked).toEqual([0, stored]);
  });

  test('a full run that finds no group keeps no cursor', async () => {
    const empty = { success: true, msg: '', data: { items: [], hasNextPage: false, refreshTime: 12345 } };
    await kit.api.backend.control('answer', { operationName: 'LineGroupList', answer: empty });
    expect(await syncLineGroupRooms(kit.db)).toEqual({ syncedCount: 0, finalRefreshTime: 0, pages: 1 });
    expect(sqliteRows(kit.db.file, `SELECT value FROM user_config WHERE key = '${KEY}'`)).toEqual([]);
  });

  test('a team switch while a page is on its way ends the run quietly, with nothing written', async () => {
    await kit.api.backend.control('hold', { operationName: 'LineGroupList' });
    const run = syncLineGroupRooms(kit.db);
    await vi.waitFor(async () => expect((await kit.api.operations('LineGroupList')).length).toBe(1), { timeout: 20_000 });
    await kit.signIn(SECOND_TEAM_SEAT);
    await kit.api.backend.control('release', { operationName: 'LineGroupList' });
    expect(await run).toEqual({ syncedCount: 0, finalRefreshTime: 0, pages: 0 });
    expect(groupIds()).toEqual([]);
    expect(sqliteRows(kit.db.file, "SELECT key FROM user_config WHERE key LIKE 'sync.cursor.chat.lineGroup%'")).toEqual([]);
  });

  test('a room refresh keeps the group rooms and a room’s draft flag, and empties the legacy rooms', async () => {
    await syncLineGroupRooms(kit.db);
    await refreshChatRoomsFromBff(kit.db);
    await kit.db.execute("UPDATE chat_rooms SET has_draft = 1 WHERE id = 'room-svc-1'");
    await kit.db.execute("INSERT INTO rooms (id, tenant_id) VALUES ('legacy-gone', 'tenant-demo-1')");
    await refreshChatRoomsFromBff(kit.db);
    expect(groupIds()).toEqual(['room-line-group-1', 'room-line-group-3']);
    expect(sqliteRows(kit.db.file, "SELECT has_draft FROM chat_rooms WHERE id = 'room-svc-1'")).toEqual([{ has_draft: 1 }]);
    expect(sqliteRows(kit.db.file, "SELECT id FROM rooms WHERE id = 'legacy-gone'")).toEqual([]);
  });
});
