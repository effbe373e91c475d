// @vitest-environment node
// The message store over a real SQLite file (read back with sqlite3): saving, the status and card rules,
// pages per tenant, and the row mapping.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import type { DbClient, DbParam } from '@/transport/db-client';
import { installSessionViewSource } from '../../records/currentContext';
import type { ChatMessage } from '../../records/types';
import { FileDbClient, sqliteRows } from '../../testing/file-db-client';
import { getMessageDisplayText, isPlaceholderPreview } from './message-preview';
import { linksIn } from './message-search';
import { SEARCH_TEXT_LIMIT } from '@/utilities/text-prefix';
import { NEWEST_SEQUENCE, SqliteMessageStore } from './message-store';
import { PENDING_PATCH_KEY, PendingCardPatches } from './process-card';

let db: FileDbClient;
let store: SqliteMessageStore;
let storage: Map<string, string>;

function memoryStorage() {
  storage = new Map();
  return { getItem: (k: string) => storage.get(k) ?? null, setItem: (k: string, v: string) => void storage.set(k, v), removeItem: (k: string) => void storage.delete(k) };
}

const asTenant = (tenantId: string | null) =>
  installSessionViewSource(() => ({ tenantContext: tenantId ? { currentTenantId: tenantId, tenants: [{ id: tenantId }] } : null }));

beforeEach(async () => {
  db = await FileDbClient.open(join(mkdtempSync(join(tmpdir(), 'kova-msg-')), 'kova-acc.db'));
  store = new SqliteMessageStore(db, { pending: new PendingCardPatches(memoryStorage()) });
  asTenant('tenant-1');
  await db.executeBatch([
    { sql: "INSERT INTO chat_rooms (id, name, status, room_type, tenant_id) VALUES ('room-1', 'Amy', 'serving', 'SERVICES', 'tenant-1')", params: [] },
    { sql: "INSERT INTO chat_rooms (id, name, status, room_type, tenant_id) VALUES ('room-me', '我', 'my_chat_room', 'PERSON', 'tenant-1')", params: [] },
  ]);
});
afterEach(() => installSessionViewSource(null));

const message = (over: Partial<ChatMessage> = {}): ChatMessage => ({
  id: 'm-1', roomId: 'room-1', sender: 'customer', type: 'text', text: '您好', createdAt: 1_700_000_000_000, status: 'sent', sequence: 1, ...over,
});

const rows = (sql: string) => sqliteRows(db.file, sql);

