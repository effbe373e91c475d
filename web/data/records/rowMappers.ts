import { normalizeBackendRoomType, normalizeRoomStatus, normalizeSessionStatus } from './enums';
import type { ChatRoom, SenderKind, TaskItem, TaskStatus, TodoItem } from './types';
import { int, isObj, num, text, type Obj } from '@/utilities/values';

export type Row = Record<string, unknown>;

const flag = (value: unknown): boolean => num(value) === 1;
const optText = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);
const dateOf = (value: unknown): Date | undefined => {
  const ms = num(value);
  return ms === undefined ? undefined : new Date(ms);
};

const SENDER_KINDS: SenderKind[] = ['customer', 'secretary', 'system', 'ai', 'me', 'agent'];

function taskInfo(value: unknown): ChatRoom['taskInfo'] | undefined {
  if (typeof value !== 'string' || !value.trim()) return undefined;
  try {
    const parsed: unknown = JSON.parse(value);
    return isObj(parsed) ? (parsed as ChatRoom['taskInfo']) : undefined;
  } catch {
    console.warn('[LineGroupRooms][invalid-task-info]', value.slice(0, 200));
    return undefined;
  }
}

const OPTIONAL_TEXTS: Array<[keyof ChatRoom, string]> = [
  ['contactType', 'contact_type'], ['avatar', 'avatar'], ['avatarBg', 'avatar_bg'], ['avatarText', 'avatar_text'], ['ownerId', 'owner_id'],
  ['tenantId', 'tenant_id'], ['serviceNumberId', 'service_number_id'], ['sessionId', 'session_id'], ['sponsorId', 'sponsor_id'],
  ['transferReason', 'transfer_reason'], ['secretaryName', 'secretary_name'], ['agentId', 'agent_id'], ['agentName', 'agent_name'],
  ['businessId', 'business_id'], ['parentRoomId', 'parent_room_id'], ['mergeTargetRoomId', 'merge_target_room_id'],
];

/** A `chat_rooms` row as a room: column to field, integer flags to booleans. */
export function mapChatRoomRow(row: Row): ChatRoom {
  const unreadCount = Math.max(0, int(row.unread_count) ?? 0);
  const source = optText(row.message_source);
  const room: ChatRoom = {
    id: String(row.id ?? ''),
    name: String(row.name ?? ''),
    lastMessage: optText(row.last_message) ?? '',
    time: optText(row.time) ?? '',
    updateTime: optText(row.update_time) ?? '',
    status: normalizeRoomStatus(row.status),
    roomType: normalizeBackendRoomType(row.room_type),
    messageSource: SENDER_KINDS.find((k) => k === source) ?? 'customer',
    unreadCount,
    isRead: row.is_read === undefined || row.is_read === null ? unreadCount <= 0 : flag(row.is_read),
    isPinned: flag(row.is_pinned),
    isMuted: flag(row.is_muted),
    isFavorite: flag(row.is_favorite),
    hasDraft: flag(row.has_draft),
    hasFailed: flag(row.has_failed),
    isVip: flag(row.is_vip),
    hiddenToSecretary: flag(row.hidden_to_secretary),
    isTransfer: flag(row.is_transfer),
    serviceStartedAt: num(row.service_started_at) ?? null,
  };
  const out = room as unknown as Record<string, unknown>;
  for (const [field, column] of OPTIONAL_TEXTS) {
    const value = optText(row[column]);
    if (value !== undefined) out[field] = value;
  }
  const customerId = optText(row.customer_id);
  if (customerId !== undefined) {
    room.customerId = customerId;
    room.contactId = customerId;
  }
  const sessionStatus = normalizeSessionStatus(row.session_status);
  if (sessionStatus) room.sessionStatus = sessionStatus;
  const memberCount = int(row.member_count);
  if (memberCount !== undefined) room.memberCount = memberCount;
  const info = taskInfo(row.task_info);
  if (info) room.taskInfo = info;
  return room;
}

const TASK_STATUSES: TaskStatus[] = ['in_progress', 'completed', 'Delete'];

/** A `tasks` row as a task; the last message falls back to the newest non-blank message content of the task. */
export function mapTaskRow(row: Row, newestMessageContent?: string): TaskItem {
  const id = String(row.id ?? '');
  const createdAt = dateOf(row.created_at) ?? new Date(0);
  const fallback = text(newestMessageContent);
  const task: TaskItem = {
    id,
    taskRoomId: optText(row.task_room_id) ?? id,
    businessId: text(row.business_id) ?? id,
    taskNumber: int(row.task_number) ?? 0,
    taskName: String(row.task_name ?? ''),
    description: optText(row.description) ?? '',
    status: TASK_STATUSES.find((s) => s === row.status) ?? 'in_progress',
    createdAt,
    lastUpdateTime: dateOf(row.last_update_time) ?? createdAt,
    unreadCount: Math.max(0, int(row.unread_count) ?? 0),
    isPinned: flag(row.is_pinned),
    isUrgent: flag(row.is_urgent),
    messages: [],
  };
  const due = dateOf(row.due_date);
  if (due) task.dueDate = due;
  const completed = dateOf(row.completed_at);
  if (completed) task.completedAt = completed;
  const texts: Array<[keyof TaskItem, string]> = [
    ['relatedChatRoomId', 'related_chat_room_id'], ['customerRoomId', 'customer_room_id'], ['customerId', 'customer_id'],
    ['customerName', 'customer_name'], ['customerAvatar', 'customer_avatar'], ['ownerId', 'owner_id'], ['ownerName', 'owner_name'],
    ['ownerAvatar', 'owner_avatar'],
  ];
  const out = task as unknown as Obj;
  for (const [field, column] of texts) {
    const value = optText(row[column]);
    if (value !== undefined) out[field] = value;
  }
  const lastMessage = text(row.last_message) ?? fallback;
  if (lastMessage) task.lastMessage = lastMessage;
  const lastRaw = text(row.last_message_raw) ?? fallback;
  if (lastRaw) task.lastMessageRaw = lastRaw;
  return task;
}

/** A `todos` row as a memo. */
export function mapTodoRow(row: Row): TodoItem {
  const createdAt = dateOf(row.create_time) ?? new Date(0);
  const todo: TodoItem = {
    id: String(row.id ?? ''),
    content: optText(row.title) ?? '',
    createdAt,
    updatedAt: dateOf(row.update_time) ?? createdAt,
    status: row.status === 'Done' ? 'completed' : 'pending',
  };
  const deleted = dateOf(row.delete_time);
  if (deleted) todo.deleteTime = deleted;
  const reminder = dateOf(row.remind_time);
  if (reminder) todo.reminderTime = reminder;
  if (optText(row.account_id)) todo.accountId = row.account_id as string;
  if (optText(row.tenant_id)) todo.tenantId = row.tenant_id as string;
  if (optText(row.room_id)) todo.relatedChatRoomId = row.room_id as string;
  if (optText(row.related_message_id)) todo.relatedMessageId = row.related_message_id as string;
  return todo;
}
