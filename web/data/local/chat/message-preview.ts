// The one-line text of a message in room lists and notifications, and the placeholders a room's stored
// preview may hold instead of a real one.
import type { ChatMessage } from '../../records/types';
import { PREVIEW_TEXT_LIMIT, STRUCTURED_PREVIEW_LIMIT, textPrefix } from '@/utilities/text-prefix';
import { asObject, isObj } from '@/utilities/json-values';

type DisplayMessage = Pick<ChatMessage, 'type' | 'text'> & Partial<Pick<ChatMessage, 'attachment' | 'template' | 'event' | 'location'>>;

const nonBlank = (value: unknown): string | undefined => (typeof value === 'string' && value.trim() ? value : undefined);

export function getMessageDisplayText(message: DisplayMessage): string {
  switch (message.type) {
    case 'image':
      return '[圖片]';
    case 'video':
      return '[視頻]';
    case 'voice':
      return '[語音]';
    case 'file': {
      const name = nonBlank(message.attachment?.fileName);
      return name ? `[文件] ${name}` : '[文件]';
    }
    case 'sticker':
      return '[貼圖]';
    case 'template': {
      const title = nonBlank(message.template?.title);
      return title ? `[卡片] ${title}` : '[卡片]';
    }
    case 'event':
      return message.event?.text || message.text;
    case 'location': {
      const place = message.location?.title || message.location?.address || message.text;
      return place ? `[位置] ${place}` : '[位置]';
    }
    default:
      return textPrefix(message.text, PREVIEW_TEXT_LIMIT);
  }
}

/** A message's structured content as stored text: a text as it is (trimmed), an object as JSON; none when it has none. */
export function structuredContentText(structured: unknown): string | undefined {
  if (typeof structured === 'string') return structured.trim() || undefined;
  if (structured === null || typeof structured !== 'object') return undefined;
  try {
    return JSON.stringify(structured);
  } catch {
    return undefined;
  }
}

/** What a room's `last_message` column gets for a message: its structured content, else its preview text. */
export function storedPreviewOf(message: ChatMessage): string {
  const structured = structuredContentText(message.structuredContent);
  // A structured content of megabytes (a customer's huge text) gives way to the beginning of the text.
  if (structured && structured.length <= STRUCTURED_PREVIEW_LIMIT) return structured;
  return getMessageDisplayText(message);
}

const PLACEHOLDER_PREVIEWS = new Set(['未知消息', '系統消息', '系统消息', 'System message', '[系統消息]', '[系统消息]', '[System message]']);
const PLACEHOLDER_KEYS = ['content', 'text', 'msg', 'title'];
const MAX_DEPTH = 8;

function holdsPlaceholder(value: unknown, depth: number): boolean {
  if (depth > MAX_DEPTH) return false;
  if (typeof value === 'string') {
    if (PLACEHOLDER_PREVIEWS.has(value.trim())) return true;
    const parsed = asObject(value);
    return parsed ? holdsPlaceholder(parsed, depth + 1) : false;
  }
  if (!isObj(value)) return false;
  return PLACEHOLDER_KEYS.some((key) => holdsPlaceholder(value[key], depth + 1));
}

/** A stored preview that says nothing about the message ("[系統消息]" and its kin), also inside nested JSON texts. */
export function isPlaceholderPreview(value: unknown): boolean {
  return typeof value === 'string' && holdsPlaceholder(value, 0);
}
