import { eventNameOf, eventText, innerPayload } from './events';
import { generalCard, processCard } from './templates';
import type { InterpretContext, InterpretedContent } from './types';
import { asObject, firstStr } from '@/utilities/json-values';

/**
 * Reads a message content (a JSON text starting with "{", or an object) as an event line, a card or plain
 * text. Never throws: anything it cannot read gives null.
 */
export function interpretMessageContent(content: unknown, context: InterpretContext = {}): InterpretedContent | null {
  try {
    const object = asObject(content);
    if (!object) return null;
    const inner = innerPayload(object);
    const eventName = eventNameOf(object, inner);
    if (eventName) {
      const text = eventText(eventName, { content: object, inner, context: context ?? {} });
      return { type: 'event', text, event: { eventName, text } };
    }
    const template = processCard(object, context ?? {}) ?? generalCard(object);
    if (template) return { type: 'template', text: template.title, template };
    const text = firstStr(object.text, object.content, object.msg, object.title);
    return text !== undefined ? { type: 'text', text } : null;
  } catch {
    return null;
  }
}
