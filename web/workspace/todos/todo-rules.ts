// The memo list's rules: how an answer of the repository merges into a known memo, which memos the list
// shows in which order, and how a reminder is shown.
import type { TodoItem } from '@/data/records';

/** The repository's answer wins, but a blank content or a missing link never blanks what was known. */
export function mergeTodo(known: TodoItem, answer: TodoItem): TodoItem {
  const merged: TodoItem = { ...known, ...answer, content: answer.content.trim() ? answer.content : known.content };
  for (const key of ['relatedChatRoomId', 'relatedMessageId', 'relatedClientId', 'relatedTaskId'] as const) {
    const value = answer[key] ?? known[key];
    if (value) merged[key] = value;
    else delete merged[key];
  }
  return merged;
}

/** The memos whose content holds the query (trimmed, case-insensitive); a blank query keeps all. */
export function filterTodos(todos: readonly TodoItem[], query: string): TodoItem[] {
  const word = query.trim().toLowerCase();
  return word ? todos.filter((todo) => todo.content.toLowerCase().includes(word)) : [...todos];
}

const time = (date: Date | undefined): number => (date instanceof Date && !Number.isNaN(date.getTime()) ? date.getTime() : 0);

/** Pending memos with a reminder first (soonest first), then those without, most recently changed first. */
export function sortPending(todos: readonly TodoItem[]): TodoItem[] {
  const withReminder = todos.filter((todo) => todo.reminderTime).sort((a, b) => time(a.reminderTime) - time(b.reminderTime));
  const without = todos.filter((todo) => !todo.reminderTime).sort((a, b) => time(b.updatedAt) - time(a.updatedAt));
  return [...withReminder, ...without];
}

export interface MemoSections {
  pending: TodoItem[];
  completed: TodoItem[];
}

export function memoSections(todos: readonly TodoItem[], query: string): MemoSections {
  const shown = filterTodos(todos, query);
  return {
    pending: sortPending(shown.filter((todo) => todo.status !== 'completed')),
    completed: shown.filter((todo) => todo.status === 'completed').sort((a, b) => time(b.updatedAt) - time(a.updatedAt)),
  };
}

export type ReminderState = 'overdue' | 'upcoming' | 'none';

export const REMINDER_COLORS: Record<ReminderState, string> = { overdue: '#FF3141', upcoming: '#0099FF', none: '#CCCCCC' };

/** A reminder in the past is overdue only on a memo still in progress. */
export function reminderState(todo: Pick<TodoItem, 'reminderTime' | 'status'>, now: number = Date.now()): ReminderState {
  if (!todo.reminderTime) return 'none';
  return todo.status !== 'completed' && time(todo.reminderTime) < now ? 'overdue' : 'upcoming';
}

const two = (n: number) => String(n).padStart(2, '0');

/** "2026/06/10 18:00:05" */
export const dateTimeText = (date: Date): string =>
  `${date.getFullYear()}/${two(date.getMonth() + 1)}/${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;

/** The page's scope: the account and the team, so a change of either starts the page afresh. */
export function memoScopeKey(accountId: string | null | undefined, tenantId: string | null | undefined): string {
  return `${accountId?.trim() || 'anonymous'}:${tenantId?.trim() || 'no-tenant'}`;
}
