// @vitest-environment node
// Pushed envelopes through the page's socket session into a real SQLite file: one listener for every
// subscription, acknowledged once, stored once, unread counts and service state as the notices say.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { LocalSocketSession } from '@/transport/socket/socket-session';
import type { SocketEnvelope } from '@/transport/socket/envelope';
import { installSessionViewSource } from '../../../records/currentContext';
import type { ChatMessage } from '../../../records/types';
import { FileDbClient, sqliteRows } from '../../../testing/file-db-client';
import { SqliteChatRepository } from '../chat-repository';
import { SqliteMessageStore } from '../message-store';
import { PendingCardPatches } from '../process-card';
import { blankServiceCard } from './notice-messages';
import { stateFromSessionNotice } from './session-state';
import { unreadCountsOf } from './unread-block';

let db: FileDbClient;
let socket: LocalSocketSession;
let repo: SqliteChatRepository;
let acks: unknown[];
let tenantUnread: Array<[string, number, unknown]>;

const memory = () => {
  const items = new Map<string, string>();
  return { getItem: (k: string) => items.get(k) ?? null, setItem: (k: string, v: string) => void items.set(k, v), removeItem: (k: string) => void items.delete(k) };
};

beforeEach(async () => {
  db = await FileDbClient.open(join(mkdtempSync(join(tmpdir(), 'kova-rt-')), 'kova-acc.db'));
  installSessionViewSource(() => ({
    tenantContext: { currentTenantId: 't1', tenants: [{ id: 't1' }], currentEmployee: { id: 'emp-me', name: '我' }, currentTenantInfo: { bossServiceNumber: { id: 'sn-1' } } },
    account: { id: 'acc-me' },
  }));
  socket = new LocalSocketSession();
  acks = [];
  // Each test's own list: a total an earlier test's repository still had to tell goes to that test's list.
  const told: typeof tenantUnread = [];
  tenantUnread = told;
  repo = new SqliteChatRepository({
    db, isSignedIn: () => false, backend: () => { throw new Error('no backend in this test'); }, directorySource: () => null,
    store: new SqliteMessageStore(db, { pending: new PendingCardPatches(memory()) }), storage: memory(), socket: () => socket,
    tenantUnread: {
      statements: (tenantId, count) => [{ sql: "UPDATE tenant_relations SET unread_count = ? WHERE account_id = 'acc-me' AND id = ?", params: [count, tenantId] }],
      // What the session hears, with what the database held by then.
      announce: (tenantId, count) => void told.push([tenantId, count, rows(`SELECT unread_count AS n FROM tenant_relations WHERE id = '${tenantId}'`)[0]?.n]),
    },
  });
  await db.executeBatch([
    { sql: "INSERT INTO chat_rooms (id, name, status, room_type, tenant_id, unread_count, is_read) VALUES ('r1', 'Amy', 'new_case', 'SERVICES', 't1', 2, 0)", params: [] },
    { sql: "INSERT INTO room_members (id, room_id, member_id, last_read_sequence) VALUES ('r1:cust', 'r1', 'cust', 5)", params: [] },
    { sql: "INSERT INTO tenant_relations (id, account_id, name, unread_count) VALUES ('t1', 'acc-me', 'T1', 0)", params: [] },
  ]);
});
afterEach(() => installSessionViewSource(null));

function push(envelope: Omit<SocketEnvelope, 'callback'>): Promise<void> {
  void socket.replayEnvelope({ ...envelope, callback: (ack) => acks.push(ack) });
  return repo.realtime.whenIdle();
}

const create = (id: string, over: Record<string, unknown> = {}, unread?: Record<string, unknown>) => ({
  name: 'Kova.Message', code: 'Message', event: 'Create', tenantId: 't1',
  content: { roomId: 'r1', message: { id, roomId: 'r1', type: 'Text', sourceType: 'Customer', senderId: 'cust', content: '{"text":"hi"}', sendTime: 1_700_000_000_000, sequence: 6, ...over }, ...(unread ? { unread } : {}) },
});

const rows = (sql: string) => sqliteRows(db.file, sql);

