// The one-line text a room keeps as its `lastMessage` when a message is sent, received, recalled or
// deleted. Structured content is kept as compact JSON; the room list makes it readable when it shows
// the line. Also: which stored previews are only placeholders that a real one must not give way to.
import type { ChatMessage } from '@/data/records';
import { asObject, isObj } from '@/utilities/json-values';
import { eventDefaultText } from './previews/event-texts';
import { PREVIEW_TEXT_LIMIT, STRUCTURED_PREVIEW_LIMIT, textPrefix } from '@/utilities/text-prefix';

type PreviewMessage = Pick<ChatMessage, 'type' | 'text'> &
  Partial<Pick<ChatMessage, 'structuredContent' | 'attachment' | 'template' | 'event' | 'location'>>;

function structuredPreview(structured: unknown): string | undefined {
  const preview = structuredText(structured);
  return preview !== undefined && preview.length <= STRUCTURED_PREVIEW_LIMIT ? preview : undefined;
}

function structuredText(structured: unknown): string | undefined {
  if (structured === undefined || structured === null) return undefined;
  if (typeof structured === 'string') return structured.trim() || undefined;
  if (isObj(structured) && typeof structured.content === 'string') {
    const inner = asObject(structured.content);
    if (inner) return JSON.stringify(inner);
  }
  try {
    return JSON.stringify(structured);
  } catch {
    return undefined;
  }
}

const nonBlank = (value: unknown): string | undefined => (typeof value === 'string' && value.trim() ? value : undefined);

export function buildMessagePreview(message: PreviewMessage): string {
  const structured = structuredPreview(message.structuredContent);
  if (structured !== undefined) return structured;
  const text = typeof message.text === 'string' ? message.text : '';
  switch (message.type) {
    case 'image':
      return '[圖片]';
    case 'video':
      return '[視頻]';
    case 'voice':
      return '[語音]';
    case 'sticker':
      return '[貼圖]';
    case 'file': {
      const name = nonBlank(message.attachment?.fileName);
      return name ? `[文件] ${name}` : '[文件]';
    }
    case 'template': {
      const title = nonBlank(message.template?.title);
      return title ? `[卡片] ${title}` : '[卡片]';
    }
    case 'event':
      return nonBlank(message.event?.text) ?? nonBlank(text) ?? eventDefaultText(message.event?.eventName);
    case 'location':
      return nonBlank(message.location?.title) ?? nonBlank(message.location?.address) ?? nonBlank(text) ?? '[位置]';
    default:
      return textPrefix(text, PREVIEW_TEXT_LIMIT);
  }
}

const PLACEHOLDER_PREVIEWS = new Set([
  '未知消息', '系統消息', '系统消息', 'System message', '[系統消息]', '[系统消息]', '[System message]',
]);
const PLACEHOLDER_KEYS = ['content', 'text', 'msg', 'title'];

function holdsPlaceholder(value: unknown, depth: number): boolean {
  if (depth > 8) return false;
  if (typeof value === 'string') {
    if (PLACEHOLDER_PREVIEWS.has(value.trim())) return true;
    const parsed = asObject(value);
    return parsed ? holdsPlaceholder(parsed, depth + 1) : false;
  }
  if (!isObj(value)) return false;
  return PLACEHOLDER_KEYS.some((key) => holdsPlaceholder(value[key], depth + 1));
}

/** A stored preview that says nothing about the message (a generic system line, or JSON wrapping one). */
export function isPlaceholderPreview(lastMessage: unknown): boolean {
  if (typeof lastMessage !== 'string') return false;
  if (PLACEHOLDER_PREVIEWS.has(lastMessage.trim())) return true;
  const parsed = asObject(lastMessage);
  return parsed ? holdsPlaceholder(parsed, 0) : false;
}
