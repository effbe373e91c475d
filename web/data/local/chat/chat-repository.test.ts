// @vitest-environment node
// The chat repository against the development backend, over a real SQLite file read back with sqlite3.
import { describe, expect, test, vi } from 'vitest';
import { BffChatRepository } from '../../bff/chat-repository';
import { BffTenantRepository } from '../../bff/tenant-repository';
import { syncBffToSqlite } from '../../sync/sync-engine';
import { withSignedInSyncKit, type SyncKit } from '../../sync/sync-test-kit';
import { sqliteRows } from '../../testing/file-db-client';
import { SqliteChatRepository, type ChatRepositoryDeps } from './chat-repository';
import { SqliteMessageStore } from './message-store';
import { PendingCardPatches } from './process-card';

vi.setConfig({ testTimeout: 60_000, hookTimeout: 60_000 });

let kit: SyncKit;
withSignedInSyncKit((opened) => (kit = opened));

function memoryStorage() {
  const items = new Map<string, string>();
  return { getItem: (k: string) => items.get(k) ?? null, setItem: (k: string, v: string) => void items.set(k, v), removeItem: (k: string) => void items.delete(k) };
}

function repository(over: Partial<ChatRepositoryDeps> = {}): SqliteChatRepository {
  const backend = new BffChatRepository();
  const tenant = new BffTenantRepository();
  return new SqliteChatRepository({
    db: kit.db,
    isSignedIn: () => true,
    backend: () => backend,
    directorySource: () => tenant,
    storage: memoryStorage(),
    store: new SqliteMessageStore(kit.db, { pending: new PendingCardPatches(memoryStorage()) }),
    favoriteUser: () => kit.seat.accountId,
    ...over,
  });
}

const rows = (sql: string) => sqliteRows(kit.db.file, sql);

