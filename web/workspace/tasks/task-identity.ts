// A list read again (a synchronisation, a refresh) answers new objects for every task, even the ones
// that did not change. Keeping the copy the page already holds for an unchanged task lets every card of
// it skip its redraw, so a long board stays smooth while data arrives.
import type { TaskItem } from '@/data/records';

/** Equal in content: dates by their time, arrays and plain objects field by field. */
export function sameContent(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (a instanceof Date || b instanceof Date) return a instanceof Date && b instanceof Date && a.getTime() === b.getTime();
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const keysA = Object.keys(a);
  const keysB = Object.keys(b);
  if (keysA.length !== keysB.length) return false;
  const recordA = a as Record<string, unknown>;
  const recordB = b as Record<string, unknown>;
  return keysA.every((key) => Object.prototype.hasOwnProperty.call(recordB, key) && sameContent(recordA[key], recordB[key]));
}

/** The next list, with the previous copy of each unchanged task; the previous list itself when nothing changed. */
export function keepUnchangedTasks(previous: readonly TaskItem[], next: TaskItem[]): TaskItem[] {
  const held = new Map(previous.map((task) => [task.id, task]));
  let changed = previous.length !== next.length;
  const merged = next.map((task, index) => {
    const before = held.get(task.id);
    const kept = before && sameContent(before, task) ? before : task;
    if (kept !== previous[index]) changed = true;
    return kept;
  });
  return changed ? merged : (previous as TaskItem[]);
}
