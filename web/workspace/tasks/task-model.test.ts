import { describe, expect, it } from 'vitest';
import type { TaskItem } from '@/data/records';
import { boardTasks, customerTasks, remoteNoticeOf, remoteStateOf, taskRoomSnapshot } from './task-model';

const base: TaskItem = {
  id: 't1', taskRoomId: 'room-t1', businessId: 'BIZ-1', taskNumber: 1, taskName: '退貨', description: '說明', status: 'in_progress',
  dueDate: new Date(2026, 0, 5, 18, 0), createdAt: new Date(2026, 0, 1), lastUpdateTime: new Date(2026, 0, 2), unreadCount: 2,
  isPinned: false, isUrgent: false, messages: [], ownerId: 'e1', customerRoomId: 'room-svc-1', customerId: 'c1',
};

describe('remote notices', () => {
  it.each([
    { name: 'gone', after: null, expected: 'deleted' },
    { name: 'archived', after: { ...base, status: 'Delete' }, expected: 'deleted' },
    { name: 'completed', after: { ...base, status: 'completed', completedAt: new Date() }, expected: 'completed' },
    { name: 'renamed', after: { ...base, taskName: '換貨' }, expected: 'updated' },
    { name: 'due date moved', after: { ...base, dueDate: new Date(2026, 0, 6, 18, 0) }, expected: 'updated' },
    { name: 'touched', after: { ...base, lastUpdateTime: new Date(2026, 0, 3) }, expected: 'updated' },
    { name: 'same copy', after: { ...base, dueDate: new Date(base.dueDate!.getTime()) }, expected: null },
    { name: 'only unread changed', after: { ...base, unreadCount: 9 }, expected: null },
  ] as const)('$name → $expected', ({ after, expected }) => {
    expect(remoteNoticeOf(base, after as TaskItem | null)).toBe(expected);
  });

  it('the panel reads the notice first, then the store copy', () => {
    expect(remoteStateOf(base, base, { kind: 'completed', updatedAt: 1 })).toBe('completed');
    expect(remoteStateOf(base, undefined, undefined)).toBe('deleted');
    expect(remoteStateOf(base, { ...base, description: '新' }, undefined)).toBe('updated');
    expect(remoteStateOf(base, { ...base }, undefined)).toBe('none');
  });
});

describe('the board', () => {
  const tasks: TaskItem[] = [
    { ...base, id: 'mine', ownerId: ' e1 ' },
    { ...base, id: 'mine-by-account', ownerId: 'acc-1' },
    { ...base, id: 'theirs', ownerId: 'e2' },
    { ...base, id: 'unowned', ownerId: undefined },
    { ...base, id: 'archived-mine', ownerId: 'e1', status: 'Delete' },
  ];
  it.each([
    { filter: 'all', expected: ['mine', 'mine-by-account', 'theirs', 'unowned'] },
    { filter: 'mine', expected: ['mine', 'mine-by-account'] },
    { filter: 'others', expected: ['theirs', 'unowned'] },
  ] as const)('$filter never lists archived tasks', ({ filter, expected }) => {
    expect(boardTasks(tasks, filter, new Set(['e1', 'acc-1'])).map((t) => t.id)).toEqual(expected);
  });
});

it('a task conversation opens as a business room tied to the customer', () => {
  expect(taskRoomSnapshot(base)).toMatchObject({
    id: 'room-t1', name: '退貨', avatarText: '退', roomType: 'BUSINESS', status: 'serving', unreadCount: 2, isRead: false,
    businessId: 'BIZ-1', parentRoomId: 'room-svc-1', contactId: 'c1', customerId: 'c1', taskInfo: { name: '退貨', status: 'in_progress' },
  });
  expect(taskRoomSnapshot({ ...base, taskRoomId: '', status: 'completed', unreadCount: 0 })).toMatchObject({ id: 't1', status: 'completed', isRead: true });
});

it("the customer's tasks: tied by room or customer, archived ones last", () => {
  const list: TaskItem[] = [
    { ...base, id: 'archived', status: 'Delete' },
    { ...base, id: 'by-room', customerId: undefined },
    { ...base, id: 'by-related', customerRoomId: undefined, customerId: undefined, relatedChatRoomId: 'room-svc-1' },
    { ...base, id: 'by-customer', customerRoomId: 'room-svc-9' },
    { ...base, id: 'other', customerRoomId: 'room-svc-9', customerId: 'c9' },
  ];
  expect(customerTasks(list, 'room-svc-1', 'c1').map((t) => t.id)).toEqual(['by-room', 'by-related', 'by-customer', 'archived']);
  expect(customerTasks(list, 'room-svc-1').map((t) => t.id)).toEqual(['by-room', 'by-related', 'archived']);
});
