// The tasks page's windows: which task conversations are open, which one is selected, the layout mode,
// the locked ones and the ones whose right panel is open. Every change is a pure step from one state to
// the next, so a click, a close or a lock does the same thing wherever it comes from.
import type { LayoutMode, TaskViewState } from '@/workspace/frame/view-state';

export const TASK_WINDOW_WIDTH = 520;
export const MOST_TASK_WINDOWS = 4;
export const TASK_BOARD_WIDTH = 375;
export const TASK_BOARD_MIN_WIDTH = 312;
export const COMPACT_FROM = 3;

export interface TaskPageState {
  openTaskIds: string[];
  selectedTaskId: string | null;
  mode: LayoutMode;
  lockedTaskIds: string[];
  panelTaskIds: string[];
}

export const emptyTaskPage = (mode: LayoutMode): TaskPageState => ({ openTaskIds: [], selectedTaskId: null, mode, lockedTaskIds: [], panelTaskIds: [] });

/**
 * A click on a task of the board; null when nothing may change (four locked windows). An open task is
 * only selected; in single mode the clicked task replaces the open one; in multi mode an open right
 * panel lets go of every lock and panel first, and a fifth task takes the place of the first unlocked one.
 */
export function clickTask(state: TaskPageState, taskId: string): TaskPageState | null {
  if (state.openTaskIds.includes(taskId)) {
    return { ...state, selectedTaskId: taskId, ...(state.mode === 'single' ? { lockedTaskIds: [taskId] } : {}) };
  }
  if (state.mode === 'single') {
    return { ...state, openTaskIds: [taskId], selectedTaskId: taskId, lockedTaskIds: state.lockedTaskIds.length ? [taskId] : [], panelTaskIds: [] };
  }
  let { lockedTaskIds, panelTaskIds } = state;
  if (panelTaskIds.length) {
    lockedTaskIds = [];
    panelTaskIds = [];
  }
  let open = state.openTaskIds;
  if (open.length >= MOST_TASK_WINDOWS) {
    const unlocked = open.find((id) => !lockedTaskIds.includes(id));
    if (unlocked === undefined) return null;
    open = open.filter((id) => id !== unlocked);
  }
  return { ...state, openTaskIds: [...open, taskId], selectedTaskId: taskId, lockedTaskIds, panelTaskIds };
}

/** A window closed: it leaves every list; a locked one gives the page back to multi mode. */
export function closeTask(state: TaskPageState, taskId: string): TaskPageState {
  const openTaskIds = state.openTaskIds.filter((id) => id !== taskId);
  const wasLocked = state.lockedTaskIds.includes(taskId);
  return {
    openTaskIds,
    selectedTaskId: openTaskIds[openTaskIds.length - 1] ?? null,
    mode: wasLocked ? 'multi' : state.mode,
    lockedTaskIds: state.lockedTaskIds.filter((id) => id !== taskId),
    panelTaskIds: state.panelTaskIds.filter((id) => id !== taskId),
  };
}

/** Locking keeps only that task, in single mode; unlocking returns to multi mode without locks. */
export function toggleLock(state: TaskPageState, taskId: string): TaskPageState {
  if (state.lockedTaskIds.includes(taskId)) return { ...state, mode: 'multi', lockedTaskIds: [] };
  return {
    openTaskIds: [taskId],
    selectedTaskId: taskId,
    mode: 'single',
    lockedTaskIds: [taskId],
    panelTaskIds: state.panelTaskIds.filter((id) => id === taskId),
  };
}

/** Opening a window's right panel keeps only that window open; closing it only forgets the panel. */
export function setPanel(state: TaskPageState, taskId: string, open: boolean): TaskPageState {
  if (!open) return { ...state, panelTaskIds: state.panelTaskIds.filter((id) => id !== taskId) };
  return {
    ...state,
    openTaskIds: [taskId],
    selectedTaskId: taskId,
    lockedTaskIds: state.lockedTaskIds.filter((id) => id === taskId),
    panelTaskIds: [taskId],
  };
}

/** A task gone from the page (deleted, archived): as if its window closed, without touching the mode. */
export function dropTask(state: TaskPageState, taskId: string): TaskPageState {
  if (!state.openTaskIds.includes(taskId)) return state;
  return { ...closeTask(state, taskId), mode: state.mode };
}

/** Windows that fit in the content width: 1 to 4 (1 while the width is unknown). */
export function taskWindowCapacity(contentWidth: number | null): number {
  if (!contentWidth || !Number.isFinite(contentWidth) || contentWidth <= 0) return 1;
  return Math.min(MOST_TASK_WINDOWS, Math.max(1, Math.floor(contentWidth / TASK_WINDOW_WIDTH)));
}

/** Single mode shows every open window; multi mode the last ones that fit. */
export function visibleTaskIds(state: Pick<TaskPageState, 'openTaskIds' | 'mode' | 'selectedTaskId'>, contentWidth: number | null): string[] {
  if (state.mode === 'single') return state.openTaskIds;
  const shown = state.openTaskIds.slice(-taskWindowCapacity(contentWidth));
  const selected = state.selectedTaskId;
  if (!selected || shown.includes(selected) || !state.openTaskIds.includes(selected)) return shown;
  // The selected task is always in sight: an open one chosen on the board while the windows hold fewer
  // takes the place of the oldest one shown (a click on its card would otherwise change nothing on screen).
  const kept = new Set([selected, ...shown.slice(1)]);
  return state.openTaskIds.filter((id) => kept.has(id));
}

export const isCompactTaskLayout = (visible: number): boolean => visible >= COMPACT_FROM;

/** The persisted state brought back once the tasks are known: tasks that no longer exist are left out. */
export function restoredTaskPage(persisted: TaskViewState, exists: (taskId: string) => boolean): TaskPageState {
  const open = [...new Set(persisted.openTaskIds)].filter(exists).slice(-MOST_TASK_WINDOWS);
  if (persisted.chatRoomMode === 'single') {
    const only = persisted.selectedTaskId && open.includes(persisted.selectedTaskId) ? persisted.selectedTaskId : open[0];
    if (!only) return emptyTaskPage('single');
    return { openTaskIds: [only], selectedTaskId: only, mode: 'single', lockedTaskIds: persisted.lockedTaskIds.includes(only) ? [only] : [], panelTaskIds: [] };
  }
  const selected = persisted.selectedTaskId && open.includes(persisted.selectedTaskId) ? persisted.selectedTaskId : open[open.length - 1] ?? null;
  return { openTaskIds: open, selectedTaskId: selected, mode: 'multi', lockedTaskIds: persisted.lockedTaskIds.filter((id) => open.includes(id)), panelTaskIds: [] };
}

/** What the frame keeps of the page. */
export const persistedOf = (state: TaskPageState): TaskViewState => ({
  openTaskIds: state.openTaskIds, selectedTaskId: state.selectedTaskId, chatRoomMode: state.mode, lockedTaskIds: state.lockedTaskIds,
});

export function samePersisted(a: TaskViewState, b: TaskViewState): boolean {
  const same = (x: string[], y: string[]) => x.length === y.length && x.every((id, i) => id === y[i]);
  return a.selectedTaskId === b.selectedTaskId && a.chatRoomMode === b.chatRoomMode && same(a.openTaskIds, b.openTaskIds) && same(a.lockedTaskIds, b.lockedTaskIds);
}
