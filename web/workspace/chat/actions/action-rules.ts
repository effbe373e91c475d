// Which actions a message's menu offers, from the message, the room it is in and how old it is.
import type { ChatRoom } from '@/data/records';
import type { MessageBubble } from '../previews/message-bubble';
import { isPersonalRoom, isServiceRoom, isSystemRoom, isTaskRoom, isTeamRoom } from '@/data/records/room-model';

export const MESSAGE_ACTION_KEYS = ['copy', 'reply', 'forward', 'share', 'recall', 'createTask', 'createMemo'] as const;
export type MessageActionKey = (typeof MESSAGE_ACTION_KEYS)[number];

/** A message can be recalled for five minutes after it was sent. */
export const RECALL_WINDOW_MS = 300_000;

/** The menu groups, separated by dividers. */
export const MESSAGE_ACTION_GROUPS: readonly (readonly MessageActionKey[])[] = [['copy', 'reply', 'forward', 'share'], ['recall'], ['createTask', 'createMemo']];

const NOT_FORWARDABLE = new Set(['system', 'recall', 'event', 'template']);
const SHAREABLE = new Set(['text', 'image', 'video', 'file', 'location', 'sticker']);
const RECALL_CHANNELS = new Set(['brelo', 'internal']);

export type ActionBubble = Pick<MessageBubble, 'type' | 'isMine' | 'status' | 'timestamp'> & { channel?: string };
export type ActionRoom = Pick<ChatRoom, 'roomType'> & Partial<Pick<ChatRoom, 'channel' | 'contactType' | 'mergeTargetRoomId'>>;

export const isForwardable = (bubble: Pick<MessageBubble, 'type'>): boolean => !NOT_FORWARDABLE.has(bubble.type);

function roomAllowsRecall(room: ActionRoom, bubble: ActionBubble): boolean {
  if (isPersonalRoom(room) || isSystemRoom(room) || isTeamRoom(room) || isTaskRoom(room)) return true;
  if (!isServiceRoom(room)) return false;
  const channel = (room.channel?.trim() || bubble.channel?.trim() || '').toLowerCase();
  return RECALL_CHANNELS.has(channel);
}

function canRecall(bubble: ActionBubble, room: ActionRoom, now: number): boolean {
  if (!bubble.isMine || bubble.status === 'failed' || (bubble.status as string) === 'cancelled') return false;
  const sent = Date.parse(bubble.timestamp);
  const age = now - sent;
  return Number.isFinite(sent) && age >= 0 && age <= RECALL_WINDOW_MS && roomAllowsRecall(room, bubble);
}

export interface ActionOptions {
  now?: number;
  /** The chat window takes these out (for an anonymous contact, a merged room). */
  restricted?: ReadonlySet<MessageActionKey>;
}

/** The keys the window takes out for a room: tasks and memos for an anonymous contact, reply in a merged source room. */
export function restrictedActionsOf(room: ActionRoom | null | undefined): Set<MessageActionKey> {
  const out = new Set<MessageActionKey>();
  if (room?.contactType?.trim().toLowerCase() === 'anonymous') {
    out.add('createTask');
    out.add('createMemo');
  }
  if (room?.mergeTargetRoomId?.trim()) out.add('reply');
  return out;
}

export function messageActionsFor(bubble: ActionBubble, room: ActionRoom, options: ActionOptions = {}): MessageActionKey[] {
  const now = options.now ?? Date.now();
  const forwardable = isForwardable(bubble);
  const offered: Record<MessageActionKey, boolean> = {
    copy: bubble.type === 'text',
    reply: forwardable && !isSystemRoom(room) && !isPersonalRoom(room),
    forward: forwardable,
    share: forwardable && SHAREABLE.has(bubble.type),
    recall: forwardable && canRecall(bubble, room, now),
    createTask: bubble.type === 'text' && isServiceRoom(room),
    createMemo: forwardable,
  };
  return MESSAGE_ACTION_KEYS.filter((key) => offered[key] && !options.restricted?.has(key));
}