describe('saving', () => {
  test('the same message twice is one row with one attachment', async () => {
    const image = message({ type: 'image', text: '', attachment: { fileId: 'f1', fileUrl: 'https://x/a.png', mimeType: 'image/png', width: 10, height: 20 } });
    expect(await store.saveIncomingMessage(image)).toEqual({ isNew: true, roomKnown: true });
    expect(await store.saveIncomingMessage(image)).toEqual({ isNew: false, roomKnown: true });
    expect(rows("SELECT count(*) AS n FROM message_attachments WHERE message_id = 'm-1'")).toEqual([{ n: 1 }]);
    expect(rows('SELECT count(*) AS n FROM messages')).toEqual([{ n: 1 }]);
  });

  test.each([
    ['read', 'sent', 'read'],
    ['delivered', 'sent', 'delivered'],
    ['sending', 'sent', 'sent'],
    ['failed', 'sent', 'failed'],
  ])('a stored %s message delivered again as %s stays %s', async (stored, incoming, expected) => {
    await store.saveIncomingMessage(message());
    await db.execute('UPDATE messages SET status = ?', [stored]);
    await store.saveIncomingMessage(message({ status: incoming as ChatMessage['status'] }));
    expect(rows('SELECT status FROM messages')).toEqual([{ status: expected }]);
  });

  test.each([
    ['a text, whose content is its structured content, keeps it once', 'text', false],
    ['a system line, whose content is its text, keeps its structured content beside it', 'system', true],
  ])('%s and reads it back the same', async (_what, type, inExtra) => {
    const structured = { type: 'text', text: '您好', extra: { a: 1 } };
    await store.saveIncomingMessage(message({ type: type as ChatMessage['type'], structuredContent: structured }));
    const [row] = rows("SELECT extra FROM messages WHERE id = 'm-1'") as { extra: string | null }[];
    expect(String(row.extra).includes('structuredContent')).toBe(inExtra);
    const [read] = await store.listRoomMessages('room-1', { localOnly: true });
    expect(read.structuredContent).toEqual(structured);
  });

  test('a re-delivery never un-deletes or un-recalls, nor brings the recalled attachment back', async () => {
    const file = message({ id: 'm-file', type: 'file', attachment: { fileName: 'a.pdf', fileUrl: 'https://x/a.pdf' } });
    await store.saveIncomingMessages([message(), file]);
    await store.deleteMessageLocally('room-1', 'm-1');
    await store.recallMessage('room-1', 'm-file');
    await store.saveIncomingMessages([message(), file]);
    expect(rows('SELECT id, is_deleted, content, content_type FROM messages ORDER BY id')).toEqual([
      { id: 'm-1', is_deleted: 1, content: '您好', content_type: 'text' },
      { id: 'm-file', is_deleted: 0, content: '已收回', content_type: 'recall' },
    ]);
    expect(rows('SELECT count(*) AS n FROM message_attachments')).toEqual([{ n: 0 }]);
  });

  test('status only rises; a timeout may fail only a sending message; the acknowledgement lifts failed', async () => {
    await store.saveOutgoingMessage(message({ id: 'c-1', sender: 'me', status: 'sending', sequence: undefined }));
    await store.updateMessageStatus('c-1', 'failed');
    await store.updateMessageStatus('c-1', 'sent');
    expect(rows("SELECT status FROM messages WHERE id = 'c-1'")).toEqual([{ status: 'failed' }]);
    await store.acknowledgeMessage('c-1');
    await store.updateMessageStatus('c-1', 'failed');
    await store.updateMessageStatus('c-1', 'sending');
    expect(rows("SELECT status FROM messages WHERE id = 'c-1'")).toEqual([{ status: 'sent' }]);
    await store.markRoomMessagesRead('room-1');
    expect(rows("SELECT status FROM messages WHERE id = 'c-1'")).toEqual([{ status: 'read' }]);
  });

  test('marking a room read leaves sending and failed messages alone', async () => {
    await store.saveOutgoingMessage(message({ id: 'c-1', sender: 'me', status: 'sending', sequence: undefined }));
    await store.saveOutgoingMessage(message({ id: 'c-2', sender: 'me', status: 'failed', sequence: undefined }));
    await store.markRoomMessagesRead('room-1');
    expect(rows('SELECT id, status FROM messages ORDER BY id')).toEqual([{ id: 'c-1', status: 'sending' }, { id: 'c-2', status: 'failed' }]);
  });

  test.each([
    ['after reading the rooms', async (list: ChatMessage[]) => void (await store.saveIncomingMessages(list))],
    ['in the statement, nothing read first', async (list: ChatMessage[]) => {
      expect(store.writesBlind(list)).toBe(true);
      expect([...(await store.saveIncomingBlind(list, []))].sort()).toEqual(['room-1', 'room-me', 'room-other']);
    }],
  ])('the tenant of a personal room is null; of another room the message tenant, else the room tenant (%s)', async (_how, write) => {
    await db.execute("INSERT INTO chat_rooms (id, name, status, room_type, tenant_id) VALUES ('room-other', 'Bo', 'serving', 'SERVICES', 'tenant-2')");
    await write([
      message({ id: 'p', roomId: 'room-me', tenantId: 'tenant-9' }),
      message({ id: 'a', tenantId: ' tenant-9 ' }),
      message({ id: 'b' }),
      message({ id: 'c', roomId: 'room-unknown' }),
      message({ id: 'd', roomId: 'room-other' }),
    ]);
    expect(rows('SELECT id, tenant_id FROM messages ORDER BY id')).toEqual([
      { id: 'a', tenant_id: 'tenant-9' }, { id: 'b', tenant_id: 'tenant-1' }, { id: 'c', tenant_id: 'tenant-1' }, { id: 'd', tenant_id: 'tenant-2' },
      { id: 'p', tenant_id: null },
    ]);
  });
});

