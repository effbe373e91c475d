// The tasks of the current team: loaded through the data client, changed through it, kept current from
// pushed envelopes, and the remote changes of each task remembered as a notice. Every answer is written
// only when no newer load or scope change has come since.
import { create } from 'zustand';
import { onSessionReset } from '@/auth/session-reset';
import { registerAutomationHooks } from '@/shell/automation-hooks';
import type { CreateTaskInput, TaskMemberInput, TaskPatch } from '@/data/local/task-repository';
import type { TaskItem, TaskMember } from '@/data/records';
import { taskData } from './task-data';
import { keepUnchangedTasks } from './task-identity';
import { remoteNoticeOf, type RemoteSyncNotice } from './task-model';

export type TaskLoadStatus = 'idle' | 'loading' | 'success' | 'error';

interface TaskState {
  tasks: TaskItem[];
  remoteSyncNotices: Record<string, RemoteSyncNotice>;
  status: TaskLoadStatus;
  errorMessage: string | null;
}

/** What an edit may change; the customer fields go along from the task itself. */
export type TaskChanges = Pick<TaskPatch, 'taskName' | 'description' | 'dueDate' | 'status' | 'isPinned' | 'completedAt'>;

interface TaskActions {
  loadTasks(): Promise<void>;
  setTasks(tasks: TaskItem[]): void;
  addTask(input: Partial<CreateTaskInput>): Promise<TaskItem>;
  addTaskMembers(task: TaskItem, members: TaskMemberInput[]): Promise<TaskItem>;
  removeTaskMember(task: TaskItem, memberId: string): Promise<TaskItem>;
  transferTaskOwner(task: TaskItem, memberId: string): Promise<TaskItem>;
  updateTask(task: TaskItem, changes: TaskChanges): Promise<TaskItem>;
  deleteTask(task: TaskItem): Promise<void>;
  markTaskAsRead(task: TaskItem): Promise<void>;
  togglePin(task: TaskItem): Promise<TaskItem>;
  toggleComplete(task: TaskItem): Promise<TaskItem>;
  refreshFromServer(): Promise<void>;
  syncTaskFromRemote(task: TaskItem): Promise<void>;
  clearRemoteSyncNotice(taskId: string): void;
  /** Replaces one task by a copy the data layer answered (a pushed change). */
  replaceTask(task: TaskItem): void;
  resetForScopeChange(): void;
}

export type TaskStore = TaskState & TaskActions;

export const DEFAULT_TASK_NAME = '无标题任务';
const LOAD_FAILED = '加载任务失败';
const REFRESH_FAILED = '從伺服器刷新任務失敗';
const SYNC_FAILED = '同步遠端任務失敗';

const initial = (): TaskState => ({ tasks: [], remoteSyncNotices: {}, status: 'idle', errorMessage: null });

const messageOf = (error: unknown, fallback: string): string => (error instanceof Error && error.message) || fallback;

/** The load generation: raised by every scope change, so an answer of the old scope is dropped. */
let generation = 0;
let pendingLoad: Promise<void> | null = null;

const repo = () => taskData().tasks;

const replaceIn = (tasks: TaskItem[], next: TaskItem): TaskItem[] => tasks.map((t) => (t.id === next.id ? next : t));

