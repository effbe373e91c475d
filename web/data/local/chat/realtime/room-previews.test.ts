// @vitest-environment node
// A batch's room rows in a real SQLite file: one statement per room leaves each room as the batch's messages
// written one after the other would have.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeEach, describe, expect, test } from 'vitest';
import type { ChatMessage } from '../../../records/types';
import { FileDbClient, sqliteRows } from '../../../testing/file-db-client';
import { roomPreviewStatements, type PreviewInput } from './room-previews';

let db: FileDbClient;
const T = 1_700_000_000_000;

beforeEach(async () => {
  db = await FileDbClient.open(join(mkdtempSync(join(tmpdir(), 'kova-previews-')), 'kova-acc.db'));
});

const message = (id: string, roomId: string, at: number, sender: ChatMessage['sender'] = 'customer'): ChatMessage => ({
  id, roomId, sender, type: 'text', text: `text ${id}`, createdAt: T + at, status: 'sent',
});
const input = (m: ChatMessage, isNew = true, roomUnread?: number): PreviewInput => ({ message: m, isNew, roomUnread });

const rooms = () => sqliteRows(db.file, 'SELECT id, unread_count, is_read, last_message, message_source, update_time FROM chat_rooms ORDER BY id');

async function seed(updateTime: string | null = null): Promise<void> {
  await db.executeBatch(
    ['r1', 'r2'].map((id) => ({
      sql: 'INSERT INTO chat_rooms (id, name, status, room_type, unread_count, is_read, update_time) VALUES (?, ?, ?, ?, 2, 0, ?)',
      params: [id, id, 'new_case', 'SERVICES', updateTime],
    })),
  );
}

describe('one statement per room', () => {
  test.each([
    ['three new messages without counts add three', [input(message('a', 'r1', 1)), input(message('b', 'r1', 2)), input(message('c', 'r1', 3))], 5, 0],
    ['the last count given stands', [input(message('a', 'r1', 1), true, 7), input(message('b', 'r1', 2), true, 8)], 8, 0],
    ['a message after our own counts again', [input(message('a', 'r1', 1)), input(message('b', 'r1', 2, 'me')), input(message('c', 'r1', 3))], 1, 0],
    ['our own message last clears the count', [input(message('a', 'r1', 1)), input(message('b', 'r1', 2, 'agent'))], 0, 1],
    ['a count of 0 last reads the room', [input(message('a', 'r1', 1)), input(message('b', 'r1', 2), true, 0)], 0, 1],
    ['a message twice counts once; one stored before counts not at all', [input(message('a', 'r1', 1)), input(message('a', 'r1', 1)), input(message('b', 'r1', 2), false)], 3, 0],
  ])('%s', async (_, inputs, count, isRead) => {
    await seed();
    const statements = roomPreviewStatements(inputs);
    expect(statements).toHaveLength(1);
    await db.executeBatch(statements);
    expect(rooms()[0]).toMatchObject({ id: 'r1', unread_count: count, is_read: isRead });
  });

  test('the preview is the newest message (the last of equal times), never older than the stored one', async () => {
    await seed();
    await db.executeBatch(roomPreviewStatements([input(message('new', 'r1', 9)), input(message('late', 'r1', 1)), input(message('x', 'r2', 5)), input(message('y', 'r2', 5, 'me'))]));
    expect(rooms().map((r) => [r.id, r.last_message, r.message_source])).toEqual([
      ['r1', 'text new', 'customer'],
      ['r2', 'text y', 'me'],
    ]);
    await db.executeBatch(roomPreviewStatements([input(message('older', 'r1', 3))]));
    expect(rooms()[0]).toMatchObject({ last_message: 'text new', unread_count: 5 });
  });

  test('any batch leaves the rooms as its messages one at a time do', async () => {
    db = await FileDbClient.open(join(mkdtempSync(join(tmpdir(), 'kova-previews-')), 'kova-acc.db'), { saveEachWrite: false });
    // A fixed pseudo-random walk over rooms, senders, times, counts and repeated ids.
    let state = 7;
    const next = (n: number) => ((state = (state * 1103515245 + 12345) % 2 ** 31), state % n);
    for (let round = 0; round < 12; round++) {
      const inputs = Array.from({ length: 1 + next(12) }, (_, i) => {
        const sender = (['customer', 'customer', 'me', 'agent'] as const)[next(4)];
        const count = next(3) === 0 ? next(5) : undefined;
        return input(message(`m${next(6)}`, next(2) ? 'r1' : 'r2', next(4) * 1000 + i, sender), next(4) > 0, count);
      });
      const results: unknown[] = [];
      for (const oneAtATime of [false, true]) {
        await db.execute('DELETE FROM chat_rooms');
        await seed(new Date(T + 1500).toISOString());
        if (oneAtATime) {
          // One at a time, a repeated id finds its first copy stored.
          const seen = new Set<string>();
          for (const i of inputs) {
            await db.executeBatch(roomPreviewStatements([{ ...i, isNew: i.isNew && !seen.has(i.message.id) }]));
            seen.add(i.message.id);
          }
        } else await db.executeBatch(roomPreviewStatements(inputs));
        results.push(await db.query('SELECT id, unread_count, is_read, last_message, message_source, update_time FROM chat_rooms ORDER BY id'));
      }
      expect(results[0], JSON.stringify(inputs.map((i) => [i.message.id, i.message.roomId, i.message.sender, i.isNew, i.roomUnread]))).toEqual(results[1]);
    }
  });
});
