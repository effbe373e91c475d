// Small rules shared by the task code: assistant ids, member states, previews and list order.
import type { TaskItem } from '../records';

export const ASSISTANT_PREFIX = 'asst-';

export const isAssistantId = (id: string): boolean => id.startsWith(ASSISTANT_PREFIX);
export const withAssistantPrefix = (id: string): string => (isAssistantId(id) ? id : `${ASSISTANT_PREFIX}${id}`);
export const bareAssistantId = (id: string): string => (isAssistantId(id) ? id.slice(ASSISTANT_PREFIX.length) : id);

const norm = (value: unknown): string => (typeof value === 'string' ? value.trim().toLowerCase() : '');

/** A member is active unless its status says deleted. */
export const isActiveMemberStatus = (status: unknown): boolean => !['delete', 'deleted'].includes(norm(status));
export const isEnabledStatus = (status: unknown): boolean => ['', 'enable', 'enabled', 'active'].includes(norm(status));
export const isDeletedStatus = (status: unknown): boolean => ['delete', 'deleted'].includes(norm(status));
export const isUserType = (type: unknown): boolean => ['', 'user'].includes(norm(type));
export const isAssistantType = (type: unknown): boolean => norm(type) === 'assistant';

export const isArchivedTask = (task: Pick<TaskItem, 'status'>): boolean => task.status === 'Delete';

/** Archived tasks after all others; the order otherwise unchanged. */
export function sortArchivedLast<T extends Pick<TaskItem, 'status'>>(tasks: T[]): T[] {
  return [...tasks.filter((t) => !isArchivedTask(t)), ...tasks.filter(isArchivedTask)];
}

export interface TaskMessagePreviewInput {
  type?: string;
  text?: string;
  content?: string;
  attachment?: { fileName?: string } | null;
}

export function taskMessagePreview(message: TaskMessagePreviewInput): string {
  switch (message.type) {
    case 'image':
      return '[圖片]';
    case 'video':
      return '[影片]';
    case 'voice':
      return '[語音]';
    case 'file':
      return message.attachment?.fileName ? `[附件] ${message.attachment.fileName}` : '[附件]';
    default:
      return message.text || message.content || '';
  }
}