export const useTaskStore = create<TaskStore>()((set, get) => {
  /** Writes only while the generation the work began under is current. */
  const guarded = (work: (gen: number) => Promise<void>) => work(generation);
  const current = (gen: number) => gen === generation;
  const put = (gen: number, next: TaskItem) => {
    if (current(gen)) set((s) => ({ tasks: replaceIn(s.tasks, next) }));
  };
  const reread = async (task: TaskItem, members?: TaskMember[]): Promise<TaskItem> => {
    const fresh = await repo().getTask(task.id).catch(() => null);
    return fresh ?? { ...task, ...(members ? { members } : {}) };
  };
  const readList = async (gen: number, failure: string) => {
    try {
      const tasks = await repo().listTasks();
      if (current(gen)) set((s) => ({ tasks: keepUnchangedTasks(s.tasks, tasks), status: 'success', errorMessage: null }));
    } catch (error) {
      if (current(gen)) set({ status: 'error', errorMessage: messageOf(error, failure) });
    }
  };

  return {
    ...initial(),

    loadTasks() {
      if (pendingLoad) return pendingLoad;
      if (get().status === 'loading') return Promise.resolve();
      const gen = generation;
      set({ status: 'loading', errorMessage: null });
      const run = readList(gen, LOAD_FAILED).finally(() => {
        if (pendingLoad === run) pendingLoad = null;
      });
      pendingLoad = run;
      return run;
    },

    setTasks(tasks) {
      set({ tasks });
    },

    async addTask(input) {
      const gen = generation;
      const related = input.customerRoomId ?? input.relatedChatRoomId;
      const created = await repo().createTask({
        taskName: input.taskName?.trim() || DEFAULT_TASK_NAME,
        ...(input.description !== undefined ? { description: input.description } : {}),
        ...(input.dueDate ? { dueDate: input.dueDate } : {}),
        ...(input.customerId ? { customerId: input.customerId } : {}),
        ...(related ? { customerRoomId: related } : {}),
        ...(input.customerName ? { customerName: input.customerName } : {}),
        ...(input.customerAvatar ? { customerAvatar: input.customerAvatar } : {}),
        ...(input.relatedChatRoomId ? { relatedChatRoomId: input.relatedChatRoomId } : {}),
      });
      if (current(gen)) set((s) => ({ tasks: [created, ...s.tasks.filter((t) => t.id !== created.id)] }));
      return created;
    },

    async addTaskMembers(task, members) {
      const gen = generation;
      const list = await repo().addMembers(task.id, members);
      const next = await reread(task, list);
      put(gen, next);
      return next;
    },

    async removeTaskMember(task, memberId) {
      const gen = generation;
      const members = await repo().removeMember(task.id, memberId);
      const next = { ...task, members };
      put(gen, next);
      return next;
    },

    async transferTaskOwner(task, memberId) {
      const gen = generation;
      const members = await repo().transferOwner(task.id, memberId);
      const owner = members.find((m) => m.role === 'owner');
      const next: TaskItem = { ...task, members, ...(owner ? { ownerId: owner.id, ownerName: owner.name, ...(owner.avatar ? { ownerAvatar: owner.avatar } : {}) } : {}) };
      put(gen, next);
      return next;
    },

    async updateTask(task, changes) {
      const gen = generation;
      const related = task.customerRoomId ?? task.relatedChatRoomId;
      const patch: TaskPatch = {
        ...(changes.taskName !== undefined ? { taskName: changes.taskName } : {}),
        ...(changes.description !== undefined ? { description: changes.description } : {}),
        ...(changes.dueDate !== undefined ? { dueDate: changes.dueDate } : {}),
        ...(changes.status !== undefined ? { status: changes.status } : {}),
        ...(changes.isPinned !== undefined ? { isPinned: changes.isPinned } : {}),
        ...(changes.completedAt !== undefined ? { completedAt: changes.completedAt } : {}),
      };
      // The customer fields go along only when the task has them: an empty value would unlink it.
      if (task.customerId) patch.customerId = task.customerId;
      if (related) patch.customerRoomId = related;
      if (task.customerName) patch.customerName = task.customerName;
      if (task.customerAvatar) patch.customerAvatar = task.customerAvatar;
      const next = await repo().updateTask(task.id, patch);
      put(gen, next);
      return next;
    },

    async deleteTask(task) {
      const gen = generation;
      await repo().deleteTask(task.id);
      if (current(gen)) set((s) => ({ tasks: s.tasks.filter((t) => t.id !== task.id) }));
    },

    async markTaskAsRead(task) {
      if (!(task.unreadCount > 0)) return;
      const gen = generation;
      await repo().markTaskAsRead(task.id);
      if (current(gen)) set((s) => ({ tasks: s.tasks.map((t) => (t.id === task.id ? { ...t, unreadCount: 0 } : t)) }));
    },

    async togglePin(task) {
      const gen = generation;
      const next = await repo().togglePin(task.id);
      put(gen, next);
      return next;
    },

    async toggleComplete(task) {
      const gen = generation;
      const next = task.status === 'completed'
        ? await repo().updateTask(task.id, { status: 'in_progress', completedAt: null })
        : await repo().completeTask(task.id);
      put(gen, next);
      return next;
    },

    refreshFromServer() {
      if (get().status === 'loading') return Promise.resolve();
      return guarded(async (gen) => {
        set({ status: 'loading', errorMessage: null });
        try {
          await taskData().refresh();
        } catch (error) {
          if (current(gen)) set({ status: 'error', errorMessage: messageOf(error, REFRESH_FAILED) });
          return;
        }
        await readList(gen, REFRESH_FAILED);
      });
    },

    syncTaskFromRemote(task) {
      return guarded(async (gen) => {
        set({ status: 'loading', errorMessage: null });
        try {
          await taskData().refresh();
          const before = get().tasks.find((t) => t.id === task.id) ?? task;
          const after = await repo().getTask(task.id);
          if (!current(gen)) return;
          const kind = remoteNoticeOf(before, after);
          set((s) => ({
            status: 'success',
            tasks: after && after.status !== 'Delete' ? replaceIn(s.tasks, after) : s.tasks.filter((t) => t.id !== task.id),
            remoteSyncNotices: kind ? { ...s.remoteSyncNotices, [task.id]: { kind, updatedAt: Date.now() } } : s.remoteSyncNotices,
          }));
        } catch (error) {
          if (current(gen)) set({ status: 'error', errorMessage: messageOf(error, SYNC_FAILED) });
        }
      });
    },

    clearRemoteSyncNotice(taskId) {
      set((s) => {
        if (!s.remoteSyncNotices[taskId]) return s;
        const { [taskId]: _gone, ...rest } = s.remoteSyncNotices;
        return { remoteSyncNotices: rest };
      });
    },

    replaceTask(task) {
      set((s) => ({ tasks: replaceIn(s.tasks, task) }));
    },

    resetForScopeChange() {
      generation += 1;
      pendingLoad = null;
      set(initial());
    },
  };
});

onSessionReset(() => useTaskStore.getState().resetForScopeChange());

// The end-to-end tests read the store through the automation hook (only while WebDriver drives the page).
registerAutomationHooks({ taskStore: () => useTaskStore });
