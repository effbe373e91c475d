// @vitest-environment node
// Business tasks and memos against the development backend.
import { beforeEach, describe, expect, test } from 'vitest';
import {
  completeTodo,
  createTask,
  createTodo,
  deleteTask,
  deleteTodo,
  getTodo,
  listTaskMessages,
  listTasksWithRefresh,
  listTodosWithRefresh,
  sendTaskMessage,
  taskEndTime,
  togglePin,
  transferTaskOwner,
  updateTask,
  updateTodo,
  MAX_PAGE_REQUESTS,
  PIN_UNSUPPORTED,
} from '.';
import { addRoomMembers } from './team-members';
import { MANY_REQUESTS_BOUND_MS, type BackendSession, withBackendSession } from './test-session';

const session = withBackendSession();
let api: BackendSession;
beforeEach(() => {
  api = session();
});

const sent = async (operation: string) => (await api.operations(operation)).map((e) => e.variables as Record<string, Record<string, unknown>>);
const answerAlways = (operationName: string, answer: unknown) => api.backend.control('answer', { operationName, answer });

describe('due times', () => {
  test.each([
    ['a morning time', new Date(2026, 2, 14, 9, 15, 27, 123)],
    ['midnight', new Date(2026, 2, 14, 0, 0, 0, 0)],
    ['a minute before the end of the day', new Date(2026, 2, 14, 23, 59, 59, 999)],
  ])('%s becomes 23:59:00.000 local of that day', (_name, due) => {
    expect(taskEndTime(due)).toBe(new Date(2026, 2, 14, 23, 59, 0, 0).getTime());
  });

  test('no due date is now', () => {
    expect(taskEndTime(undefined, () => 42)).toBe(42);
  });
});

describe('tasks', () => {
  test('a created task is sent with the end of its due day and then listed', async () => {
    const due = new Date(2026, 5, 1, 9, 15);
    const task = await createTask({ taskName: '補寄贈品', description: '客戶少收一件', dueDate: due, relatedChatRoomId: 'room-svc-2' });
    expect(task).toMatchObject({ taskName: '補寄贈品', status: 'in_progress', relatedChatRoomId: 'room-svc-2' });
    expect((await sent('CreateBusiness'))[0].request).toEqual({ name: '補寄贈品', description: '客戶少收一件', endTime: new Date(2026, 5, 1, 23, 59, 0, 0).getTime(), mainRoomId: 'room-svc-2' });
    const { items } = await listTasksWithRefresh();
    expect(items.map((t) => t.id)).toContain(task.id);
  });

  test('a task without a related room is refused before any request', async () => {
    await expect(createTask({ taskName: 'x' })).rejects.toThrow('Business task requires a related chat room');
    expect(await sent('CreateBusiness')).toEqual([]);
  });

  test('finishing a task with nothing else changed sends CompleteBusiness only', async () => {
    const task = await updateTask('room-task-1', { status: 'completed' });
    expect(task).toMatchObject({ id: 'room-task-1', status: 'completed' });
    expect(await sent('UpdateBusiness')).toEqual([]);
    expect(await sent('CompleteBusiness')).toEqual([{ completeBusinessId: 'room-task-1' }]);
    const { items } = await listTasksWithRefresh();
    expect(items.find((t) => t.id === 'room-task-1')?.status).toBe('completed');
  });

  test('an edit sends only what changed, with the status in the backend words', async () => {
    await updateTask('room-task-1', { taskName: '退貨（急）', status: 'in_progress' });
    expect((await sent('UpdateBusiness'))[0].request).toEqual({ id: 'room-task-1', name: '退貨（急）', status: 'Progress' });
    await expect(updateTask('room-task-1', { isPinned: true })).rejects.toThrow(PIN_UNSUPPORTED);
    await expect(togglePin('room-task-1')).rejects.toThrow(PIN_UNSUPPORTED);
  });

  test.each([
    ['deleted elsewhere already (ALREADY_DELETED)', { success: false, code: 'ALREADY_DELETED', msg: '任務已刪除' }],
    ['a code naming it deleted in any case', { success: false, code: 'biz_deleted', msg: 'x' }],
    ['a room that was dissolved', { success: false, code: 'E', msg: '聊天室已解散' }],
  ])('deleting a task that is %s resolves', async (_name, envelope) => {
    await api.backend.control('fault', { match: { operationName: 'DeleteBusiness' }, envelope, times: 1 });
    await expect(deleteTask('room-task-1')).resolves.toBeUndefined();
  });

  test('deleting twice against the backend: the second answer ALREADY_DELETED resolves; another refusal fails', async () => {
    await deleteTask('room-task-1');
    await expect(deleteTask('room-task-1')).resolves.toBeUndefined();
    expect((await listTasksWithRefresh()).items.map((t) => t.id)).not.toContain('room-task-1');
    await expect(deleteTask('room-none')).rejects.toThrow('任務不存在');
    await api.backend.control('fault', { match: { operationName: 'DeleteBusiness' }, envelope: { success: true, data: false }, times: 1 });
    await expect(deleteTask('room-task-1')).rejects.toThrow('DeleteBusiness failed');
  });

  test('the list follows its cursor page by page and starts without one when none is given', async () => {
    for (const name of ['甲', '乙', '丙']) await createTask({ taskName: name, relatedChatRoomId: 'room-svc-1' });
    const all = await listTasksWithRefresh({ pageSize: 2 });
    expect(all.items).toHaveLength(4);
    const requests = (await sent('BusinessList')).map((v) => v.request);
    expect(requests[0]).toEqual({ pageSize: 2 });
    expect(requests[1].refreshTime as number).toBeGreaterThan(0);
    await createTask({ taskName: '丁', relatedChatRoomId: 'room-svc-1' });
    const next = await listTasksWithRefresh({ refreshTime: all.refreshTime });
    expect(next.items.map((t) => t.taskName)).toEqual(['丁']);
  });

  test.each([
    ['a cursor that does not rise', { items: [{ id: 'a' }], hasNextPage: true, refreshTime: 10 }, 10, 1],
    ['a page without a cursor', { items: [{ id: 'a' }], hasNextPage: true }, 10, 1],
    ['an empty page', { items: [], hasNextPage: true, refreshTime: 99 }, 10, 1],
  ])('the list stops at %s', async (_name, data, refreshTime, requests) => {
    await answerAlways('BusinessList', { success: true, msg: 'success', data });
    await listTasksWithRefresh({ refreshTime });
    expect(await sent('BusinessList')).toHaveLength(requests);
  });

  test('a list longer than the request cap stops there and keeps what it got', async () => {
    for (let i = 0; i < MAX_PAGE_REQUESTS + 2; i++) await createTask({ taskName: `任務 ${i}`, relatedChatRoomId: 'room-svc-1' });
    const { items } = await listTasksWithRefresh({ pageSize: 1 });
    expect(await sent('BusinessList')).toHaveLength(MAX_PAGE_REQUESTS);
    expect(items).toHaveLength(MAX_PAGE_REQUESTS);
  }, MANY_REQUESTS_BOUND_MS);

  test('task conversation: a message sent into the task room is listed with the caller as sender', async () => {
    const message = await sendTaskMessage('room-task-1', { text: '已寄出', senderName: '我' });
    expect(message).toMatchObject({ text: '已寄出', senderName: '我', type: 'text' });
    const { messages, total, hasMore } = await listTaskMessages('room-task-1', { pageSize: 2 });
    expect(messages.map((m) => m.text)).toEqual(['已建立退貨單', '已寄出']);
    expect([total, hasMore]).toEqual([2, true]);
  });

  test('owner transfer: the envelope parts for a request object; the reason for a room and member', async () => {
    // The new owner must be a member of the task first.
    expect(await addRoomMembers({ roomId: 'room-task-1', memberIds: ['emp-demo-2'] })).toMatchObject({ success: true });
    expect(await transferTaskOwner({ roomId: 'room-task-1', memberId: 'emp-demo-2' })).toMatchObject({ success: true, code: '0' });
    await expect(transferTaskOwner('room-task-1', 'emp-none')).rejects.toThrow(/^成員不存在$/);
    expect(await transferTaskOwner('room-task-1', 'emp-demo-1')).toEqual([]);
  });
});

