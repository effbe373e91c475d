import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatRoom } from '../records';
import { FileDbClient, sqliteRows } from '../testing/file-db-client';
import { chatRoomStatements } from './chat-room-statements';
import { bindingStatements } from './steps/crm-statements';
import { cursorStatement, cursorValue, readCursor } from './cursors';
import { withDomainLock } from './domain-locks';
import { installSessionScopeSource, isSessionChanged, pinDbClient, stopQuietlyOnSessionChange, type SessionScope } from './session-pin';
import { createSingleFlight } from './single-flight';

vi.setConfig({ testTimeout: 30_000 });

const tempFile = () => join(mkdtempSync(join(tmpdir(), 'kova-sync-')), 'kova-acc.db');

function deferred<T = void>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

afterEach(() => installSessionScopeSource(null));

describe('single flight', () => {
  it('two triggers during a run make one re-run, started after the first run ends', async () => {
    const flight = createSingleFlight<number>();
    const gate = deferred();
    const starts: string[] = [];
    let runs = 0;
    const task = (label: string) => async () => {
      starts.push(label);
      runs += 1;
      if (runs === 1) await gate.promise;
      return runs;
    };
    const first = flight.run('acc/t1', task('boot'));
    const second = flight.run('acc/t1', task('login'));
    const third = flight.run('acc/t1', task('switch'));
    await Promise.resolve();
    expect(starts).toEqual(['boot']);
    gate.resolve();
    expect(await first).toBe(1);
    expect(await second).toBe(2);
    expect(await third).toBe(2);
    // The re-run is the latest trigger's task; nothing runs a third time.
    expect(starts).toEqual(['boot', 'switch']);
    expect(flight.isRunning('acc/t1')).toBe(false);
  });

  it('runs for different keys do not wait for each other, and a failed run still lets the re-run start', async () => {
    const flight = createSingleFlight<string>();
    const gate = deferred();
    const a = flight.run('a', async () => {
      await gate.promise;
      throw new Error('boom');
    });
    const again = flight.run('a', async () => 'again');
    expect(await flight.run('b', async () => 'b')).toBe('b');
    gate.resolve();
    await expect(a).rejects.toThrow('boom');
    expect(await again).toBe('again');
  });
});

describe('domain locks', () => {
  it('work of one domain never overlaps; other domains go on', async () => {
    const events: string[] = [];
    const gate = deferred();
    const sync = withDomainLock('tasks', async () => {
      events.push('sync start');
      await gate.promise;
      events.push('sync end');
    });
    const refresh = withDomainLock('tasks', async () => events.push('refresh'));
    await withDomainLock('todos', async () => events.push('todos'));
    gate.resolve();
    await Promise.all([sync, refresh]);
    expect(events).toEqual(['sync start', 'todos', 'sync end', 'refresh']);
  });
});

describe('pinned client', () => {
  it('refuses statements once the session changed, and the run stops quietly', async () => {
    const db = await FileDbClient.open(tempFile());
    let scope: SessionScope = { accountId: 'acc', tenantId: 't1', dataProfile: 'real' };
    installSessionScopeSource(() => scope);
    const pinned = pinDbClient(db);
    await pinned.execute('INSERT INTO user_config (key, value) VALUES (?, ?)', ['a', '1']);
    scope = { ...scope, tenantId: 't2' };
    const result = await stopQuietlyOnSessionChange('[test]', () => pinned.executeBatch([cursorStatement('b', 2)]));
    expect(result).toBeUndefined();
    await expect(pinned.query('SELECT 1')).rejects.toSatisfy(isSessionChanged);
    expect(sqliteRows(db.file, 'SELECT key FROM user_config ORDER BY key')).toEqual([{ key: 'a' }]);
  });
});

describe('cursors', () => {
  it.each([
    ['123', 123],
    [42, 42],
    ['-1', 0],
    ['abc', 0],
    [null, 0],
    ['', 0],
    [Number.NaN, 0],
  ])('reads %j as %d', (value, expected) => expect(cursorValue(value)).toBe(expected));

  it('stores the floored decimal text and reads it back', async () => {
    const db = await FileDbClient.open(tempFile());
    await db.executeBatch([cursorStatement('k', 1700000000123.9)]);
    expect(sqliteRows(db.file, "SELECT value FROM user_config WHERE key = 'k'")).toEqual([{ value: '1700000000123' }]);
    expect(await readCursor(db, 'k')).toBe(1700000000123);
    expect(await readCursor(db, 'missing')).toBe(0);
  });
});

