// What the task view keeps between runs, and the account key that names a user's stored view state.
// Stored text is read field by field: a field that is missing or of the wrong kind takes its default,
// so one bad field never loses the others.

export type LayoutMode = 'multi' | 'single';

export interface TaskViewState {
  openTaskIds: string[];
  selectedTaskId: string | null;
  chatRoomMode: LayoutMode;
  lockedTaskIds: string[];
}

export const TASK_VIEW_STATE_KEY = 'kova-task-view-state';

/** The tenant context's account id, else the user id, else "default". */
export function accountKeyOf(accountId: string | null | undefined, userId: string | null | undefined): string {
  return accountId || userId || 'default';
}

export function layoutModeOf(value: unknown, fallback: LayoutMode = 'multi'): LayoutMode {
  return value === 'single' || value === 'multi' ? value : fallback;
}

/** The strings of a stored id list; anything that is not a list gives none. */
export function idListOf(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((id): id is string => typeof id === 'string') : [];
}

export function nullableIdOf(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

/** A stored JSON object, or an empty one for anything unreadable. */
export function storedObject(text: string | null): Record<string, unknown> {
  if (!text) return {};
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

export function parseTaskViewState(text: string | null, sharedMode: LayoutMode): TaskViewState {
  const stored = storedObject(text);
  return {
    openTaskIds: idListOf(stored.openTaskIds),
    selectedTaskId: nullableIdOf(stored.selectedTaskId),
    chatRoomMode: layoutModeOf(stored.chatRoomMode, sharedMode),
    lockedTaskIds: idListOf(stored.lockedTaskIds),
  };
}

export function emptyTaskViewState(mode: LayoutMode): TaskViewState {
  return { openTaskIds: [], selectedTaskId: null, chatRoomMode: mode, lockedTaskIds: [] };
}

export function readTaskViewState(sharedMode: LayoutMode, storage: Storage = localStorage): TaskViewState {
  return parseTaskViewState(storage.getItem(TASK_VIEW_STATE_KEY), sharedMode);
}

export function writeTaskViewState(state: TaskViewState, storage: Storage = localStorage): void {
  storage.setItem(TASK_VIEW_STATE_KEY, JSON.stringify(state));
}

/** The task view follows a layout change of the messages view: "multi" lets go of the locked tasks. */
export function taskStateWithMode(state: TaskViewState, mode: LayoutMode): TaskViewState {
  return { ...state, chatRoomMode: mode, lockedTaskIds: mode === 'multi' ? [] : state.lockedTaskIds };
}
