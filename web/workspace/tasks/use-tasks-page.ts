// The tasks page's state beside the task store: the open task conversations and how they are laid out,
// restored once from what the frame kept, reported back on every change, and emptied when the account
// or team changes. The chat store holds the windows' rooms; this keeps it in step with the page.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useAuthStore } from '@/auth/auth-store';
import { getOwnIds } from '@/data/records/currentContext';
import type { TaskItem } from '@/data/records';
import { useChatStore } from '@/workspace/chat/chat-store';
import type { TaskViewState } from '@/workspace/frame/view-state';
import { startTaskRealtime, stopTaskRealtime } from './task-realtime';
import { taskRoomSnapshot } from './task-model';
import { useTaskStore } from './task-store';
import {
  clickTask, closeTask, dropTask, emptyTaskPage, persistedOf, restoredTaskPage, samePersisted, setPanel, toggleLock, type TaskPageState,
} from './tasks-page-rules';

const TAG = '[Tasks]';
export const TASK_RELOAD_EVENTS = ['kova:identity-projections-updated', 'kova:data-sync-complete'] as const;

export interface TasksPageInput {
  persistedState: TaskViewState;
  onStateChange(state: TaskViewState): void;
  /** A task to open once it is known (a task just made from a message). */
  requestedTaskId?: string | null;
  onTaskRequestHandled?(): void;
}

const chat = () => useChatStore.getState();
const tasks = () => useTaskStore.getState();
const roomOf = (taskId: string) => {
  const task = tasks().tasks.find((t) => t.id === taskId);
  return task ? task.taskRoomId || task.id : taskId;
};

/** The account and the team the page's tasks belong to. */
function useScopeKey(): string {
  return useAuthStore((s) => `${s.authContext?.account.id || s.tenantContext?.accountId || 'anonymous'}:${s.tenantContext?.currentTenantId || 'no-tenant'}`);
}

/** Puts the task's room into the chat store and opens its window; read marks are asked for separately. */
function openConversation(task: TaskItem, mode: TaskPageState['mode'], markRead: boolean): void {
  const c = chat();
  c.setLayoutMode(mode);
  c.upsertRoomSnapshot(taskRoomSnapshot(task));
  const roomId = task.taskRoomId || task.id;
  c.openWindow(roomId).catch((error: unknown) => console.warn(TAG, '打開任務聊天室失敗', { taskId: task.id, roomId, error }));
  if (markRead && task.unreadCount > 0) tasks().markTaskAsRead(task).catch((error: unknown) => console.warn(TAG, '標記任務已讀失敗', { taskId: task.id, error }));
}

/** Restored windows come back without being read: their rooms are loaded, not opened. */
function reopenQuietly(list: TaskItem[], mode: TaskPageState['mode']): void {
  const c = chat();
  c.setLayoutMode(mode);
  c.upsertRoomSnapshot(list.map(taskRoomSnapshot));
  const roomIds = list.map((task) => task.taskRoomId || task.id);
  c.replaceWindows([...roomIds].reverse());
  for (const id of roomIds) {
    void c.refreshRoom(id);
    void c.loadRoomMessages(id);
  }
}

