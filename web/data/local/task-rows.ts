// The `tasks` row of a task record: one rule for the task repository's inserts and the synchronisation's
// upserts, so what one writes the other reads the same way.
import type { DbParam } from '@/transport/db-client';
import type { TaskItem } from '../records';

export const TASK_ROW_COLUMNS = [
  'id', 'task_number', 'task_name', 'description', 'status', 'due_date', 'business_id', 'customer_id', 'customer_room_id',
  'related_chat_room_id', 'task_room_id', 'is_pinned', 'is_urgent', 'created_at', 'last_update_time', 'completed_at', 'last_message',
  'last_message_raw', 'unread_count', 'customer_name', 'customer_avatar', 'owner_id', 'owner_name', 'owner_avatar', 'updated_at',
] as const;

export type TaskRowColumn = (typeof TASK_ROW_COLUMNS)[number];

export const TASK_MEMBER_UPSERT =
  'INSERT OR REPLACE INTO task_members (task_id, member_id, member_name, member_avatar, member_status, role) VALUES (?, ?, ?, ?, ?, ?)';

export const epochMs = (date: Date | null | undefined): number | null =>
  date instanceof Date && !Number.isNaN(date.getTime()) ? date.getTime() : null;

/** What the task's creation input adds where the record is silent (the backend's answer may leave these out). */
export interface TaskRowFallback {
  description?: string;
  dueDate?: Date | null;
  customerId?: string;
  customerRoomId?: string;
  relatedChatRoomId?: string;
  customerName?: string;
  customerAvatar?: string;
}

export function taskRowValues(task: TaskItem, updatedAt: number, fallback: TaskRowFallback = {}): Record<TaskRowColumn, DbParam> {
  const customerRoomId = task.customerRoomId ?? fallback.customerRoomId ?? null;
  return {
    id: task.id,
    task_number: task.taskNumber,
    task_name: task.taskName,
    description: task.description || fallback.description || '',
    status: task.status,
    due_date: epochMs(task.dueDate) ?? epochMs(fallback.dueDate),
    business_id: task.businessId || task.id,
    customer_id: task.customerId ?? fallback.customerId ?? null,
    customer_room_id: customerRoomId,
    // The related room, else the customer's room.
    related_chat_room_id: task.relatedChatRoomId ?? fallback.relatedChatRoomId ?? customerRoomId,
    task_room_id: task.taskRoomId || `task-room-${task.id}`,
    is_pinned: task.isPinned ? 1 : 0,
    is_urgent: task.isUrgent ? 1 : 0,
    created_at: task.createdAt.getTime(),
    last_update_time: task.lastUpdateTime.getTime(),
    completed_at: epochMs(task.completedAt),
    last_message: task.lastMessage ?? null,
    last_message_raw: task.lastMessageRaw ?? null,
    unread_count: task.unreadCount ?? 0,
    customer_name: task.customerName ?? fallback.customerName ?? null,
    customer_avatar: task.customerAvatar ?? fallback.customerAvatar ?? null,
    owner_id: task.ownerId ?? null,
    owner_name: task.ownerName ?? null,
    owner_avatar: task.ownerAvatar ?? null,
    updated_at: updatedAt,
  };
}
