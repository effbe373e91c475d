// Whether a delivered message sounds and whether it raises a system notification, and what the
// notification says. A message the user is already looking at does neither; while the main window
// is hidden, system notifications off means silence too.
import type { ChatMessage } from '@/data/records';
import type { MessageNotificationPayload } from '../settings/native-settings';

export interface DecisionView {
  mainWindowHidden: boolean;
  activeWindowId: string | null;
  systemNotificationEnabled: boolean;
}

export interface Decision {
  sound: boolean;
  notify: boolean;
}

const SILENT_SENDERS = new Set(['me', 'agent', 'system']);

export function decideMessageAlert(message: Pick<ChatMessage, 'sender' | 'type' | 'roomId'>, view: DecisionView): Decision {
  const qualifies = !SILENT_SENDERS.has(message.sender) && message.type !== 'event' &&
    (view.mainWindowHidden || message.roomId !== view.activeWindowId);
  if (!qualifies) return { sound: false, notify: false };
  if (view.mainWindowHidden) return { sound: view.systemNotificationEnabled, notify: view.systemNotificationEnabled };
  return { sound: true, notify: false };
}

export const NOTIFICATION_TITLE = '新消息';
export const EMPTY_BODY = '你有一則新消息';
export const BODY_LIMIT = 200;

export function notificationPayloadOf(message: Pick<ChatMessage, 'text' | 'roomId' | 'id'>): MessageNotificationPayload {
  // Only the beginning is looked at: a customer's text may be megabytes long.
  const text = typeof message.text === 'string' ? message.text.slice(0, BODY_LIMIT * 4).trim() : '';
  const points = Array.from(text);
  const body = points.length > BODY_LIMIT ? `${points.slice(0, BODY_LIMIT).join('')}…` : text;
  return { title: NOTIFICATION_TITLE, body: body || EMPTY_BODY, roomId: message.roomId, messageId: message.id };
}

// Messages the offline queue replays after a reconnect are counted as unread but ring and notify no
// more, however recent (a burst of them would otherwise ring per batch, and a first sound holds the page
// while the media framework starts); other messages older than this are backlog too.
export const BACKLOG_AGE_MS = 120_000;

export function isBacklog(message: Pick<ChatMessage, 'createdAt' | 'replayed'>, now: number): boolean {
  if (message.replayed === true) return true;
  return typeof message.createdAt === 'number' && Number.isFinite(message.createdAt) && now - message.createdAt > BACKLOG_AGE_MS;
}
