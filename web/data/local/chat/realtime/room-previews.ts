// The room rows after a batch of incoming messages: each room's preview and unread count written by one
// statement, whatever number of the batch's messages went into it (a replayed page is mostly one room's).
import type { DbParam, DbStatement } from '@/transport/db-client';
import type { ChatMessage } from '../../../records/types';
import { storedPreviewOf } from '../message-preview';

/** A stored message of the batch, with the room's unread count its notice gave and whether its id was new. */
export interface PreviewInput {
  message: ChatMessage;
  roomUnread?: number;
  isNew: boolean;
}

/** The count a message sets outright (our own message clears it, a notice's count is taken as it is). */
type Setting = { count: number; isRead: 0 | 1 };

function settingOf({ message, roomUnread }: Omit<PreviewInput, 'isNew'>): Setting | null {
  if (message.sender === 'me' || message.sender === 'agent') return { count: 0, isRead: 1 };
  if (roomUnread !== undefined) return { count: Math.max(0, roomUnread), isRead: roomUnread === 0 ? 1 : 0 };
  return null;
}

/**
 * The unread columns as the messages would leave them one after the other: the last count set outright, plus
 * one for each message id not seen before that came after it (without a notice's count).
 */
function unreadAssignment(inputs: readonly PreviewInput[]): { sql: string; params: DbParam[] } {
  let setting: Setting | null = null;
  let added = 0;
  for (const input of inputs) {
    const set = settingOf(input);
    if (set) {
      setting = set;
      added = 0;
    } else if (input.isNew) added += 1;
  }
  if (setting) return { sql: ', unread_count = ?, is_read = ?', params: [setting.count + added, added > 0 ? 0 : setting.isRead] };
  if (added > 0) return { sql: ', unread_count = COALESCE(unread_count, 0) + ?, is_read = 0', params: [added] };
  return { sql: '', params: [] };
}

/**
 * The newest message of the room's run (the last of equal times): an older message delivered late never
 * replaces a newer preview, as if each message had been written in turn.
 */
function newestOf(inputs: readonly PreviewInput[]): { message: ChatMessage; iso: string } {
  let newest = { message: inputs[0].message, iso: new Date(inputs[0].message.createdAt).toISOString() };
  for (const { message } of inputs.slice(1)) {
    const iso = new Date(message.createdAt).toISOString();
    if (iso >= newest.iso) newest = { message, iso };
  }
  return newest;
}

function roomStatement(roomId: string, inputs: readonly PreviewInput[]): DbStatement {
  const { message, iso } = newestOf(inputs);
  const unread = unreadAssignment(inputs);
  const newer = "COALESCE(update_time, '') <= ?";
  return {
    sql:
      `UPDATE chat_rooms SET last_message = CASE WHEN ${newer} THEN ? ELSE last_message END, ` +
      `message_source = CASE WHEN ${newer} THEN ? ELSE message_source END, time = CASE WHEN ${newer} THEN ? ELSE time END, ` +
      `update_time = CASE WHEN ${newer} THEN ? ELSE update_time END${unread.sql} WHERE id = ?`,
    params: [iso, storedPreviewOf(message), iso, message.sender, iso, iso, iso, iso, ...unread.params, roomId],
  };
}

/** Whether each room's last message sets its count outright, so the count does not depend on which ids were new. */
export function countsSetOutright(inputs: readonly Omit<PreviewInput, 'isNew'>[]): boolean {
  const last = new Map<string, Omit<PreviewInput, 'isNew'>>();
  for (const input of inputs) last.set(input.message.roomId, input);
  return [...last.values()].every((input) => settingOf(input) !== null);
}

/** One statement per room, rooms in the order their first message came; each message counted as new once. */
export function roomPreviewStatements(inputs: readonly PreviewInput[]): DbStatement[] {
  const byRoom = new Map<string, PreviewInput[]>();
  const counted = new Set<string>();
  for (const input of inputs) {
    const isNew = input.isNew && !counted.has(input.message.id);
    counted.add(input.message.id);
    const room = byRoom.get(input.message.roomId);
    const entry = { ...input, isNew };
    if (room) room.push(entry);
    else byRoom.set(input.message.roomId, [entry]);
  }
  return [...byRoom].map(([roomId, run]) => roomStatement(roomId, run));
}
