import { describe, expect, it } from 'vitest';
import type { TodoItem } from '@/data/records';
import { avatarHashColor } from '@/workspace/rooms/room-row-rules';
import { linkedRoomList, missingRoomIds } from './linked-rooms';
import { dateTimeText, memoScopeKey, memoSections, mergeTodo, REMINDER_COLORS, reminderState } from './todo-rules';

const NOW = new Date(2026, 5, 10, 12, 0, 0).getTime();
const at = (minutes: number) => new Date(NOW + minutes * 60_000);
const memo = (id: string, over: Partial<TodoItem> = {}): TodoItem => ({ id, content: id, createdAt: at(-600), updatedAt: at(-600), status: 'pending', ...over });

describe('merging a repository answer into a known memo', () => {
  const known = memo('m', { content: '回電', relatedChatRoomId: 'room-1', relatedMessageId: 'msg-1', relatedClientId: 'c1', relatedTaskId: 't1', reminderTime: at(10) });
  it.each([
    ['the answer wins', { content: '回電給林小姐', status: 'completed' as const }, { content: '回電給林小姐', status: 'completed', relatedMessageId: 'msg-1' }],
    ['a blank content keeps the known one', { content: '   ' }, { content: '回電' }],
    ['missing links fall back to the known ones', { content: 'x' }, { relatedChatRoomId: 'room-1', relatedMessageId: 'msg-1', relatedClientId: 'c1', relatedTaskId: 't1' }],
    ['links the answer carries win', { content: 'x', relatedChatRoomId: 'room-2', relatedMessageId: 'msg-9' }, { relatedChatRoomId: 'room-2', relatedMessageId: 'msg-9', relatedClientId: 'c1' }],
  ])('%s', (_name, answer, expected) => {
    expect(mergeTodo(known, { ...memo('m'), ...answer })).toMatchObject(expected);
  });
});

describe('the list sections', () => {
  const todos = [
    memo('no-reminder-new', { updatedAt: at(-1) }),
    memo('no-reminder-old', { updatedAt: at(-100) }),
    memo('later', { reminderTime: at(600), updatedAt: at(-1000) }),
    memo('soon', { reminderTime: at(5), updatedAt: at(-1000) }),
    memo('overdue', { reminderTime: at(-30), updatedAt: at(-2000) }),
    memo('done-old', { status: 'completed', updatedAt: at(-50) }),
    memo('done-new', { status: 'completed', updatedAt: at(-5), content: 'Call BACK' }),
  ];
  it.each([
    ['every memo: reminders first by time, then the rest newest first', '', ['overdue', 'soon', 'later', 'no-reminder-new', 'no-reminder-old'], ['done-new', 'done-old']],
    ['a query matches content without case, trimmed', '  back ', [], ['done-new']],
    ['a query that matches nothing', '訂單', [], []],
  ])('%s', (_name, query, pending, completed) => {
    const sections = memoSections(todos, query);
    expect(sections.pending.map((t) => t.id)).toEqual(pending);
    expect(sections.completed.map((t) => t.id)).toEqual(completed);
  });
});

describe('reminder colours', () => {
  it.each([
    ['a future reminder is upcoming', { reminderTime: at(10), status: 'pending' as const }, 'upcoming', '#0099FF'],
    ['a passed reminder on a memo in progress is overdue', { reminderTime: at(-1), status: 'pending' as const }, 'overdue', '#FF3141'],
    ['a passed reminder on a completed memo is not overdue', { reminderTime: at(-1), status: 'completed' as const }, 'upcoming', '#0099FF'],
    ['no reminder', { status: 'pending' as const }, 'none', '#CCCCCC'],
  ])('%s', (_name, todo, state, colour) => {
    expect(reminderState(todo, NOW)).toBe(state);
    expect(REMINDER_COLORS[reminderState(todo, NOW)]).toBe(colour);
  });
});

describe('texts and keys', () => {
  it('shows a reminder with seconds, zero-padded', () => {
    expect(dateTimeText(new Date(2026, 0, 2, 3, 4, 5))).toBe('2026/01/02 03:04:05');
  });
  it.each([
    ['a1', 't1', 'a1:t1'],
    [' ', undefined, 'anonymous:no-tenant'],
    [null, 't2', 'anonymous:t2'],
  ])('scope of %j and %j', (account, tenant, key) => expect(memoScopeKey(account, tenant)).toBe(key));
  it.each([
    // h = h × 31 + code unit over 32 bits, |h| mod 12 into the palette
    ['', '#4f46e5'],
    ['a', '#2563eb'],
    ['ab', '#f472b6'],
    ['客戶王小明的聊天室-room-svc-1234567890', '#4f46e5'],
    ['room-svc-1', '#d97706'], // wraps to a negative hash
  ])('the avatar colour of %j', (key, colour) => {
    expect(avatarHashColor(key)).toBe(colour);
  });
});

describe('the rooms the memos link to', () => {
  const room = (id: string, over: object = {}) => ({ id, name: id, roomType: 'SERVICES', lastMessage: '', time: '', updateTime: '', status: 'serving', messageSource: 'customer', unreadCount: 0, isRead: true, isPinned: false, isMuted: false, isFavorite: false, hasDraft: false, ...over }) as never;
  const client = (id: string, chatRoomId: string, over: object = {}) => ({ id, name: `客戶${id}`, chatRoomId, favorites: [], isVIP: false, manuallyMarked: false, joinedAt: new Date(0), lastInteraction: new Date(NOW), isFollowingOnly: false, totalMessages: 0, activeDays: 0, conversationCount: 0, referralCount: 0, totalPurchase: 0, orderCount: 0, avgOrderValue: 0, unreadCount: 2, ...over }) as never;

  it('asks only for linked rooms nobody holds, once each', () => {
    expect(missingRoomIds([memo('a', { relatedChatRoomId: 'r1' }), memo('b', { relatedChatRoomId: 'r1' }), memo('c', { relatedChatRoomId: 'r2' }), memo('d')], [room('r2')])).toEqual(['r1']);
  });
  it('store rooms, then fetched ones, then stand-ins for customers whose room is unknown; a known customer names its service room', () => {
    const rooms = linkedRoomList([room('r1'), room('team', { roomType: 'TENANT' })], [room('r1'), room('r2')], [client('c1', 'r1', { alias: '王先生' }), client('c3', 'r3')]);
    expect(rooms.map((r) => [r.id, r.name])).toEqual([['r1', '王先生'], ['team', 'team'], ['r2', 'r2'], ['r3', '客戶c3']]);
    expect(rooms[3]).toMatchObject({ roomType: 'SERVICES', customerId: 'c3', contactId: 'c3', status: 'serving', unreadCount: 2, handover: { status: 'idle' } });
  });
});
