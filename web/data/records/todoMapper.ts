import type { TodoItem } from './types';
import { isObj, millis, text, trimmed } from '@/utilities/values';

const dateOf = (value: unknown): Date | undefined => {
  const ms = millis(value);
  return ms === undefined ? undefined : new Date(ms);
};

/** A memo from the backend; a deleted one (or one without id) is none. */
export function mapBackendTodo(item: unknown): TodoItem | undefined {
  if (!isObj(item)) return undefined;
  const id = trimmed(item.id);
  if (!id || item.status === 'Delete') return undefined;
  const createdAt = dateOf(item.createTime) ?? new Date();
  const todo: TodoItem = {
    id,
    content: trimmed(item.title) ?? '',
    createdAt,
    updatedAt: dateOf(item.updateTime) ?? createdAt,
    status: item.status === 'Done' ? 'completed' : 'pending',
  };
  const reminder = dateOf(item.remindTime);
  if (reminder) todo.reminderTime = reminder;
  if (text(item.roomId)) todo.relatedChatRoomId = item.roomId as string;
  if (text(item.messageId)) todo.relatedMessageId = item.messageId as string;
  return todo;
}
