// What a failed message sends again. It goes under its own id: the failed copy becomes the sending one
// in place (it is never dropped before the new send is stored), and a backend that already took the
// first attempt does not take it twice.
import type { ChatMessage } from '@/data/records';
import type { SendInput } from './send-input';

const MEDIA = new Set<ChatMessage['type']>(['image', 'video', 'voice', 'file']);

const filled = (value: unknown): value is string => typeof value === 'string' && value.trim() !== '';

/** The send input that repeats `message`, or null when what it carried cannot be sent again. */
export function resendInput(message: ChatMessage): SendInput | null {
  const base = { roomId: message.roomId, id: message.id, ...(message.replyToId ? { replyToId: message.replyToId } : {}) };
  if (message.type === 'text' || message.type === 'markdown') {
    return filled(message.text) ? { ...base, type: message.type, text: message.text } : null;
  }
  if (MEDIA.has(message.type)) {
    const url = message.attachment?.fileUrl;
    // A page-local address dies with the page; only a stored file can be sent again.
    if (!filled(url) || url.startsWith('blob:')) return null;
    return { ...base, type: message.type, text: message.text, attachment: message.attachment };
  }
  if (message.type === 'template' && message.template) return { ...base, type: 'template', text: message.text, template: message.template };
  return null;
}
