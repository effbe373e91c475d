// What a task is to the task screens: archived or mine, shown by the owner filter, how it changed
// remotely, and the chat room a task conversation opens as.
import type { ChatRoom, TaskItem } from '@/data/records';

export type OwnerFilter = 'all' | 'mine' | 'others';
export type RemoteNoticeKind = 'deleted' | 'completed' | 'updated';
export type RemoteState = RemoteNoticeKind | 'none';

export interface RemoteSyncNotice {
  kind: RemoteNoticeKind;
  updatedAt: number;
}

export const isArchivedTask = (task: Pick<TaskItem, 'status'>): boolean => task.status === 'Delete';
export const isCompletedTask = (task: Pick<TaskItem, 'status'>): boolean => task.status === 'completed';
/**
 * Whether the user owns the task. The backend names an owner by account id and a transfer by employee id,
 * so the owner is compared with every id of the current user (employee and account ids among them).
 */
export const isMyTask = (task: Pick<TaskItem, 'ownerId'>, ownIds: ReadonlySet<string>): boolean => {
  const owner = (task.ownerId ?? '').trim();
  return !!owner && ownIds.has(owner);
};

/** The board's tasks: never the archived ones, then the owner filter. */
export function boardTasks(tasks: readonly TaskItem[], filter: OwnerFilter, ownIds: ReadonlySet<string>): TaskItem[] {
  return tasks.filter((task) => {
    if (isArchivedTask(task)) return false;
    if (filter === 'all') return true;
    return isMyTask(task, ownIds) === (filter === 'mine');
  });
}

const time = (value: Date | string | undefined | null): number | null => {
  if (!value) return null;
  const ms = value instanceof Date ? value.getTime() : Date.parse(value);
  return Number.isFinite(ms) ? ms : null;
};

/** Whether the fields a colleague can change differ between two copies of a task. */
export function taskContentChanged(before: TaskItem, after: TaskItem): boolean {
  return before.status !== after.status || before.taskName !== after.taskName || before.description !== after.description ||
    time(before.dueDate) !== time(after.dueDate) || time(before.completedAt) !== time(after.completedAt) ||
    time(before.lastUpdateTime) !== time(after.lastUpdateTime);
}

/** The notice a remote re-read leaves: gone, newly completed, or changed; none when nothing changed. */
export function remoteNoticeOf(before: TaskItem, after: TaskItem | null | undefined): RemoteNoticeKind | null {
  if (!after || isArchivedTask(after)) return 'deleted';
  if (isCompletedTask(after) && !isCompletedTask(before)) return 'completed';
  return taskContentChanged(before, after) ? 'updated' : null;
}

/** The details panel's view of a task: the store's notice, else gone, else changed against what it was given. */
export function remoteStateOf(given: TaskItem, held: TaskItem | undefined, notice: RemoteSyncNotice | undefined): RemoteState {
  if (notice) return notice.kind;
  if (!held) return 'deleted';
  return taskContentChanged(given, held) ? 'updated' : 'none';
}

/** The chat room a task conversation opens as. */
export function taskRoomSnapshot(task: TaskItem): ChatRoom {
  const updated = task.lastUpdateTime instanceof Date && Number.isFinite(task.lastUpdateTime.getTime()) ? task.lastUpdateTime.toISOString() : new Date().toISOString();
  const room: ChatRoom = {
    id: task.taskRoomId || task.id,
    name: task.taskName,
    avatarText: [...task.taskName][0] ?? '',
    lastMessage: task.lastMessage ?? '',
    time: updated,
    updateTime: updated,
    status: (isCompletedTask(task) ? 'completed' : 'serving') as ChatRoom['status'],
    roomType: 'BUSINESS',
    unreadCount: task.unreadCount,
    isRead: task.unreadCount <= 0,
    messageSource: 'customer',
    isPinned: false,
    isMuted: false,
    isFavorite: false,
    hasDraft: false,
    businessId: task.businessId || task.id,
    taskInfo: { name: task.taskName, description: task.description, status: task.status },
  };
  if (task.customerAvatar) room.avatar = task.customerAvatar;
  const parent = task.customerRoomId ?? task.relatedChatRoomId;
  if (parent) room.parentRoomId = parent;
  if (task.customerId) {
    room.contactId = task.customerId;
    room.customerId = task.customerId;
  }
  return room;
}

/** The task whose conversation is this room (its task room, else its id). */
export const taskOfRoom = (tasks: readonly TaskItem[], roomId: string): TaskItem | undefined =>
  tasks.find((task) => task.taskRoomId === roomId) ?? tasks.find((task) => task.id === roomId);

export const FLOATING_TASKS_SHOWN = 3;

/** A customer's tasks for the floating card: tied to the room or the customer, archived ones last. */
export function customerTasks(tasks: readonly TaskItem[], roomId: string, customerId?: string): TaskItem[] {
  const mine = tasks.filter((t) => t.customerRoomId === roomId || t.relatedChatRoomId === roomId || (!!customerId && t.customerId === customerId));
  return [...mine.filter((t) => !isArchivedTask(t)), ...mine.filter(isArchivedTask)];
}