describe('new messages', () => {
  test('one listener serves every subscription; each envelope is acknowledged once and its message stored once', async () => {
    const global: string[] = [];
    const room: string[] = [];
    const stopAll = repo.subscribeAllRoomMessages((ms) => global.push(...ms.map((m) => m.id)));
    const stopRoom = repo.subscribeRoomMessages('r1', (ms) => room.push(...ms.map((m) => m.id)));
    await push(create('m1', {}, { roomUnreadCount: 3 }));
    expect(acks).toEqual([{ name: 'Kova.Message', ack: true, action: 'received' }]);
    expect([global, room]).toEqual([['m1'], ['m1']]);
    expect(rows("SELECT unread_count, is_read FROM chat_rooms WHERE id = 'r1'")).toEqual([{ unread_count: 3, is_read: 0 }]);
    stopAll();
    stopRoom();
    await push(create('m2'));
    expect(global).toEqual(['m1']);
    expect(rows('SELECT count(*) AS n FROM messages')).toEqual([{ n: 1 }]);
  });

  test.each([
    ['a count of 3', { roomUnreadCount: 3 }, 'Customer', 'cust', 3, 0],
    ['no count: one more', undefined, 'Customer', 'cust', 3, 0],
    ['our own message', { roomUnreadCount: 4 }, 'Agent', 'emp-me', 0, 1],
    ['a count of 0', { roomUnreadCount: 0 }, 'Customer', 'cust', 0, 1],
  ])('%s sets the room unread count', async (_, unread, sourceType, senderId, count, isRead) => {
    repo.subscribeAllRoomMessages(() => undefined);
    await push(create('m1', { sourceType, senderId }, unread as Record<string, unknown> | undefined));
    expect(rows("SELECT unread_count, is_read FROM chat_rooms WHERE id = 'r1'")).toEqual([{ unread_count: count, is_read: isRead }]);
  });

  test('the same message again adds no unread and no second row; another tenant is acknowledged and ignored', async () => {
    const seen: string[] = [];
    repo.subscribeAllRoomMessages((ms) => seen.push(...ms.map((m) => m.id)));
    await push(create('m1'));
    await push(create('m1'));
    await push({ ...create('m-other'), tenantId: 't2' });
    expect(acks).toHaveLength(3);
    expect(rows("SELECT unread_count FROM chat_rooms WHERE id = 'r1'")).toEqual([{ unread_count: 3 }]);
    expect(rows('SELECT id FROM messages')).toEqual([{ id: 'm1' }]);
    expect(seen).not.toContain('m-other');
  });

  test('a notice without a message id gets the same derived id when it comes again', async () => {
    repo.subscribeAllRoomMessages(() => undefined);
    await push(create(undefined as unknown as string));
    await push(create(undefined as unknown as string));
    expect(rows('SELECT count(*) AS n FROM messages')).toEqual([{ n: 1 }]);
  });

  test('a message the offline queue replays is handed on marked as replayed, a pushed one is not', async () => {
    const seen: ChatMessage[] = [];
    repo.subscribeAllRoomMessages((ms) => seen.push(...ms));
    await push(create('live'));
    await push({ ...create('kept', { sequence: 7 }), isOff: true });
    expect(seen.map((m) => [m.id, m.replayed === true])).toEqual([['live', false], ['kept', true]]);
  });

  test('a formal agent-stop line and the same AgentStop event within a minute show one line', async () => {
    await repo.store.saveIncomingMessage({
      id: 'session-AgentStop-1', roomId: 'r1', sender: 'system', type: 'event', text: '服務已結束', createdAt: 1_700_000_000_000, status: 'sent',
      event: { eventName: 'AgentStop', text: '服務已結束' }, structuredContent: { event: 'AgentStop' },
    });
    const seen: ChatMessage[] = [];
    repo.subscribeAllRoomMessages((ms) => seen.push(...ms));
    const stop = (id: string, sendTime: number) => create(id, { type: 'Event', sourceType: 'System', content: JSON.stringify({ event: 'AgentStop', text: '服務已結束 服務時長 3 分鐘' }), sendTime });
    await push(stop('e1', 1_700_000_030_000));
    await push(stop('e2', 1_700_000_100_000));
    expect(seen.map((m) => m.id)).toEqual(['e2']);
  });

  test('a failing local write is logged with the message id and later envelopes are still handled', async () => {
    repo.subscribeAllRoomMessages(() => undefined);
    await db.execute("CREATE TRIGGER refuse BEFORE INSERT ON messages WHEN NEW.id = 'bad' BEGIN SELECT RAISE(ABORT, 'injected'); END");
    const errors: string[] = [];
    const original = console.error;
    console.error = (...args: unknown[]) => void errors.push(String(args[0]));
    try {
      await push(create('bad'));
      await push(create('good'));
    } finally {
      console.error = original;
    }
    expect(errors.some((e) => e.includes('messageId=bad'))).toBe(true);
    expect(rows('SELECT id FROM messages')).toEqual([{ id: 'good' }]);
  });

  test('a burst is stored in one transaction, in order and once, around a read that comes between, and handed on a batch at a time', async () => {
    const handed: string[][] = [];
    repo.subscribeAllRoomMessages((ms) => void handed.push(ms.map((m) => m.id)));
    await db.execute("CREATE TRIGGER refuse BEFORE INSERT ON messages WHEN NEW.id = 'bad' BEGIN SELECT RAISE(ABORT, 'injected'); END");
    let batches = 0;
    const executeBatch = db.executeBatch.bind(db);
    db.executeBatch = (statements) => ((batches += 1), executeBatch(statements));
    const burst = (from: number, to: number) =>
      Array.from({ length: to - from }, (_, i) => create(`b${from + i}`, { sequence: 100 + from + i, sendTime: 1_700_000_000_000 + from + i }));
    const sent = [
      ...burst(0, 30),
      create('b5', { sequence: 105, sendTime: 1_700_000_000_005 }),
      { name: 'Kova.Notice', code: 'Message', event: 'Read', tenantId: 't1', content: { roomId: 'r1', memberId: 'emp-me', lastReadSequence: 129 } },
      ...burst(30, 40),
    ];
    for (const envelope of sent) void socket.replayEnvelope({ ...envelope, callback: (ack) => acks.push(ack) });
    await repo.realtime.whenIdle();
    expect(acks).toHaveLength(sent.length);
    expect(rows('SELECT count(*) AS n, count(DISTINCT id) AS d FROM messages')).toEqual([{ n: 40, d: 40 }]);
    expect(rows('SELECT id FROM messages ORDER BY sequence').map((r) => r.id)).toEqual(Array.from({ length: 40 }, (_, i) => `b${i}`));
    // the read cleared the thirty before it; the ten after it count
    expect(rows("SELECT unread_count, last_message FROM chat_rooms WHERE id = 'r1'")).toEqual([
      { unread_count: 10, last_message: expect.stringContaining('hi') as unknown },
    ]);
    expect(batches).toBeLessThanOrEqual(4);
    // the subscribers get each stored run in one call, in arrival order (the repeated b5 included: counting it once is theirs)
    expect(handed).toEqual([[...Array.from({ length: 30 }, (_, i) => `b${i}`), 'b5'], Array.from({ length: 10 }, (_, i) => `b${30 + i}`)]);

    // one message that cannot be written is lost alone
    const before = batches;
    for (const envelope of [create('c1', { sequence: 200 }), create('bad', { sequence: 201 }), create('c2', { sequence: 202 })]) void socket.replayEnvelope(envelope);
    await repo.realtime.whenIdle();
    expect(rows("SELECT id FROM messages WHERE id IN ('c1', 'bad', 'c2') ORDER BY sequence")).toEqual([{ id: 'c1' }, { id: 'c2' }]);
    expect(batches - before).toBeLessThanOrEqual(4);
  });

  test('pushes that keep coming a few milliseconds apart, each acknowledged on receipt, are stored in batches of many', async () => {
    repo.subscribeAllRoomMessages(() => undefined);
    let batches = 0;
    const executeBatch = db.executeBatch.bind(db);
    db.executeBatch = (statements) => ((batches += 1), executeBatch(statements));
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
    try {
      for (let i = 0; i < 60; i++) {
        void socket.replayEnvelope({ ...create(`p${i}`, { sequence: 100 + i }, { roomUnreadCount: i + 1 }), callback: (ack) => acks.push(ack) });
        expect(acks).toHaveLength(i + 1);
        // As the backend sends them, one after the other's acknowledgement; now and then one held up for longer.
        await vi.advanceTimersByTimeAsync(i % 7 === 6 ? 20 : 4);
      }
      await vi.advanceTimersByTimeAsync(1000);
    } finally {
      vi.useRealTimers();
    }
    await repo.realtime.whenIdle();
    expect(rows('SELECT id FROM messages ORDER BY sequence').map((r) => r.id)).toEqual(Array.from({ length: 60 }, (_, i) => `p${i}`));
    expect(rows("SELECT unread_count FROM chat_rooms WHERE id = 'r1'")).toEqual([{ unread_count: 60 }]);
    // About 400 ms of pushes: a batch stays open up to 100 ms while they keep coming.
    expect(batches).toBeLessThanOrEqual(6);
  });

  test('the tenant total of the unread block is stored, then reaches the session; at most once a frame, the newest count', async () => {
    repo.subscribeAllRoomMessages(() => undefined);
    await push(create('m1', {}, { roomUnreadCount: 1, serviceUnreadCount: 4, lineGroupUnreadCount: { 'sn-1': 2, 'sn-9': 7 }, systemUnReadCount: 1 }));
    await vi.waitFor(() => expect(tenantUnread).toEqual([['t1', 7, 7]]));
    for (const [id, n] of [['m2', 8], ['m3', 9], ['m4', 10]] as const) void socket.replayEnvelope(create(id, {}, { roomUnreadCount: 1, tenantUnreadCount: n }));
    await repo.realtime.whenIdle();
    await vi.waitFor(() => expect(tenantUnread.at(-1)).toEqual(['t1', 10, 10]));
    expect(tenantUnread.length).toBeLessThanOrEqual(3);
    // A message handled on its own (a session event) after totals still to be told is told after them.
    void socket.replayEnvelope(create('m5', {}, { roomUnreadCount: 1, tenantUnreadCount: 11 }));
    void socket.replayEnvelope(create('m6', { type: 'Event', sourceType: 'System', content: JSON.stringify({ event: 'AgentStop', text: '服務已結束' }) }, { roomUnreadCount: 1, tenantUnreadCount: 12 }));
    await repo.realtime.whenIdle();
    await vi.waitFor(() => expect(tenantUnread.at(-1)).toEqual(['t1', 12, 12]));
  });
});

