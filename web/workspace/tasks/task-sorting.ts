// The order of a task list: open tasks pinned first, then by due date (undated last), then the most
// recently updated; completed tasks with unread messages first, then the most recently completed.
import type { TaskItem } from '@/data/records';

export type SortableTask = Pick<TaskItem, 'status' | 'isPinned' | 'unreadCount'> & {
  dueDate?: Date | string | null;
  lastUpdateTime?: Date | string | null;
  completedAt?: Date | string | null;
};

const ms = (value: Date | string | null | undefined): number | null => {
  if (!value) return null;
  const t = value instanceof Date ? value.getTime() : new Date(value).getTime();
  return Number.isFinite(t) ? t : null;
};

const newestFirst = (a: number | null, b: number | null) => (b ?? 0) - (a ?? 0);

export function compareOpenTasks(a: SortableTask, b: SortableTask): number {
  if (a.isPinned !== b.isPinned) return a.isPinned ? -1 : 1;
  const da = ms(a.dueDate);
  const db = ms(b.dueDate);
  if (da !== db) {
    if (da === null) return 1;
    if (db === null) return -1;
    return da - db;
  }
  return newestFirst(ms(a.lastUpdateTime), ms(b.lastUpdateTime));
}

export function compareCompletedTasks(a: SortableTask, b: SortableTask): number {
  const ua = (a.unreadCount ?? 0) > 0;
  const ub = (b.unreadCount ?? 0) > 0;
  if (ua !== ub) return ua ? -1 : 1;
  return newestFirst(ms(a.completedAt) ?? ms(a.lastUpdateTime), ms(b.completedAt) ?? ms(b.lastUpdateTime));
}

/** The open and the completed tasks, each in its order. */
export function splitTasks<T extends SortableTask>(tasks: readonly T[]): { open: T[]; completed: T[] } {
  return {
    open: tasks.filter((t) => t.status !== 'completed').sort(compareOpenTasks),
    completed: tasks.filter((t) => t.status === 'completed').sort(compareCompletedTasks),
  };
}
