// Personal memos (todos): one page of changes, and writes.
import { todoOperations } from '../../transport/operations';
import { mapBackendTodo, type TodoItem } from '../records';
import { isObj, text } from '@/utilities/values';
import { callOperation, dataObject, finiteNumber, itemsOf, requireSuccess } from './envelope';

export const TODO_PAGE_SIZE = 500;

export interface TodoListResult {
  items: TodoItem[];
  refreshTime: number;
  /** Memos deleted since the cursor: the list drops them, the synchronisation removes them. */
  deletedIds: string[];
  /** Fewer than a full page came back, so nothing is left behind this page. */
  complete: boolean;
}

export async function listTodosWithRefresh(options: { pageSize?: number; refreshTime?: number } = {}): Promise<TodoListResult> {
  const request = { pageSize: options.pageSize ?? TODO_PAGE_SIZE, refreshTime: finiteNumber(options.refreshTime) ?? 0 };
  const envelope = await callOperation(todoOperations.listTodos, { request });
  requireSuccess(envelope, '取得 Todo 列表失敗');
  const data = dataObject(envelope);
  const raw = itemsOf(data);
  const items = raw.map(mapBackendTodo).filter((t): t is TodoItem => t !== undefined);
  const deletedIds = raw.flatMap((item) => (isObj(item) && item.status === 'Delete' && text(item.id) ? [String(item.id)] : []));
  const complete = data.hasNextPage !== true && raw.length < request.pageSize;
  return { items, refreshTime: Math.max(0, finiteNumber(data.refreshTime) ?? request.refreshTime), deletedIds, complete };
}

export const listTodos = async (options?: { pageSize?: number; refreshTime?: number }) => (await listTodosWithRefresh(options)).items;

export async function getTodo(id: string): Promise<TodoItem | undefined> {
  const envelope = await callOperation(todoOperations.getTodo, { id });
  requireSuccess(envelope, '取得 Todo 詳情失敗');
  return mapBackendTodo(envelope.data);
}

export interface TodoInput {
  content: string;
  reminderTime?: Date | number | null;
  relatedChatRoomId?: string | null;
  relatedMessageId?: string | null;
  status?: TodoItem['status'];
}

const epoch = (time: Date | number | null | undefined): number | undefined =>
  time === null || time === undefined ? undefined : time instanceof Date ? time.getTime() : time;

export async function createTodo(input: TodoInput): Promise<TodoItem> {
  const request = {
    title: input.content, remindTime: epoch(input.reminderTime), roomId: input.relatedChatRoomId ?? undefined, messageId: input.relatedMessageId ?? undefined,
  };
  const envelope = await callOperation(todoOperations.createTodo, { request });
  const todo = mapBackendTodo(envelope.data);
  requireSuccess(todo ? envelope : { ...envelope, data: null }, '建立 Todo 失敗', { needData: true });
  return todo as TodoItem;
}

export async function updateTodo(id: string, input: TodoInput): Promise<TodoItem> {
  const remindTime = epoch(input.reminderTime);
  // The update carries the whole memo: a cleared reminder goes as null (left out, the backend would
  // keep the old one), and the status goes along so a completed memo can be reopened.
  const request = {
    id, title: input.content, remindTime: input.reminderTime === null ? null : remindTime, roomId: input.relatedChatRoomId ?? undefined,
    ...(input.status ? { status: input.status === 'completed' ? 'Done' : 'Progress' } : {}),
  };
  requireSuccess(await callOperation(todoOperations.updateTodo, { request }), '更新 Todo 失敗');
  const now = new Date();
  const todo: TodoItem = { id, content: input.content, status: input.status ?? 'pending', createdAt: now, updatedAt: now };
  if (remindTime !== undefined) todo.reminderTime = new Date(remindTime);
  if (input.relatedChatRoomId) todo.relatedChatRoomId = input.relatedChatRoomId;
  return todo;
}

export async function completeTodo(id: string): Promise<TodoItem> {
  requireSuccess(await callOperation(todoOperations.completeTodo, { id }), '完成 Todo 失敗');
  const now = new Date();
  return { id, content: '', status: 'completed', createdAt: now, updatedAt: now };
}

export async function deleteTodo(id: string, roomId?: string | null): Promise<void> {
  requireSuccess(await callOperation(todoOperations.deleteTodo, { id, roomId: roomId ?? null }), '刪除 Todo 失敗');
}