describe('process cards', () => {
  const card = (state: Record<string, unknown>) => JSON.stringify({ type: 'Process', text: JSON.stringify({ event: 'TransferStart', ...state }) });

  test('a finished card is not reopened by a copy that says Start', async () => {
    // A card's row follows its stored copy: it is never written without reading that first.
    expect(store.writesBlind([message({ id: 'plain' }), message({ type: 'template', structuredContent: card({ status: 'Start' }) })])).toBe(false);
    await store.saveIncomingMessage(message({ type: 'template', structuredContent: card({ status: 'Start' }) }));
    expect(await store.updateProcessCardMessageContent('room-1', 'm-1', { status: 'Make', displayStatus: '已接手', processCardId: 'card-1' })).toBe(true);
    await store.saveIncomingMessage(message({ type: 'template', structuredContent: card({ status: 'Start', reason: 'x' }) }));
    const [row] = rows("SELECT status, content FROM messages WHERE id = 'm-1'") as Array<{ status: string; content: string }>;
    expect(row.status).toBe('Complete');
    expect(JSON.parse(JSON.parse(row.content).text)).toMatchObject({ status: 'Make', displayStatus: '已接手', processCardId: 'card-1', reason: 'x' });
    const [shown] = await store.listRoomMessages('room-1');
    expect(shown.template?.statusBadge).toEqual({ text: '已接手', tone: 'success' });
  });

  test('a patch for a card not stored yet waits and is applied when the card arrives', async () => {
    expect(await store.updateProcessCardMessageContentByMessageId('m-1', { status: 'Cancel' })).toBe(false);
    store.stashPendingPatch(' m-1 ', { status: 'Cancel', displayStatus: '已取消' });
    expect(JSON.parse(storage.get(PENDING_PATCH_KEY) ?? '{}')).toEqual({ 'm-1': { status: 'Cancel', displayStatus: '已取消' } });
    await store.saveIncomingMessage(message({ type: 'template', structuredContent: card({ status: 'Start' }) }));
    expect(rows('SELECT status FROM messages')).toEqual([{ status: 'Cancel' }]);
    expect(storage.has(PENDING_PATCH_KEY)).toBe(false);
  });
});

/** Counts the statements a client runs (reads and writes). */
function counting(inner: DbClient): DbClient & { count: number } {
  const counter = {
    count: 0,
    execute: (sql: string, params?: DbParam[]) => (counter.count++, inner.execute(sql, params)),
    query: <T extends Record<string, unknown>>(sql: string, params?: DbParam[]) => (counter.count++, inner.query<T>(sql, params)),
    queryOne: <T extends Record<string, unknown>>(sql: string, params?: DbParam[]) => (counter.count++, inner.queryOne<T>(sql, params)),
    executeBatch: (statements: Parameters<DbClient['executeBatch']>[0]) => (counter.count++, inner.executeBatch(statements)),
    queryAll: (statements: Parameters<DbClient['queryAll']>[0]) => (counter.count++, inner.queryAll(statements)),
  };
  return counter;
}