describe('messages', () => {
  test('a first page with local messages still asks the backend and answers the page read again', async () => {
    await syncBffToSqlite(kit.db);
    const repo = repository();
    await repo.store.saveIncomingMessage({ id: 'room-svc-2-msg-1', roomId: 'room-svc-2', sender: 'customer', type: 'text', text: 'old copy', createdAt: 1, status: 'sent', sequence: 1 });
    const before = (await kit.api.operations('getLessThanSquenceMessages')).length;
    const page = await repo.listRoomMessages('room-svc-2');
    expect((await kit.api.operations('getLessThanSquenceMessages')).length).toBe(before + 1);
    expect(page.map((m) => m.id)).toEqual(['room-svc-2-msg-1', 'room-svc-2-msg-2', 'room-svc-2-msg-3']);
    expect(page[0].text).toBe('您好，我想詢問訂單進度');
    // A page from a cursor that the local store already holds is answered locally.
    await repo.listRoomMessages('room-svc-2', { sequence: 3 });
    expect((await kit.api.operations('getLessThanSquenceMessages')).length).toBe(before + 2);
  });

  test('the backend failing answers the local page; with nothing local the error', async () => {
    const repo = repository();
    await repo.store.saveIncomingMessage({ id: 'x', roomId: 'room-svc-1', sender: 'customer', type: 'text', text: 'kept', createdAt: 1, status: 'sent', sequence: 1 });
    await kit.api.backend.control('fault', { match: { operationName: 'getLessThanSquenceMessages' }, envelope: { success: false, msg: '暫時無法讀取', code: 'E' } });
    expect((await repo.listRoomMessages('room-svc-1')).map((m) => m.text)).toEqual(['kept']);
    await expect(repo.listRoomMessages('room-svc-3')).rejects.toThrow('暫時無法讀取');
  });

  test('a send held by the backend fails after the wait, a late answer turns it sent, and its resend reaches the customer once', async () => {
    const repo = repository({ sendTimeoutMs: 300 });
    await repo.ensureRoomSnapshot('room-svc-2');
    await kit.api.backend.control('hold', { operationName: 'SendMessage' });
    const stored: string[] = [];
    const send = repo.sendMessage({ id: 'client-1', roomId: 'room-svc-2', type: 'text', text: '請稍候' }, { onStored: (m) => stored.push(m.status) });
    await expect(send).rejects.toThrow('發送逾時');
    expect(stored).toEqual(['sending']);
    expect(rows("SELECT status FROM messages WHERE id = 'client-1'")).toEqual([{ status: 'failed' }]);
    expect(rows("SELECT has_failed FROM chat_rooms WHERE id = 'room-svc-2'")).toEqual([{ has_failed: 1 }]);
    const acks: string[] = [];
    const acked = new Promise<void>((resolve) => repo.onSendAcknowledged((n) => resolve(void acks.push(`${n.clientMsgId}:${n.status}`))));
    await kit.api.backend.control('release', { operationName: 'SendMessage' });
    await acked;
    expect(acks).toEqual(['client-1:sent']);
    expect(rows("SELECT status FROM messages WHERE id = 'client-1'")).toEqual([{ status: 'sent' }]);
    expect(rows("SELECT has_failed FROM chat_rooms WHERE id = 'room-svc-2'")).toEqual([{ has_failed: 0 }]);

    // The resend is not held: it goes with the usual wait, as a resend would.
    await db_fail(repo);
    const resent = await repository().sendMessage({ id: 'client-1', roomId: 'room-svc-2', type: 'text', text: '請稍候' });
    expect(resent.status).toBe('sent');
    const held = await kit.api.backend.control('workspace?tenantId=tenant-demo-1&roomId=room-svc-2') as { messages: Array<{ id: string }> };
    expect(held.messages.filter((m) => m.id === 'client-1')).toHaveLength(1);
    expect(rows("SELECT status FROM messages WHERE id = 'client-1'")).toEqual([{ status: 'sent' }]);
    expect(acks).toEqual(['client-1:sent']);
  });

  test('an answer that came in time is stored sent however long the local writes take', async () => {
    const repo = repository({ sendTimeoutMs: 2000 });
    await repo.ensureRoomSnapshot('room-svc-2');
    // A busy disk: storing the answer outlasts the wait (the backend answers well within it).
    const acknowledge = repo.store.acknowledgeMessage.bind(repo.store);
    repo.store.acknowledgeMessage = async (...args) => {
      await new Promise((resolve) => setTimeout(resolve, 2500));
      return acknowledge(...args);
    };
    const sent = await repo.sendMessage({ id: 'client-2', roomId: 'room-svc-2', type: 'text', text: '馬上到' });
    expect(sent.status).toBe('sent');
    expect(rows("SELECT status FROM messages WHERE id = 'client-2'")).toEqual([{ status: 'sent' }]);
    expect(rows("SELECT has_failed FROM chat_rooms WHERE id = 'room-svc-2'")).toEqual([{ has_failed: 0 }]);
  });

  async function db_fail(repo: SqliteChatRepository) {
    // As if the first answer had never come: the message shows failed until it is sent again.
    await kit.db.execute("UPDATE messages SET status = 'failed' WHERE id = 'client-1'");
    expect((await repo.listLocalRoomMessages('room-svc-2')).find((m) => m.id === 'client-1')?.status).toBe('failed');
  }
});

