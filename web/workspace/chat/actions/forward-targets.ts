// Where a message can be forwarded: the chat rooms, LINE groups and tasks the user may write into, the
// recent targets first, and the send input that carries the message when the backend cannot copy it.
import type { ChatRoom, TaskItem } from '@/data/records';
import type { OutgoingMessage } from '@/data/backend-api';
import type { MessageBubble } from '../previews/message-bubble';
import { isFixedRoom, isGroupRoom, isRobotServedRoom, isServiceRoom, isSystemRoom, isTaskRoom } from '@/data/records/room-model';
import type { ForwardHistoryEntry, ForwardTargetType } from './forward-history';

export interface ForwardTarget {
  type: ForwardTargetType;
  id: string;
  name: string;
  avatar?: string;
  description: string;
  /** A task's room, where its messages go. */
  roomId?: string;
  room?: ChatRoom;
  task?: TaskItem;
}

export type ForwardTab = 'chatrooms' | 'lineGroups' | 'tasks';

export interface ForwardScope {
  tenantId: string;
  serviceNumberId: string;
  role: 'owner' | 'secretary';
  /** The ids of the user; empty when they are not known (then every task is offered). */
  ownIds: ReadonlySet<string>;
}

const DISSOLVED_PREVIEW = '群組已解散';
export const RECENT_TARGETS_LIMIT = 10;
export const RECENT_TARGETS_SHOWN = 5;

export function isLineGroup(room: Pick<ChatRoom, 'roomType' | 'bffType'>): boolean {
  const type = String(room.roomType ?? '').toLowerCase();
  return type === 'line_group' || type === 'linegroup' || String(room.bffType ?? '').toLowerCase() === 'linegroup';
}

const isDissolved = (room: ChatRoom) => room.status === 'Delete' || (room.lastMessage ?? '').includes(DISSOLVED_PREVIEW);

function inScope(room: ChatRoom, scope: ForwardScope): boolean {
  if (scope.role === 'secretary' && room.hiddenToSecretary) return false;
  if (room.tenantId && scope.tenantId && room.tenantId !== scope.tenantId) return false;
  const serviceNumber = room.serviceNumberId || room.businessId;
  return !(serviceNumber && scope.serviceNumberId && serviceNumber !== scope.serviceNumberId && isServiceRoom(room));
}

/** The rooms a message may go to, split into the chat-room tab and the LINE-group tab. */
export function roomCandidates(rooms: ChatRoom[], scope: ForwardScope): { chatrooms: ChatRoom[]; lineGroups: ChatRoom[] } {
  const seen = new Set<string>();
  const chatrooms: ChatRoom[] = [];
  const lineGroups: ChatRoom[] = [];
  for (const room of rooms) {
    if (seen.has(room.id)) continue;
    seen.add(room.id);
    if (isRobotServedRoom(room) || isSystemRoom(room) || !inScope(room, scope)) continue;
    if (isLineGroup(room)) {
      if (!isDissolved(room)) lineGroups.push(room);
    } else if (!isTaskRoom(room) && (isServiceRoom(room) || isFixedRoom(room) || isGroupRoom(room))) {
      chatrooms.push(room);
    }
  }
  return { chatrooms, lineGroups };
}

/** Open tasks of the user; a task tied to a room that is held but not offered is left out. */
export function taskCandidates(tasks: TaskItem[], heldRoomIds: ReadonlySet<string>, offeredRoomIds: ReadonlySet<string>, scope: ForwardScope): TaskItem[] {
  return tasks.filter((task) => {
    if (task.status === 'Delete') return false;
    if (scope.ownIds.size > 0) {
      const mine = (task.ownerId && scope.ownIds.has(task.ownerId)) || (task.members ?? []).some((m) => scope.ownIds.has(m.id));
      if (!mine) return false;
    }
    const linked = [task.relatedChatRoomId, task.customerRoomId].filter((id): id is string => !!id);
    return !linked.some((id) => heldRoomIds.has(id) && !offeredRoomIds.has(id));
  });
}

export const roomTarget = (room: ChatRoom, name: string, description: string): ForwardTarget => ({
  type: 'chatroom', id: room.id, name, ...(room.avatar ? { avatar: room.avatar } : {}), description, room,
});

export const taskTarget = (task: TaskItem, fallbackName: string): ForwardTarget => ({
  type: 'task', id: task.id, name: task.taskName?.trim() || fallbackName, ...(task.customerAvatar ? { avatar: task.customerAvatar } : {}),
  description: task.lastMessage?.trim() || task.description?.trim() || '', ...(task.taskRoomId ? { roomId: task.taskRoomId } : {}), task,
});

/** History targets that are still offered: the newest entry per target, newest first, at most ten. */
export function recentTargets(history: ForwardHistoryEntry[], candidates: ForwardTarget[]): ForwardTarget[] {
  const byKey = new Map(candidates.map((c) => [`${c.type}:${c.id}`, c]));
  const out: ForwardTarget[] = [];
  const seen = new Set<string>();
  for (const entry of [...history].sort((a, b) => b.timestamp - a.timestamp)) {
    const key = `${entry.targetType}:${entry.targetId}`;
    const target = byKey.get(key);
    if (!target || seen.has(key)) continue;
    seen.add(key);
    out.push(target);
    if (out.length === RECENT_TARGETS_LIMIT) break;
  }
  return out;
}

export const matchesSearch = (target: ForwardTarget, query: string): boolean => {
  const q = query.trim().toLowerCase();
  return !q || target.name.toLowerCase().includes(q);
};

/** The room a forward to this target is sent into. */
export const forwardRoomId = (target: ForwardTarget): string => target.roomId || target.id;

/** An address the backend can fetch; a local object or data address is not one. */
const remote = (url: string | undefined): url is string => !!url && /^https?:\/\//i.test(url.trim());

/** The message as a send input to the target room; none when it cannot be forwarded (templates are never offered for forwarding). */
export function forwardFallbackInput(bubble: MessageBubble, roomId: string): OutgoingMessage | null {
  switch (bubble.type) {
    case 'text':
      return { roomId, type: 'text', text: bubble.content };
    case 'image':
      if (!remote(bubble.imageUrl)) return null;
      return { roomId, type: 'image', text: '', attachment: { fileUrl: bubble.imageUrl, thumbnailUrl: bubble.thumbnailUrl, ...(bubble.width ? { width: bubble.width } : {}), ...(bubble.height ? { height: bubble.height } : {}) } };
    case 'video':
      if (!remote(bubble.videoUrl)) return null;
      return { roomId, type: 'video', text: '', attachment: { fileUrl: bubble.videoUrl, thumbnailUrl: bubble.thumbUrl, ...(bubble.durationSeconds ? { duration: bubble.durationSeconds } : {}) } };
    case 'voice':
      if (!remote(bubble.audioUrl)) return null;
      return { roomId, type: 'voice', text: '', attachment: { fileUrl: bubble.audioUrl, ...(bubble.durationSeconds ? { duration: bubble.durationSeconds } : {}), ...(bubble.mimeType ? { mimeType: bubble.mimeType } : {}) } };
    case 'file':
      if (!remote(bubble.fileUrl)) return null;
      return {
        roomId, type: 'file', text: '',
        attachment: { fileUrl: bubble.fileUrl, fileName: bubble.fileName, ...(bubble.fileSizeBytes ? { fileSize: bubble.fileSizeBytes } : {}), ...(bubble.mimeType ? { mimeType: bubble.mimeType } : {}) },
      };
    default:
      return null;
  }
}
