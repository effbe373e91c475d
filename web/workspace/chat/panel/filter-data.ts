// What the filter panel reads and writes: the room's exchanged items from the local messages, the memos,
// and the forwards of selected attachments (each item as its own image, video or file message).
import type { OutgoingMessage } from '@/data/backend-api';
import { dataClient } from '@/data/data-client';
import type { RoomFilterItem } from '@/data/local/chat/message-search';
import type { TodoItem } from '@/data/records';
import { CHAT_ROOM_TODOS_UPDATED } from '../actions/message-action-service';
import { addressForOpening } from '../media';

export const listFilterItems = (roomId: string, kind: RoomFilterItem['kind'], keyword: string): Promise<RoomFilterItem[]> =>
  dataClient.chat.listRoomFilterItems(roomId, { kind, keyword });

export const listTodos = (): Promise<TodoItem[]> => dataClient.todos.listTodos();

export async function setTodoStatus(todo: TodoItem, status: TodoItem['status']): Promise<void> {
  await dataClient.todos.updateTodo(todo.id, { status });
  announceTodos(todo.relatedChatRoomId);
}

/** A memo edited in the memo dialog, which starts from its reminder: no reminder there clears it. */
export async function editTodo(todo: TodoItem, change: { content: string; reminderTime: Date | null }): Promise<void> {
  await dataClient.todos.updateTodo(todo.id, { content: change.content, reminderTime: change.reminderTime });
  announceTodos(todo.relatedChatRoomId);
}

export async function deleteTodo(todo: TodoItem): Promise<void> {
  await dataClient.todos.deleteTodo(todo.id);
  announceTodos(todo.relatedChatRoomId);
}

function announceTodos(roomId: string | undefined): void {
  if (roomId) window.dispatchEvent(new CustomEvent(CHAT_ROOM_TODOS_UPDATED, { detail: { roomId } }));
}

/** The address an attachment is sent from: the direct address of its file id, else its own address. */
export async function forwardAddress(item: RoomFilterItem): Promise<string | null> {
  return (await addressForOpening(item.fileId, item.fileUrl ?? item.url)).address;
}

export function attachmentMessage(item: RoomFilterItem, roomId: string, address: string): OutgoingMessage {
  const type = item.kind === 'photo' ? 'image' : item.kind === 'video' ? 'video' : 'file';
  const attachment: NonNullable<OutgoingMessage['attachment']> = { fileUrl: address };
  if (item.fileId) attachment.fileId = item.fileId;
  if (item.fileName) attachment.fileName = item.fileName;
  if (item.fileSize !== undefined) attachment.fileSize = item.fileSize;
  if (item.mediaType) attachment.mimeType = item.mediaType;
  return { roomId, type, text: '', attachment };
}

export const forwardAttachment = (item: RoomFilterItem, message: OutgoingMessage) =>
  dataClient.chat.forwardMessage({ roomId: message.roomId, messageId: item.messageId, fallbackInput: message });