describe('pages', () => {
  const many = (count: number, over: (i: number) => Partial<ChatMessage> = () => ({})) =>
    Array.from({ length: count }, (_, i) => message({ id: `m-${i + 1}`, sequence: i + 1, createdAt: 1_700_000_000_000 + i, ...over(i) }));

  test('a page costs the same few statements whatever it holds', async () => {
    const event = (i: number) => JSON.stringify({ event: 'AgentStart', agentId: `emp-${i}`, content: { agentId: `emp-${i}` } });
    await store.saveIncomingMessages(
      many(100, (i) => (i % 2 ? { type: 'image', attachment: { fileUrl: `https://x/${i}.png`, mimeType: 'image/png' } } : { type: 'event', structuredContent: event(i) })),
    );
    const counted = counting(db);
    const paged = new SqliteMessageStore(counted, { pending: new PendingCardPatches(memoryStorage()) });
    const page = await paged.listRoomMessages('room-1');
    expect(page).toHaveLength(100);
    expect(page.filter((m) => m.attachment?.fileUrl).length).toBe(50);
    // The page with its attachments, the rooms' agents, and every person of every event line: one read.
    expect(counted.count).toBe(1);
  });

  test('event lines name the people they mention from the local tables', async () => {
    await db.executeBatch([
      { sql: "INSERT INTO tenant_employees (id, tenant_id, account_id, name) VALUES ('emp-9', 'tenant-1', 'acc-9', '小美')", params: [] },
      { sql: "INSERT INTO room_members (id, room_id, member_id, user_info_name, tenant_id) VALUES ('r:c1', 'room-1', 'c1', '陳先生', 'tenant-1')", params: [] },
    ]);
    await store.saveIncomingMessages([
      message({ id: 'e1', type: 'event', structuredContent: { event: 'AgentStart', agentId: 'acc-9' } }),
      message({ id: 'e2', sequence: 2, type: 'event', structuredContent: { event: 'RoomMemberAdd', operatorId: 'emp-9', memberIds: 'c1' } }),
    ]);
    const [start, added] = await store.listRoomMessages('room-1');
    expect(start.text).toContain('小美');
    expect(added.text).toContain('陳先生');
  });

  test('a page names the same people as its lines looked up one by one', async () => {
    await db.executeBatch([
      { sql: "UPDATE chat_rooms SET agent_id = 'emp-7', agent_name = '阿強' WHERE id = 'room-1'", params: [] },
      { sql: "INSERT INTO tenant_employees (id, tenant_id, account_id, name) VALUES ('emp-7', 'tenant-1', 'acc-7', '阿強'), ('emp-9', 'tenant-1', 'acc-9', '小美'), ('emp-x', 'tenant-2', 'acc-x', '別隊')", params: [] },
      { sql: "INSERT INTO tenant_assistant_cache (assistant_id, tenant_id, service_number_id, name) VALUES ('Assst_1', 'tenant-1', 'sn-1', '小助手')", params: [] },
      { sql: "INSERT INTO room_members (id, room_id, member_id, user_info_name, tenant_id, type) VALUES ('r:c1', 'room-1', 'c1', '陳先生', 'tenant-1', 'User'), ('r:c2', 'room-1', 'c2', '林小姐', 'tenant-1', 'User')", params: [] },
    ]);
    const lines: Array<[string, Record<string, unknown>, Partial<ChatMessage>?]> = [
      ['agent in the content', { event: 'AgentStart', content: { agentId: 'acc-9' } }],
      ['the sender', { event: 'AgentStop' }, { senderId: 'emp-9' }],
      ['members as a list inside', { event: 'RoomMemberAdd', operatorId: 'emp-9', content: { memberIds: ['c1', 'c2'] } }],
      ['a member removed', { event: 'RoomMemberDelete', operatorId: 'emp-7', memberId: 'c2' }],
      ['a handover names the room agent', { event: 'SessionTransfer', sponsorId: 'emp-9' }],
      ['an assistant under its other spelling', { event: 'AgentStart', agentId: 'Asst_1' }],
      ['another team’s employee', { event: 'AgentStart', agentId: 'emp-x' }],
    ];
    await store.saveIncomingMessages(lines.map(([, content, over], i) => message({ id: `e${i}`, sequence: i + 1, type: 'event', structuredContent: content, ...over })));
    const page = await store.listRoomMessages('room-1');
    const rows = await db.query("SELECT * FROM messages WHERE room_id = 'room-1' ORDER BY sequence");
    const alone = await store.mapRows(rows, 'tenant-1');
    expect(page.map((m) => [m.id, m.text])).toEqual(alone.map((m) => [m.id, m.text]));
    expect(page.map((m) => m.text)).toEqual([
      '小美開始服務', '小美結束服務', '小美邀請陳先生 林小姐加入聊天', '有成員已被移出了聊天室', '小美主動接手服務', '小助手開始服務',
      // no one of this team: the room's agent
      '阿強開始服務',
    ]);
  });

  test('oldest first, a cursor pages below it, 2147483647 is the newest page, unsent messages count as newest', async () => {
    await store.saveIncomingMessages(many(5));
    await store.saveOutgoingMessage(message({ id: 'local', sequence: undefined, status: 'sending', sender: 'me', createdAt: 1_600_000_000_000 }));
    expect((await store.listRoomMessages('room-1', { pageSize: 3 })).map((m) => m.id)).toEqual(['m-4', 'm-5', 'local']);
    expect((await store.listRoomMessages('room-1', { pageSize: 3, sequence: NEWEST_SEQUENCE })).map((m) => m.id)).toEqual(['m-4', 'm-5', 'local']);
    expect((await store.listRoomMessages('room-1', { pageSize: 3, sequence: 4 })).map((m) => m.id)).toEqual(['m-1', 'm-2', 'm-3']);
  });

  test('with a current tenant, rooms whose messages have no tenant are still listed; other tenants are not', async () => {
    await store.saveIncomingMessages(many(2));
    await db.execute("UPDATE messages SET tenant_id = NULL WHERE id = 'm-1'");
    expect((await store.listRoomMessages('room-1')).map((m) => m.id)).toEqual(['m-2']);
    await db.execute("UPDATE messages SET tenant_id = 'tenant-2' WHERE id = 'm-2'");
    expect((await store.listRoomMessages('room-1')).map((m) => m.id)).toEqual(['m-1']);
    asTenant('tenant-2');
    expect((await store.listRoomMessages('room-1')).map((m) => m.id)).toEqual(['m-2']);
  });

  test.each([
    ['text', '{"fileUrl":"https://x/a.gif"}', null, 'image', ''],
    ['Text', 'hello', { file_name: 'clip.mp4', media_type: 'video/mp4' }, 'video', 'hello'],
    ['text', 'note', { file_name: 'a.pdf', media_type: 'application/pdf' }, 'file', 'note'],
    ['audio', '{"url":"https://x/v.m4a","duration":3}', null, 'voice', ''],
    ['recall', '已收回', null, 'recall', '已收回'],
    ['weird', 'x', null, 'event', 'x'],
    ['text', '{"text":"hi","quickReply":{"items":[{"type":"action"}]}}', null, 'text', 'hi'],
  ])('a %s row %j with attachment %j is shown as %s', async (contentType, content, attachment, type, textValue) => {
    await db.execute("INSERT INTO messages (id, room_id, tenant_id, content, content_type, sequence, send_time) VALUES ('r', 'room-1', 'tenant-1', ?, ?, 1, 1)", [content, contentType]);
    if (attachment) await db.execute("INSERT INTO message_attachments (message_id, media_type, file_name) VALUES ('r', ?, ?)", [attachment.media_type, attachment.file_name]);
    const [shown] = await store.listRoomMessages('room-1');
    expect([shown.type, shown.text]).toEqual([type, textValue]);
    if (type === 'event' && contentType === 'weird') expect(shown.event?.eventName).toBe('unsupported:weird');
  });
});