describe('memos', () => {
  test('created, edited, completed, deleted; the list cursor brings the changes and drops deleted ones', async () => {
    const first = await listTodosWithRefresh();
    expect(first.items.map((t) => t.id)).toEqual(['todo-1']);
    const remind = new Date(2026, 6, 1, 10, 0);
    const todo = await createTodo({ content: '回電給林小姐', reminderTime: remind, relatedChatRoomId: 'room-svc-3' });
    expect(todo).toMatchObject({ content: '回電給林小姐', status: 'pending', relatedChatRoomId: 'room-svc-3', reminderTime: remind });
    expect((await sent('CreateTodo'))[0].request).toEqual({ title: '回電給林小姐', remindTime: remind.getTime(), roomId: 'room-svc-3' });
    expect(await updateTodo(todo.id, { content: '回電給林小姐（下午）' })).toMatchObject({ content: '回電給林小姐（下午）', status: 'pending' });
    expect((await getTodo(todo.id))?.content).toBe('回電給林小姐（下午）');
    expect(await completeTodo(todo.id)).toMatchObject({ id: todo.id, status: 'completed', content: '' });
    const changed = await listTodosWithRefresh({ refreshTime: first.refreshTime });
    expect(changed.items.map((t) => [t.id, t.status])).toEqual([[todo.id, 'completed']]);
    expect(changed.refreshTime).toBeGreaterThan(first.refreshTime);
    await deleteTodo(todo.id, 'room-svc-3');
    expect(await sent('DeleteTodo')).toEqual([{ id: todo.id, roomId: 'room-svc-3' }]);
    expect((await listTodosWithRefresh({ refreshTime: changed.refreshTime })).items).toEqual([]);
  });

  test.each([
    ['GetTodoList', () => listTodosWithRefresh(), '取得 Todo 列表失敗'],
    ['GetTodo', () => getTodo('todo-1'), '取得 Todo 詳情失敗'],
    ['CreateTodo', () => createTodo({ content: 'x' }), '建立 Todo 失敗'],
    ['UpdateTodo', () => updateTodo('todo-1', { content: 'x' }), '更新 Todo 失敗'],
    ['CompleteTodo', () => completeTodo('todo-1'), '完成 Todo 失敗'],
    ['DeleteTodo', () => deleteTodo('todo-1'), '刪除 Todo 失敗'],
  ])('%s without a reason fails with its text', async (operationName, call, text) => {
    await api.backend.control('fault', { match: { operationName }, envelope: { success: false, msg: null }, times: 1 });
    await expect(call()).rejects.toThrow(text);
  });

  test("another account's memo is not found", async () => {
    await expect(getTodo('todo-none')).rejects.toThrow('Todo 不存在');
  });
});