describe('notices', () => {
  beforeEach(() => void repo.subscribeAllRoomMessages(() => undefined));

  test('a read by the customer marks our messages read but keeps our unread count; our own read clears it; sequences never go back', async () => {
    await repo.store.saveIncomingMessage({ id: 'mine', roomId: 'r1', sender: 'me', type: 'text', text: 'x', createdAt: 1, status: 'sent', sequence: 4 });
    await push({ name: 'Kova.Notice', code: 'Message', event: 'Read', tenantId: 't1', content: { roomId: 'r1', memberId: 'cust', lastReadSequence: 3 } });
    expect(rows("SELECT last_read_sequence FROM room_members WHERE id = 'r1:cust'")).toEqual([{ last_read_sequence: 5 }]);
    expect(rows("SELECT unread_count FROM chat_rooms WHERE id = 'r1'")).toEqual([{ unread_count: 2 }]);
    expect(rows("SELECT status FROM messages WHERE id = 'mine'")).toEqual([{ status: 'read' }]);
    await push({ name: 'Kova.Notice', code: 'Message', event: 'Read', tenantId: 't1', content: { roomId: 'r1', memberId: 'emp-me', lastReadSequence: 9 } });
    expect(rows("SELECT unread_count, is_read FROM chat_rooms WHERE id = 'r1'")).toEqual([{ unread_count: 0, is_read: 1 }]);
  });

  test('a dismissal deletes the room and shows one line, however often it comes', async () => {
    const seen: string[] = [];
    repo.subscribeRoomMessages('r1', (ms) => seen.push(...ms.map((m) => m.text)));
    const dismiss = { name: 'Kova.Notice', code: 'Room', event: 'Dismiss', tenantId: 't1', content: { roomId: 'r1' } };
    await push(dismiss);
    await push(dismiss);
    expect(seen).toEqual(['群組已解散', '群組已解散']);
    expect(rows("SELECT status FROM chat_rooms WHERE id = 'r1'")).toEqual([{ status: 'Delete' }]);
    expect(rows("SELECT count(*) AS n FROM messages WHERE room_id = 'r1'")).toEqual([{ n: 1 }]);
  });

  test('a recall of a held message leaves one row, the message recalled where it stood; only a recall of an unheld message adds a line', async () => {
    await push(create('m1'));
    await push({ name: 'Kova.Notice', code: 'Message', event: 'Retract', tenantId: 't1', content: { roomId: 'r1', message: { retractMessageId: 'm1' } } });
    expect(rows('SELECT id, content_type FROM messages')).toEqual([{ id: 'm1', content_type: 'recall' }]);
    await push({ name: 'Kova.Message', code: 'Message', event: 'Retract', tenantId: 't1', content: { roomId: 'r1', message: { id: 'retract-r1-m1', retractMessageId: 'm1', retractorId: 'cust' } } });
    await push(create('m1'));
    expect(rows('SELECT id, content_type FROM messages ORDER BY id')).toEqual([{ id: 'm1', content_type: 'recall' }]);
    await push({ name: 'Kova.Message', code: 'Message', event: 'Retract', tenantId: 't1', content: { roomId: 'r1', message: { id: 'retract-r1-gone', retractMessageId: 'gone', retractorId: 'cust' } } });
    expect(rows('SELECT id, content_type FROM messages ORDER BY id')).toEqual([{ id: 'm1', content_type: 'recall' }, { id: 'retract-r1-gone', content_type: 'event' }]);
  });

  test('a session notice moves the service state', async () => {
    await push({ name: 'Kova.Notice', code: 'Session', event: 'AgentStart', tenantId: 't1', content: { roomId: 'r1', status: 'AgentStart', agentId: 'emp-2', agentName: '王同事', serviceTime: 5 } });
    expect(rows("SELECT status, session_status, agent_id, agent_name, service_started_at FROM chat_rooms WHERE id = 'r1'")).toEqual([
      { status: 'serving', session_status: 'AgentActive', agent_id: 'emp-2', agent_name: '王同事', service_started_at: 5 },
    ]);
  });
});