describe('rooms', () => {
  test('limit 20 over 21 LINE groups answers 20 and more; the next page from the twentieth answers the last', async () => {
    await kit.db.executeBatch(
      Array.from({ length: 21 }, (_, i) => ({
        sql: "INSERT INTO chat_rooms (id, name, status, room_type, tenant_id, update_time) VALUES (?, ?, 'new_case', 'LINE_GROUP', 'tenant-demo-1', ?)",
        params: [`lg-${String(i).padStart(2, '0')}`, `群組 ${i}`, new Date(1_700_000_000_000 + i * 1000).toISOString()],
      })),
    );
    const repo = repository();
    const first = await repo.listLineGroupChatRoomsWithPagination({ limit: 20 });
    expect(first.rooms).toHaveLength(20);
    expect(first.hasMore).toBe(true);
    const last = first.rooms[19];
    const next = await repo.listLineGroupChatRoomsWithPagination({ limit: 20, cursor: { updateTime: last.updateTime, id: last.id } });
    expect(next).toMatchObject({ hasMore: false, rooms: [{ id: 'lg-00' }] });
    expect(await repo.countLineGroupChatRooms()).toBe(21);
  });

  test('two rooms of the same favourite client both show it; a placeholder preview shows the newest message', async () => {
    await kit.db.executeBatch([
      { sql: "INSERT INTO chat_rooms (id, name, status, room_type, customer_id, service_number_id, last_message, update_time) VALUES ('r1', 'A', 'serving', 'SERVICES', 'c1', 'sn-demo-1', '[系統消息]', '2')", params: [] },
      { sql: "INSERT INTO chat_rooms (id, name, status, room_type, owner_id, service_number_id, update_time) VALUES ('r2', 'B', 'serving', 'SERVICES', 'c1', 'sn-demo-1', '1')", params: [] },
      { sql: "INSERT INTO client_favorites (user_id, client_id, service_number_id, created_at) VALUES ('acc-demo-1', 'c1', 'sn-demo-1', 1)", params: [] },
      { sql: "INSERT INTO messages (id, room_id, tenant_id, content, content_type, sequence, send_time) VALUES ('m', 'r1', 'tenant-demo-1', '{\"fileUrl\":\"https://x/a.png\",\"mimeType\":\"image/png\"}', 'text', 1, 5)", params: [] },
    ]);
    const rooms = await repository().listMyChatRooms();
    expect(rooms.map((r) => [r.id, r.isFavorite, r.lastMessage])).toEqual([['r1', true, '[圖片]'], ['r2', true, '']]);
  });

  test('a room opened without members takes the backend snapshot and keeps its local flags', async () => {
    await kit.db.execute("INSERT INTO chat_rooms (id, name, status, room_type, has_draft, is_pinned) VALUES ('room-svc-2', 'old', 'serving', 'SERVICES', 1, 1)");
    const room = await repository().getRoomById('room-svc-2');
    expect(room?.members?.map((m) => m.memberId).sort()).toEqual(['contact-2', 'emp-demo-1']);
    expect(rows("SELECT name, has_draft, is_pinned FROM chat_rooms WHERE id = 'room-svc-2'")).toEqual([{ name: 'Alice Chen', has_draft: 1, is_pinned: 1 }]);
    expect(rows("SELECT count(*) AS n FROM room_members WHERE room_id = 'room-svc-2'")).toEqual([{ n: 2 }]);
  });

  test('service state patches write both room tables; an empty patch writes nothing', async () => {
    const repo = repository();
    await repo.ensureRoomSnapshot('room-svc-2');
    await repo.updateRoomState('room-svc-2', { sessionStatus: 'AgentStop', agentId: null, isTransfer: true, agentName: undefined });
    expect(rows("SELECT session_status, agent_id, is_transfer, agent_name FROM chat_rooms WHERE id = 'room-svc-2'")).toEqual([
      { session_status: 'AgentStop', agent_id: null, is_transfer: 1, agent_name: null },
    ]);
    expect(rows("SELECT session_status, agent_id, is_transfer FROM rooms WHERE id = 'room-svc-2'")).toEqual([{ session_status: 'AgentStop', agent_id: null, is_transfer: 1 }]);
    const writes = kit.db.log.length;
    await repo.updateRoomState('room-svc-2', {});
    expect(kit.db.log.length).toBe(writes);
  });

  test('card resync applies stored cards and keeps the rest for later', async () => {
    const repo = repository();
    const card = JSON.stringify({ type: 'Process', text: JSON.stringify({ event: 'TransferStart', status: 'Start' }) });
    expect(await repo.syncTransferProcessCards({ forceResync: true })).toBe(0);
    expect(repo.store.pending.get('room-svc-2-msg-2')).toMatchObject({ status: 'Pending', processCardId: 'card-1' });
    await repo.store.saveIncomingMessage({ id: 'room-svc-2-msg-2', roomId: 'room-svc-2', sender: 'system', type: 'template', text: '', createdAt: 1, status: 'sent', structuredContent: card });
    expect(rows("SELECT status FROM messages WHERE id = 'room-svc-2-msg-2'")).toEqual([{ status: 'Pending' }]);
    expect(await repo.syncTransferProcessCards({ forceResync: true })).toBe(1);
  });
});
