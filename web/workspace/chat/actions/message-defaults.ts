// What a task or a memo made from a message starts with: its text, or the placeholder of its kind.
import type { Translate } from '../previews';
import type { MessageBubble } from '../previews/message-bubble';

/** A task from a message is due a week from today, at the end of the working day. */
export const TASK_DUE_DAYS = 7;
export const TASK_DUE_HOUR = 18;
export const TASK_NAME_DEFAULT_LENGTH = 30;

export function defaultTaskDueDate(now: Date = new Date()): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + TASK_DUE_DAYS, TASK_DUE_HOUR, 0, 0, 0);
}

const joined = (placeholder: string, detail: string | undefined) => (detail?.trim() ? `${placeholder} ${detail.trim()}` : placeholder);

/** The description a task from this message starts with. */
export function taskTextOf(bubble: MessageBubble, t: Translate): string {
  switch (bubble.type) {
    case 'text':
      return bubble.content;
    case 'file':
      return joined(t('mediaPlaceholders.file'), bubble.fileName);
    case 'voice':
    case 'image':
    case 'video':
      return t(`mediaPlaceholders.${bubble.type}`);
    default:
      return '';
  }
}

/** The first characters of the description, as the task's name. */
export const defaultTaskName = (description: string): string => Array.from(description.trim()).slice(0, TASK_NAME_DEFAULT_LENGTH).join('');

/** The content a memo from this message starts with. */
export function memoTextOf(bubble: MessageBubble, t: Translate): string {
  switch (bubble.type) {
    case 'template':
      return joined(t('mediaPlaceholders.template'), bubble.title);
    case 'location':
      return joined(t('mediaPlaceholders.location'), bubble.title?.trim() || bubble.address);
    case 'sticker':
      return t('mediaPlaceholders.sticker');
    case 'event':
      return bubble.content;
    default:
      return taskTextOf(bubble, t);
  }
}

/** The one line a reply panel shows for the message it answers. */
export function replyLineOf(bubble: MessageBubble, t: Translate): string {
  switch (bubble.type) {
    case 'text':
    case 'system':
    case 'recall':
      return bubble.content;
    case 'voice':
      return joined(t('mediaPlaceholders.voice'), bubble.durationSeconds ? `${Math.round(bubble.durationSeconds)}"` : undefined);
    default:
      return memoTextOf(bubble, t) || t('mediaPlaceholders.message');
  }
}
