// A mini-app's message {content, type} turned into what the chat window sends into the opener room:
// a text (content written as JSON when it is not a text), an image by its url, or a template card.
import type { TemplateCard } from '@/data/records';

export interface NuboSendRequest {
  roomId: string;
  type: 'text' | 'image' | 'template';
  text: string;
  attachment?: { fileUrl: string };
  template?: TemplateCard;
}

const isRecord = (value: unknown): value is Record<string, unknown> => !!value && typeof value === 'object' && !Array.isArray(value);

const firstText = (object: Record<string, unknown>, ...keys: string[]): string | undefined => {
  for (const key of keys) {
    const value = object[key];
    if (typeof value === 'string' && value.trim()) return value;
  }
  return undefined;
};

function templateObject(content: unknown): Record<string, unknown> {
  if (isRecord(content)) return content;
  if (typeof content === 'string' && content.trim()) {
    try {
      const parsed: unknown = JSON.parse(content);
      if (isRecord(parsed)) return parsed;
    } catch {
      // falls through to the refusal below
    }
  }
  throw new Error('template message must be a valid JSON object string');
}

/** The request for the room; throws on a template that is no JSON object. */
export function toNuboSendRequest(roomId: string, content: unknown, type = 'text'): NuboSendRequest {
  const kind = type.trim().toLowerCase();
  if (kind === 'image') {
    const url = isRecord(content) ? (typeof content.url === 'string' ? content.url : '') : typeof content === 'string' ? content : '';
    return { roomId, type: 'image', text: '[图片]', ...(url ? { attachment: { fileUrl: url } } : {}) };
  }
  if (kind === 'template') {
    const object = templateObject(content);
    const card = buildTemplateCard(object);
    return { roomId, type: 'template', text: card.title, template: card };
  }
  // A text given as {text} (as the demonstration card sends its greeting) is that text, not its JSON.
  if (isRecord(content) && typeof content.text === 'string') return { roomId, type: 'text', text: content.text };
  return { roomId, type: 'text', text: typeof content === 'string' ? content : JSON.stringify(content) ?? '' };
}

/** The card a template object shows as (its actions are left to the card's own renderer: none here). */
export function buildTemplateCard(object: Record<string, unknown>): TemplateCard {
  const card: TemplateCard = { title: firstText(object, 'title', 'text', 'content') ?? '模板消息' };
  const subtitle = firstText(object, 'subtitle', 'subTitle', 'content', 'text');
  const description = firstText(object, 'description', 'content');
  const image = firstText(object, 'imageUrl', 'coverUrl');
  if (subtitle) Object.assign(card, { subtitle, subTitle: subtitle });
  if (description) card.description = description;
  if (image) Object.assign(card, { imageUrl: image, coverUrl: image });
  if (object.orientation === 'vertical' || object.orientation === 'horizontal') card.orientation = object.orientation;
  return card;
}
