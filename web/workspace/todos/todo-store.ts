// The memos of the memos page. Every change goes through the facade's memo repository; its answer,
// merged with what the page knew, replaces the memo in the list. An answer that arrives after the
// session or the team changed is dropped.
import { create } from 'zustand';
import { onSessionReset } from '@/auth/session-reset';
import { dataClient } from '@/data/data-client';
import type { CreateTodoInput, TodoPatch } from '@/data/local/todo-repository';
import type { TodoItem } from '@/data/records';
import { DATA_SYNC_COMPLETE_EVENT } from '@/data/sync/events';
import { CHAT_ROOM_TODOS_UPDATED } from '@/workspace/chat/actions/message-action-service';
import { mergeTodo } from './todo-rules';

export type TodoStoreStatus = 'idle' | 'loading' | 'success' | 'error';

export interface TodoRepositoryLike {
  listTodos(): Promise<TodoItem[]>;
  createTodo?(input: CreateTodoInput): Promise<TodoItem>;
  updateTodo?(id: string, patch: TodoPatch): Promise<TodoItem>;
  deleteTodo?(id: string): Promise<void>;
  completeTodo?(id: string): Promise<TodoItem>;
}

interface TodoState {
  todos: TodoItem[];
  status: TodoStoreStatus;
  errorMessage: string | null;
  loadTodos(options?: { force?: boolean }): Promise<void>;
  createTodo(input: CreateTodoInput): Promise<TodoItem>;
  updateTodo(id: string, changes: TodoPatch): Promise<TodoItem>;
  deleteTodo(id: string): Promise<void>;
  toggleStatus(id: string, fallback?: TodoItem): Promise<TodoItem>;
  resetForScopeChange(): void;
}

let repository: () => TodoRepositoryLike = () => dataClient.todos;
/** Tests hand the store a repository of their own. */
export function setTodoRepository(next: () => TodoRepositoryLike): void {
  repository = next;
}

function need<K extends 'createTodo' | 'updateTodo' | 'deleteTodo' | 'completeTodo'>(name: K): NonNullable<TodoRepositoryLike[K]> {
  const repo = repository();
  const operation = repo[name];
  if (typeof operation !== 'function') throw new Error(`TodoRepository.${name} 未實作`);
  return operation.bind(repo) as NonNullable<TodoRepositoryLike[K]>;
}

// A failed load without a message of its own; the page shows it in the interface language.
export const TODOS_LOAD_FAILED = '載入備忘錄失敗';

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : typeof error === 'string' ? error : '');

/** The memo with the changes applied, as the page expects it to be once saved. */
function withChanges(todo: TodoItem, changes: TodoPatch): TodoItem {
  const next: TodoItem = { ...todo };
  if (changes.content !== undefined) next.content = changes.content;
  if (changes.reminderTime !== undefined) {
    if (changes.reminderTime) next.reminderTime = changes.reminderTime;
    else delete next.reminderTime;
  }
  if (changes.status !== undefined) next.status = changes.status;
  return next;
}

let epoch = 0;
/** A forced load asked for while one runs: the memos changed after that load began, so it runs again. */
let reloadAfter = false;

export const useTodoStore = create<TodoState>()((set, get) => {
  /** Applies a change only while the scope it started in is still current. */
  const current = (started: number) => started === epoch;
  const replace = (id: string, todo: TodoItem) => set((s) => ({ todos: s.todos.map((t) => (t.id === id ? todo : t)) }));

  return {
    todos: [],
    status: 'idle',
    errorMessage: null,

    async loadTodos({ force = false } = {}) {
      const { status } = get();
      if (status === 'loading') {
        if (force) reloadAfter = true;
        return;
      }
      if (status === 'success' && !force) return;
      const started = epoch;
      reloadAfter = false;
      set({ status: 'loading', errorMessage: null });
      try {
        const todos = await repository().listTodos();
        if (current(started)) set({ todos, status: 'success' });
      } catch (error) {
        if (current(started)) set({ status: 'error', errorMessage: messageOf(error) || TODOS_LOAD_FAILED });
      }
      if (reloadAfter && current(started)) await get().loadTodos({ force: true });
    },

    async createTodo(input) {
      const started = epoch;
      const created = await need('createTodo')(input);
      if (current(started)) set((s) => ({ todos: [created, ...s.todos.filter((t) => t.id !== created.id)] }));
      return created;
    },

    async updateTodo(id, changes) {
      const started = epoch;
      const answer = await need('updateTodo')(id, changes);
      const known = get().todos.find((t) => t.id === id);
      const updated = known ? mergeTodo(withChanges(known, changes), answer) : answer;
      if (current(started)) {
        if (known) replace(id, updated);
        else set((s) => ({ todos: [updated, ...s.todos] }));
      }
      return updated;
    },

    async deleteTodo(id) {
      const started = epoch;
      await need('deleteTodo')(id);
      if (current(started)) set((s) => ({ todos: s.todos.filter((t) => t.id !== id) }));
    },

    async toggleStatus(id, fallback) {
      const known = get().todos.find((t) => t.id === id) ?? fallback;
      if (known?.status === 'completed') return get().updateTodo(id, { status: 'pending' });
      const started = epoch;
      const answer = await need('completeTodo')(id);
      const completed = known ? mergeTodo(known, { ...answer, status: 'completed' }) : { ...answer, status: 'completed' as const };
      if (current(started)) {
        if (get().todos.some((t) => t.id === id)) replace(id, completed);
        else set((s) => ({ todos: [completed, ...s.todos] }));
      }
      return completed;
    },

    resetForScopeChange() {
      epoch += 1;
      reloadAfter = false;
      set({ todos: [], status: 'idle', errorMessage: null });
    },
  };
});

onSessionReset(() => useTodoStore.getState().resetForScopeChange());

// Memos changed under the store (a push from the backend, a memo made from a message, an edit in a chat's
// memo tab): a store that has loaded once reloads, shown or not, so the memos page never opens stale.
if (typeof window !== 'undefined') {
  for (const name of [DATA_SYNC_COMPLETE_EVENT, CHAT_ROOM_TODOS_UPDATED]) {
    window.addEventListener(name, () => {
      if (useTodoStore.getState().status !== 'idle') void useTodoStore.getState().loadTodos({ force: true });
    });
  }
}
