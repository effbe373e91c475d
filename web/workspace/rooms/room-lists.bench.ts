// The room-list work per server page and per incoming message on a team with 10,000 rooms. Run with:
//   npx vitest bench --run workspace/rooms/room-lists.bench.ts
import { bench, describe } from 'vitest';
import type { ChatRoom } from '@/data/records';
import { createPlaceholderRoom } from '@/data/records/room-model';
import { applyMessageToLists } from '../chat/realtime-rules';
import { mergeIntoHeldList, sortRooms } from './room-merge';

const BASE = Date.parse('2026-01-01T00:00:00Z');
const room = (i: number): ChatRoom => ({
  ...createPlaceholderRoom(`room-${i}`, new Date(BASE + i * 1000)),
  name: `客戶 ${i}`, hydrationStatus: 'hydrated', lastMessage: `訊息 ${i}`, unreadCount: i % 3,
});
const held = sortRooms(Array.from({ length: 10_000 }, (_, i) => room(i)));
const page = Array.from({ length: 15 }, (_, i) => ({ ...room(i * 600), updateTime: new Date(BASE + 20_000_000 + i).toISOString() }));
const lists = { rooms: held, robotRooms: [], lineGroupRooms: [], roomSnapshotsById: {} };
const context = { active: false, countUnread: true, isMe: () => false };

describe('room lists of 10,000 rooms', () => {
  bench('a server page of 15 merged into the held list', () => {
    mergeIntoHeldList(held, page, ['room-1', 'room-2']);
  }, { time: 2000 });
  bench('one incoming customer message applied to the lists', () => {
    applyMessageToLists(lists, 'room-5000', { id: 'm', roomId: 'room-5000', sender: 'customer', type: 'text', text: 'hi', createdAt: BASE + 30_000_000, status: 'sent' }, context);
  }, { time: 2000 });
});
