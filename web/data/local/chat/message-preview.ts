// The one-line text of a message in room lists and notifications, and the placeholders a room's stored
// preview may hold instead of a real one.
import type { ChatMessage } from '../../records/types';
import { PREVIEW_TEXT_LIMIT, STRUCTURED_PREVIEW_LIMIT, textPrefix } from '@/utilities/text-prefix';
import { parseObj } from '@/utilities/values';

export function getMessageDisplayText(message: Pick<ChatMessage, 'type' | 'text' | 'attachment' | 'template' | 'event' | 'location'>): string {
  switch (message.type) {
    case 'image':
      return '[圖片]';
    case 'video':
      return '[視頻]';
    case 'voice':
      return '[語音]';
    case 'file':
      return `[文件] ${message.attachment?.fileName ?? ''}`;
    case 'sticker':
      return '[貼圖]';
    case 'template':
      return message.template?.title ? `[卡片] ${message.template.title}` : '[卡片]';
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

/** What a room's `last_message` column gets for a message: its structured content, else its preview text. */
export function storedPreviewOf(message: ChatMessage): string {
  const structured = structuredText(message.structuredContent);
  // A structured content of megabytes (a customer's huge text) gives way to the beginning of the text.
  if (structured && structured.length <= STRUCTURED_PREVIEW_LIMIT) return structured;
  return getMessageDisplayText(message);
}

function structuredText(structured: unknown): string | undefined {
  if (typeof structured === 'string') return structured.trim() || undefined;
  if (structured === null || typeof structured !== 'object') return undefined;
  try {
    return JSON.stringify(structured);
  } catch {
    return undefined;
  }
}

const PLACEHOLDERS = new Set(['未知消息', '系統消息', '系统消息', 'System message', '[系統消息]', '[系统消息]', '[System message]']);
const MAX_DEPTH = 5;

/** True for a preview that says nothing ("[系統消息]" and its kin), also inside nested JSON texts. */
export function isPlaceholderPreview(value: unknown, depth = 0): boolean {
  if (typeof value !== 'string') return false;
  const trimmed = value.trim();
  if (PLACEHOLDERS.has(trimmed)) return true;
  if (depth >= MAX_DEPTH) return false;
  const object = parseObj(trimmed);
  if (!object) return false;
  return ['content', 'text', 'msg', 'title'].some((key) => isPlaceholderPreview(object[key], depth + 1));
}
