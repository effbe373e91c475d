// The backend operations of the AI helpers, called directly: the suggestions of a session and the
// consultation of a room (start, messages, send).
import { aiAssistMessages, consultRobotMessages, consultRobotSend, consultRobotStart } from '@/data/backend-api/serviceActions';
import type { AiItem } from './ai-rules';

export interface AiSource {
  suggestions(sessionId: string): Promise<AiItem[]>;
  startConsult(roomId: string): Promise<string>;
  consultMessages(consultId: string): Promise<AiItem[]>;
  sendConsult(roomId: string, text: string): Promise<void>;
}

export const backendAiSource: AiSource = {
  suggestions: (sessionId) => aiAssistMessages({ sessionId }),
  startConsult: (roomId) => consultRobotStart({ srcRoomId: roomId }),
  consultMessages: (consultId) => consultRobotMessages(consultId),
  sendConsult: (roomId, text) => consultRobotSend({ srcRoomId: roomId, type: 'Text', content: { text } }),
};