describe('rules', () => {
  test.each([
    ['the team room\'s own count beside the service count', { serviceUnreadCount: { 'sn-1': 6 }, roomUnreadCount: 1 }, { room: 1, tenant: 6 }],
    ['named badge count', { badgeUnreadCount: 9, roomUnreadCount: -2 }, { room: 0, tenant: 9 }],
    ['sum of the rest', { lineGroupUnreadCount: undefined, roomUnreadCount: 2 }, { room: 2, tenant: 2 }],
    ['nothing', {}, {}],
  ])('unread block: %s', (_, unread, expected) => expect(unreadCountsOf({ unread }, { serviceNumberId: 'sn-1' })).toEqual(expected));

  test.each([
    ['TransferStart', { sponsorId: 's', reason: '下班' }, { sessionStatus: 'AgentActive', agentId: null, sponsorId: 's', isTransfer: true, transferReason: '下班' }],
    ['TransferCancel', {}, { sponsorId: null, isTransfer: false, transferReason: null }],
    ['Timeout', {}, { status: 'completed', sessionStatus: 'Timeout', agentId: null, agentName: null, serviceStartedAt: null }],
    ['DistributeActive', { sessionId: 's1' }, { status: 'serving', sessionStatus: 'DistributeActive', sessionId: 's1', agentId: null, agentName: null, serviceStartedAt: null }],
  ])('session notice %s', (status, fields, patch) => {
    expect(stateFromSessionNotice({ roomId: 'r1', status, ...fields }, { event: status }, () => undefined)?.patch).toEqual(patch);
  });

  const card = (title: string, actions: string[]): ChatMessage => ({
    id: 'c', roomId: 'r1', sender: 'customer', type: 'template', text: title, createdAt: 1, status: 'sent',
    template: { title, actions: actions.map((text, i) => ({ id: `a${i}`, text })) }, structuredContent: { type: 'buttons' },
  });
  test.each([
    ['拔幫', [], 'SERVICES', 'system'],
    ['開始服務', ['Start', 'Cancel'], 'SERVICES', 'system'],
    ['其他卡片', ['complete'], 'SERVICES', 'system'],
    ['開始服務', ['Start'], 'LINE_GROUP', 'template'],
    ['訂單', ['查看', 'Start'], 'SERVICES', 'template'],
  ])('card %s with %j in a %s room is %s', (title, actions, roomType, type) => {
    const out = blankServiceCard(card(title, actions), roomType);
    expect(out.type).toBe(type);
    if (type === 'system') expect([out.text, out.template, out.structuredContent]).toEqual(['', undefined, undefined]);
  });
});
