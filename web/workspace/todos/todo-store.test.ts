import { afterEach, describe, expect, it } from 'vitest';
import type { TodoItem } from '@/data/records';
import { setTodoRepository, useTodoStore, type TodoRepositoryLike } from './todo-store';

const memo = (id: string, over: Partial<TodoItem> = {}): TodoItem => ({ id, content: id, createdAt: new Date(0), updatedAt: new Date(0), status: 'pending', ...over });
const store = () => useTodoStore.getState();

/** A repository whose answers the test releases one by one. */
function heldRepository(initial: TodoItem[]) {
  let rows = initial;
  const waiting: Array<() => void> = [];
  const hold = <T,>(answer: () => T) => new Promise<T>((resolve) => waiting.push(() => resolve(answer())));
  const repo: TodoRepositoryLike = {
    // The list as it stands when asked: a load that began before a change answers the older list.
    listTodos: () => {
      const asked = rows;
      return hold(() => asked);
    },
    completeTodo: (id) => hold(() => ({ ...memo(id), content: '', status: 'completed' as const })),
    updateTodo: (id, patch) => hold(() => ({ ...memo(id), content: '', ...(patch.status ? { status: patch.status } : {}) })),
  };
  return { repo, set: (next: TodoItem[]) => (rows = next), release: () => waiting.shift()?.(), pending: () => waiting.length };
}
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => store().resetForScopeChange());

describe('the memo store', () => {
  it('a change while a load runs loads again afterwards, so the newer list wins', async () => {
    const held = heldRepository([memo('a')]);
    setTodoRepository(() => held.repo);
    const first = store().loadTodos();
    held.set([memo('a'), memo('b')]);
    void store().loadTodos({ force: true });
    held.release();
    await settle();
    held.release();
    await first;
    await settle();
    expect(store().todos.map((t) => t.id)).toEqual(['a', 'b']);
  });

  it('an answer that comes after the team changed is dropped', async () => {
    const held = heldRepository([memo('old-team')]);
    setTodoRepository(() => held.repo);
    const loading = store().loadTodos();
    store().resetForScopeChange();
    held.release();
    await loading;
    expect(store()).toMatchObject({ todos: [], status: 'idle' });
  });

  it('completing keeps the known content and links; reopening asks for pending', async () => {
    const held = heldRepository([memo('m', { content: '回電', relatedChatRoomId: 'r1', relatedMessageId: 'x1' })]);
    setTodoRepository(() => held.repo);
    const loading = store().loadTodos();
    held.release();
    await loading;
    const completing = store().toggleStatus('m');
    held.release();
    expect(await completing).toMatchObject({ content: '回電', status: 'completed', relatedChatRoomId: 'r1', relatedMessageId: 'x1' });
    const reopening = store().toggleStatus('m');
    held.release();
    expect(await reopening).toMatchObject({ content: '回電', status: 'pending', relatedMessageId: 'x1' });
  });

  it('an operation the repository lacks fails with its name', async () => {
    setTodoRepository(() => ({ listTodos: async () => [] }));
    await expect(store().deleteTodo('m')).rejects.toThrow('TodoRepository.deleteTodo 未實作');
  });
});