export function useTasksPage(input: TasksPageInput) {
  const scope = useScopeKey();
  const status = useTaskStore((s) => s.status);
  const [page, setPage] = useState<TaskPageState>(() => emptyTaskPage(input.persistedState.chatRoomMode));
  const latest = useRef({ page, input });
  latest.current.input = input;
  const restored = useRef(false);
  const [loadedScope, setLoadedScope] = useState<string | null>(null);

  const commit = useCallback((next: TaskPageState) => {
    const before = latest.current.page;
    latest.current.page = next;
    setPage(next);
    // Windows the page no longer shows leave the chat store as well.
    for (const id of before.openTaskIds) if (!next.openTaskIds.includes(id)) chat().closeWindow(roomOf(id));
    if (before.mode !== next.mode) chat().setLayoutMode(next.mode);
  }, []);

  // The task listener and the chat feed run while the page is shown.
  useEffect(() => {
    startTaskRealtime();
    chat().startRealtimeSync();
    const reload = () => void tasks().loadTasks();
    for (const name of TASK_RELOAD_EVENTS) window.addEventListener(name, reload);
    return () => {
      for (const name of TASK_RELOAD_EVENTS) window.removeEventListener(name, reload);
      stopTaskRealtime();
      chat().stopRealtimeSync();
    };
  }, []);

  // A new account or team: every task window closes, the store starts again and loads the new scope.
  const previousScope = useRef<string | null>(null);
  useEffect(() => {
    const before = previousScope.current;
    previousScope.current = scope;
    if (before !== null && before !== scope) {
      for (const id of latest.current.page.openTaskIds) chat().closeWindow(roomOf(id));
      tasks().resetForScopeChange();
      restored.current = true;
      const next = emptyTaskPage(latest.current.input.persistedState.chatRoomMode ?? 'multi');
      latest.current.page = next;
      setPage(next);
    }
    // The windows come back, and a requested task opens, only from a list read after the page appeared:
    // a list another screen loaded earlier may not hold a task just made.
    let live = true;
    void tasks().loadTasks().finally(() => live && setLoadedScope(scope));
    return () => {
      live = false;
    };
  }, [scope]);

  // Once per mount, after the first load: the windows of last time come back, then a requested task opens.
  useEffect(() => {
    if (loadedScope !== scope || (status !== 'success' && status !== 'error')) return;
    if (!restored.current) {
      restored.current = true;
      const list = tasks().tasks;
      const byId = new Map(list.map((t) => [t.id, t]));
      const next = restoredTaskPage(latest.current.input.persistedState, (id) => byId.get(id)?.status !== undefined && byId.get(id)!.status !== 'Delete');
      if (next.openTaskIds.length) reopenQuietly(next.openTaskIds.map((id) => byId.get(id)!), next.mode);
      commit(next);
    }
    const requested = latest.current.input.requestedTaskId;
    if (requested && status === 'success') {
      const task = tasks().tasks.find((t) => t.id === requested);
      if (task) selectTask(task.id);
      else console.warn(TAG, 'requested task not found', { taskId: requested });
      latest.current.input.onTaskRequestHandled?.();
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a settled load or another requested task starts this; the callbacks are read as they are then.
  }, [status, loadedScope, scope, input.requestedTaskId]);

  // The frame learns every change of what the page keeps.
  const reported = useRef<TaskViewState>(input.persistedState);
  useEffect(() => {
    if (!restored.current) return;
    const state = persistedOf(page);
    if (samePersisted(state, reported.current)) return;
    reported.current = state;
    latest.current.input.onStateChange(state);
  }, [page]);

  const selectTask = useCallback((taskId: string) => {
    const task = tasks().tasks.find((t) => t.id === taskId);
    if (!task) return;
    const next = clickTask(latest.current.page, taskId);
    if (!next) return;
    commit(next);
    openConversation(task, next.mode, true);
  }, [commit]);

  const close = useCallback((taskId: string) => commit(closeTask(latest.current.page, taskId)), [commit]);
  const drop = useCallback((taskId: string) => commit(dropTask(latest.current.page, taskId)), [commit]);
  const lock = useCallback((taskId: string) => commit(toggleLock(latest.current.page, taskId)), [commit]);
  const panel = useCallback((taskId: string, open: boolean) => commit(setPanel(latest.current.page, taskId, open)), [commit]);
  const activate = useCallback((taskId: string) => {
    if (latest.current.page.selectedTaskId !== taskId) commit({ ...latest.current.page, selectedTaskId: taskId });
    void chat().activateWindow(roomOf(taskId)).catch(() => undefined);
  }, [commit]);

  // eslint-disable-next-line react-hooks/exhaustive-deps -- the getter reads the store behind the scope: a new scope reads it again.
  const ownIds = useMemo(() => getOwnIds(), [scope]);
  return { page, selectTask, close, drop, lock, panel, activate, ownIds };
}
