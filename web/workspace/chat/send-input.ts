// What a send asks for: the room, the kind of message and what it carries.
import type { ChatMessage } from '@/data/records';

export interface SendInput {
  roomId: string;
  type: ChatMessage['type'];
  text?: string;
  attachment?: ChatMessage['attachment'];
  template?: ChatMessage['template'];
  replyToId?: string;
  id?: string;
  event?: ChatMessage['event'];
}