describe('texts', () => {
  test.each([
    [{ type: 'image', text: 'x' }, '[圖片]'],
    [{ type: 'file', text: '', attachment: { fileName: 'a.pdf' } }, '[文件] a.pdf'],
    [{ type: 'template', text: '', template: { title: '訂單' } }, '[卡片] 訂單'],
    [{ type: 'template', text: '' }, '[卡片]'],
    [{ type: 'event', text: 'raw', event: { eventName: 'AgentStart', text: '客服已接手' } }, '客服已接手'],
    [{ type: 'location', text: '', location: { address: '台北' } }, '[位置] 台北'],
    [{ type: 'location', text: '' }, '[位置]'],
  ] as const)('%j previews as %s', (m, expected) => expect(getMessageDisplayText(m as unknown as ChatMessage)).toBe(expected));

  test.each([
    ['[系統消息]', true],
    ['{"content":"{\\"text\\":\\"System message\\"}"}', true],
    ['你好', false],
  ])('%s is a placeholder: %s', (value, expected) => expect(isPlaceholderPreview(value)).toBe(expected));

  test('a link at the end of a sentence ends before the bracket and the stop', () => {
    expect(linksIn('看這裡 (https://example.com/a?b=1). 還有 https://example.com/a?b=1，')).toEqual([{ url: 'https://example.com/a?b=1', index: 5 }]);
  });
});

describe('search over a huge text', () => {
  // A customer's text of megabytes, stored whole, as the structured content the socket delivers and as plain text.
  const huge = `訂單 https://shop.example/o/1 ${'x'.repeat(2_000_000)} 結尾才有的字`;
  test.each([
    ['structured', JSON.stringify({ text: huge })],
    ['plain', huge],
  ])('a %s huge text is found by its beginning, not by its end, and only its beginning reaches the page', async (_kind, content) => {
    await store.saveIncomingMessage(message({ id: 'm-huge', text: huge, structuredContent: content.startsWith('{') ? { text: huge } : undefined }));
    expect(rows("SELECT length(content) AS n FROM messages WHERE id = 'm-huge'")[0].n).toBeGreaterThan(2_000_000);
    const found = await store.searchMessages('訂單');
    expect(found.map((g) => g.messages.map((m) => m.id))).toEqual([['m-huge']]);
    expect(found[0].messages[0].text.length).toBeLessThanOrEqual(SEARCH_TEXT_LIMIT);
    expect(await store.searchMessages('結尾才有的字')).toEqual([]);
    const links = await store.listRoomFilterItems('room-1', { kind: 'link' });
    expect(links.map((l) => [l.url, (l.text ?? '').length <= SEARCH_TEXT_LIMIT])).toEqual([['https://shop.example/o/1', true]]);
  });
});
