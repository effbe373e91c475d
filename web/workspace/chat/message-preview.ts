// The one-line text a room keeps as its `lastMessage` when a message is sent, received, recalled or
// deleted. Structured content is kept as compact JSON; the room list makes it readable when it shows
// the line. Which stored previews are only placeholders that a real one must not give way to is the
// data layer's rule, shared here.
import { getMessageDisplayText, isPlaceholderPreview, structuredContentText } from '@/data/local/chat/message-preview';
import type { ChatMessage } from '@/data/records';
import { asObject, isObj } from '@/utilities/json-values';
import { eventDefaultText } from './previews/event-texts';
import { STRUCTURED_PREVIEW_LIMIT } from '@/utilities/text-prefix';

export { isPlaceholderPreview };

type PreviewMessage = Pick<ChatMessage, 'type' | 'text'> &
  Partial<Pick<ChatMessage, 'structuredContent' | 'attachment' | 'template' | 'event' | 'location'>>;

// A text wrapping a JSON object is kept as that object's compact JSON; one of megabytes (a customer's
// huge text) gives way to the beginning of the text.
function structuredPreview(structured: unknown): string | undefined {
  const inner = isObj(structured) && typeof structured.content === 'string' ? asObject(structured.content) : undefined;
  const preview = inner ? JSON.stringify(inner) : structuredContentText(structured);
  return preview !== undefined && preview.length <= STRUCTURED_PREVIEW_LIMIT ? preview : undefined;
}

const nonBlank = (value: unknown): string | undefined => (typeof value === 'string' && value.trim() ? value : undefined);

export function buildMessagePreview(message: PreviewMessage): string {
  const structured = structuredPreview(message.structuredContent);
  if (structured !== undefined) return structured;
  const text = typeof message.text === 'string' ? message.text : '';
  switch (message.type) {
    // An event without its own text says what happened; a place is named without its label.
    case 'event':
      return nonBlank(message.event?.text) ?? nonBlank(text) ?? eventDefaultText(message.event?.eventName);
    case 'location':
      return nonBlank(message.location?.title) ?? nonBlank(message.location?.address) ?? nonBlank(text) ?? '[位置]';
    default:
      return getMessageDisplayText({ ...message, text });
  }
}
