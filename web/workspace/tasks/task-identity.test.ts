import { describe, expect, it } from 'vitest';
import type { TaskItem } from '@/data/records';
import { keepUnchangedTasks, sameContent } from './task-identity';

const task = (id: string, extra: Partial<TaskItem> = {}): TaskItem => ({
  id, taskRoomId: `room-${id}`, taskName: `任務 ${id}`, description: '', status: 'in_progress', createdAt: new Date(1000), lastUpdateTime: new Date(2000),
  dueDate: new Date(3000), unreadCount: 0, isPinned: false, isUrgent: false, messages: [], members: [{ id: 'emp-1', name: '客服', role: 'owner' }], ...extra,
} as TaskItem);

describe('sameContent', () => {
  it.each([
    ['equal dates', new Date(5), new Date(5), true],
    ['different dates', new Date(5), new Date(6), false],
    ['date against number', new Date(5), 5, false],
    ['equal nested members', [{ id: 'a', role: 'owner' }], [{ id: 'a', role: 'owner' }], true],
    ['a member changed role', [{ id: 'a', role: 'owner' }], [{ id: 'a', role: 'member' }], false],
    ['a field only on one side', { a: 1 }, { a: 1, b: undefined }, false],
    ['array against object', [], {}, false],
    ['null against object', null, {}, false],
  ])('%s', (_, a, b, same) => {
    expect(sameContent(a, b)).toBe(same);
  });
});

describe('keepUnchangedTasks', () => {
  it('keeps the held list when a read answers the same tasks as new objects', () => {
    const held = [task('1'), task('2')];
    expect(keepUnchangedTasks(held, held.map((t) => ({ ...t, members: (t.members ?? []).map((m) => ({ ...m })) })))).toBe(held);
  });

  it('keeps unchanged tasks and takes the changed, new and reordered ones', () => {
    const held = [task('1'), task('2'), task('3')];
    const next = [task('2', { unreadCount: 4 }), { ...held[0]! }, task('4')];
    const merged = keepUnchangedTasks(held, next);
    expect(merged).not.toBe(held);
    expect(merged[0]).toBe(next[0]);
    expect(merged[1]).toBe(held[0]);
    expect(merged[2]).toBe(next[2]);
  });

  it('answers a new list when a task left it', () => {
    const held = [task('1'), task('2')];
    const merged = keepUnchangedTasks(held, [{ ...held[0]! }]);
    expect(merged).toEqual([held[0]]);
    expect(merged[0]).toBe(held[0]);
  });
});
