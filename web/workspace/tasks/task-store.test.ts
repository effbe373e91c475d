import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { TaskItem } from '@/data/records';
import { setTaskData, type TaskRepository } from './task-data';
import { useTaskStore } from './task-store';

const task = (id: string, fields: Partial<TaskItem> = {}): TaskItem => ({
  id, taskRoomId: `room-${id}`, businessId: id, taskNumber: 1, taskName: `任務 ${id}`, description: '', status: 'in_progress',
  createdAt: new Date(1000), lastUpdateTime: new Date(2000), unreadCount: 0, isPinned: false, isUrgent: false, messages: [], ...fields,
});

/** A repository over a map, with the list answer held back until `release` when asked to. */
function fakeRepository(initial: TaskItem[]) {
  const rows = new Map(initial.map((t) => [t.id, t]));
  let hold: Promise<void> | null = null;
  let release = () => undefined as void;
  const repo = {
    listTasks: vi.fn(async () => {
      const snapshot = [...rows.values()];
      if (hold) await hold;
      return snapshot;
    }),
    getTask: vi.fn(async (id: string) => rows.get(id) ?? null),
    updateTask: vi.fn(async (id: string, patch: Partial<TaskItem>) => {
      const next = { ...rows.get(id)!, ...patch } as TaskItem;
      rows.set(id, next);
      return next;
    }),
    completeTask: vi.fn(async (id: string) => {
      const next = { ...rows.get(id)!, status: 'completed' as const, completedAt: new Date(3000) };
      rows.set(id, next);
      return next;
    }),
    transferOwner: vi.fn(async () => [{ id: 'e1', name: '甲', role: 'member' as const }, { id: 'e2', name: '乙', avatar: 'av-2', role: 'owner' as const }]),
  };
  return {
    repo,
    rows,
    holdList() {
      hold = new Promise((resolve) => { release = () => resolve(); });
    },
    release: () => release(),
  };
}

let fake: ReturnType<typeof fakeRepository>;
const refresh = vi.fn(async () => undefined);
const store = () => useTaskStore.getState();

beforeEach(() => {
  fake = fakeRepository([task('a'), task('b', { customerId: 'c1', customerRoomId: 'room-svc-1', customerName: '王小明' })]);
  refresh.mockClear();
  setTaskData({ tasks: fake.repo as unknown as TaskRepository, refresh });
  store().resetForScopeChange();
});
afterEach(() => setTaskData(null));

describe('loading', () => {
  it('runs one load at a time and shares it', async () => {
    fake.holdList();
    const first = store().loadTasks();
    const second = store().loadTasks();
    expect(store().status).toBe('loading');
    fake.release();
    await Promise.all([first, second]);
    expect(fake.repo.listTasks).toHaveBeenCalledTimes(1);
    expect(store()).toMatchObject({ status: 'success', errorMessage: null });
    expect(store().tasks.map((t) => t.id)).toEqual(['a', 'b']);
  });

  it('drops the answer of a scope that changed meanwhile', async () => {
    fake.holdList();
    const load = store().loadTasks();
    store().resetForScopeChange();
    fake.release();
    await load;
    expect(store()).toMatchObject({ tasks: [], status: 'idle' });
  });

  it.each([
    { failure: new Error('資料庫忙碌'), expected: '資料庫忙碌' },
    { failure: 'no message', expected: '加载任务失败' },
  ])('a failure reads $expected', async ({ failure, expected }) => {
    fake.repo.listTasks.mockRejectedValueOnce(failure);
    await store().loadTasks();
    expect(store()).toMatchObject({ status: 'error', errorMessage: expected });
  });
});

describe('remote changes', () => {
  beforeEach(async () => {
    await store().loadTasks();
  });

  it.each([
    { name: 'completed by a colleague', change: (rows: Map<string, TaskItem>) => rows.set('a', task('a', { status: 'completed', completedAt: new Date(9) })), kind: 'completed', held: true },
    { name: 'deleted by a colleague', change: (rows: Map<string, TaskItem>) => rows.delete('a'), kind: 'deleted', held: false },
    { name: 'renamed', change: (rows: Map<string, TaskItem>) => rows.set('a', task('a', { taskName: '新名' })), kind: 'updated', held: true },
    { name: 'unchanged', change: () => undefined, kind: undefined, held: true },
  ])('$name', async ({ change, kind, held }) => {
    change(fake.rows);
    await store().syncTaskFromRemote(store().tasks[0]!);
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(store().remoteSyncNotices.a?.kind).toBe(kind);
    expect(store().tasks.some((t) => t.id === 'a')).toBe(held);
    expect(store().status).toBe('success');
    store().clearRemoteSyncNotice('a');
    expect(store().remoteSyncNotices.a).toBeUndefined();
  });

  it('a failed refresh sets the error and keeps the tasks', async () => {
    refresh.mockRejectedValueOnce(new Error(''));
    await store().syncTaskFromRemote(store().tasks[0]!);
    expect(store()).toMatchObject({ status: 'error', errorMessage: '同步遠端任務失敗' });
    expect(store().tasks).toHaveLength(2);
  });
});

describe('changes', () => {
  beforeEach(async () => {
    await store().loadTasks();
  });

  it('completing toggles: a completed task goes back in progress without its completion time', async () => {
    const done = await store().toggleComplete(store().tasks[0]!);
    expect(done.status).toBe('completed');
    await store().toggleComplete(done);
    expect(fake.repo.updateTask).toHaveBeenLastCalledWith('a', { status: 'in_progress', completedAt: null });
  });

  it('an edit sends the customer fields the task has, and no empty ones', async () => {
    await store().updateTask(store().tasks[1]!, { taskName: '換貨' });
    expect(fake.repo.updateTask).toHaveBeenLastCalledWith('b', { taskName: '換貨', customerId: 'c1', customerRoomId: 'room-svc-1', customerName: '王小明' });
    await store().updateTask(store().tasks[0]!, { description: '說明' });
    expect(fake.repo.updateTask).toHaveBeenLastCalledWith('a', { description: '說明' });
  });

  it('an owner transfer takes the owner from the answered members; a refused one changes nothing', async () => {
    const next = await store().transferTaskOwner(store().tasks[0]!, 'e2');
    expect(next).toMatchObject({ ownerId: 'e2', ownerName: '乙', ownerAvatar: 'av-2' });
    expect(store().tasks[0]).toMatchObject({ ownerId: 'e2' });
    fake.repo.transferOwner.mockRejectedValueOnce(new Error('新負責人不是任務成員'));
    await expect(store().transferTaskOwner(store().tasks[1]!, 'e9')).rejects.toThrow('新負責人不是任務成員');
    expect(store().tasks[1]!.ownerId).toBeUndefined();
  });
});
