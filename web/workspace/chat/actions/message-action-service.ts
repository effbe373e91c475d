// What the message actions do beyond the chat store: copy to the clipboard, create the task or the memo
// from a message (through the task and memo repositories), and tell the room that its memos changed.
import type { TaskItem } from '@/data/records';
import { dataClient } from '@/data/data-client';
import type { CreateTaskInput } from '@/data/local/task-repository';

export const CHAT_ROOM_TODOS_UPDATED = 'kova:chat-room-todos-updated';

export async function copyText(text: string): Promise<void> {
  if (!navigator.clipboard?.writeText) throw new Error('clipboard unavailable');
  await navigator.clipboard.writeText(text);
}

export const createTaskFromMessage = (input: CreateTaskInput): Promise<TaskItem> => dataClient.tasks.createTask(input);

export interface MemoFromMessage {
  content: string;
  reminderTime: Date | null;
  roomId: string;
  customerId?: string;
  messageId: string;
}

export async function createMemoFromMessage(input: MemoFromMessage): Promise<void> {
  await dataClient.todos.createTodo({
    content: input.content, reminderTime: input.reminderTime, relatedChatRoomId: input.roomId, relatedMessageId: input.messageId,
    ...(input.customerId ? { relatedClientId: input.customerId } : {}),
  });
  window.dispatchEvent(new CustomEvent(CHAT_ROOM_TODOS_UPDATED, { detail: { roomId: input.roomId } }));
}