function room(patch: Partial<ChatRoom> = {}): ChatRoom {
  return {
    id: 'r1', name: 'Alice', lastMessage: '', time: '2026-01-01T00:00:00.000Z', updateTime: '2026-01-02T00:00:00.000Z',
    status: 'new_case', roomType: 'SERVICES', messageSource: 'customer', unreadCount: 2, isRead: false, isPinned: false,
    isMuted: false, isFavorite: false, hasDraft: false, customerId: 'c1', contactId: 'c1', serviceNumberId: 'sn1', tenantId: 't1',
    ...patch,
  };
}

describe('chat room statements', () => {
  it('a second write keeps the local flags and the customer details the CRM filled', async () => {
    const db = await FileDbClient.open(tempFile());
    await db.executeBatch(chatRoomStatements([room()]));
    await db.executeBatch([
      { sql: 'UPDATE chat_rooms SET has_draft = 1, has_failed = 1, is_pinned = 1 WHERE id = ?', params: ['r1'] },
      { sql: "UPDATE customers SET name = 'Alice Chen', company = 'ACME', source = 'line', channels = '[\"line\"]' WHERE id = ?", params: ['c1'] },
      { sql: "UPDATE contacts SET name = 'Alice Chen' WHERE id = ?", params: ['c1'] },
      {
        sql: "INSERT INTO clients (id, name, service_number_id, joined_at, last_interaction, last_message) VALUES ('c1', 'Alice Chen', 'sn1', 1, 1, 'hello')",
        params: [],
      },
    ]);
    await db.executeBatch(chatRoomStatements([room({ name: 'Alice (alias)', unreadCount: 5, updateTime: '2026-01-03T00:00:00.000Z' })]));
    expect(sqliteRows(db.file, 'SELECT name, unread_count, has_draft, has_failed, is_pinned FROM chat_rooms')).toEqual([
      { name: 'Alice (alias)', unread_count: 5, has_draft: 1, has_failed: 1, is_pinned: 1 },
    ]);
    expect(sqliteRows(db.file, 'SELECT name, company, channels, last_contact FROM customers')).toEqual([
      { name: 'Alice Chen', company: 'ACME', channels: '["line"]', last_contact: Date.parse('2026-01-03T00:00:00.000Z') },
    ]);
    expect(sqliteRows(db.file, 'SELECT name, room_id FROM contacts')).toEqual([{ name: 'Alice Chen', room_id: 'r1' }]);
    expect(sqliteRows(db.file, 'SELECT chat_room_id, last_message FROM clients')).toEqual([{ chat_room_id: 'r1', last_message: 'hello' }]);
    expect(sqliteRows(db.file, 'SELECT COUNT(*) AS n FROM rooms')).toEqual([{ n: 1 }]);
  });

  it('one customer per contact: the room updated last names it', async () => {
    const db = await FileDbClient.open(tempFile());
    const rooms = [
      room({ id: 'r-old', name: 'Old', updateTime: '2026-01-01T00:00:00.000Z' }),
      room({ id: 'r-new', name: 'New', updateTime: '2026-02-01T00:00:00.000Z' }),
    ];
    await db.executeBatch(chatRoomStatements(rooms));
    expect(sqliteRows(db.file, 'SELECT id, name FROM customers')).toEqual([{ id: 'c1', name: 'New' }]);
    expect(sqliteRows(db.file, 'SELECT room_id FROM contacts')).toEqual([{ room_id: 'r-new' }]);
  });
});

describe('label bindings', () => {
  it.each([
    ['tenant and service number unknown', undefined, undefined],
    ['tenant unknown', undefined, 'sn1'],
    ['both known', 't1', 'sn1'],
  ])('a re-sync with %s leaves one row, and a deletion removes it', async (_name, tenantId, serviceNumberId) => {
    const db = await FileDbClient.open(tempFile());
    const binding = { id: 'b1', labelId: 'l1', objectId: 'c1', status: 'Enable', serviceNumberId, contactInfo: tenantId ? { tenantId } : {} };
    await db.executeBatch(bindingStatements(binding, null, 1));
    await db.executeBatch(bindingStatements({ ...binding, updateTime: 2 }, null, 2));
    expect(sqliteRows(db.file, 'SELECT label_id, contact_id, tenant_id, service_number_id, update_time FROM contact_labels')).toEqual([
      { label_id: 'l1', contact_id: 'c1', tenant_id: tenantId ?? null, service_number_id: serviceNumberId ?? null, update_time: 2 },
    ]);
    await db.executeBatch(bindingStatements({ ...binding, status: 'Delete' }, null, 3));
    expect(sqliteRows(db.file, 'SELECT * FROM contact_labels')).toEqual([]);
  });
});
