import { interpretMessageContent } from '../content/interpret';
import type { TaskItem, TaskStatus } from './types';
import { firstText, int, isObj, num, parseObj, text, trimmed, type Obj } from '@/utilities/values';

/** Backend times below this are seconds, not milliseconds. */
const SECONDS_LIMIT = 100_000_000_000;

export function taskDate(value: unknown): Date | undefined {
  const n = num(value);
  if (n !== undefined) return new Date(n < SECONDS_LIMIT ? n * 1000 : n);
  if (typeof value !== 'string' || !value.trim()) return undefined;
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? undefined : date;
}

/** The task number: the last run of digits in the business id, else the 1-based list position. */
export function taskNumber(businessId: string, index: number): number {
  const runs = businessId.match(/\d+/g);
  return runs ? Number.parseInt(runs[runs.length - 1], 10) : index + 1;
}

const PREVIEW_KEYS = ['text', 'content', 'msg', 'title', 'description'];

/** The first non-blank text at most three levels deep; lists give their first non-empty element. */
function previewText(value: unknown, depth = 0): string | undefined {
  if (depth > 3) return undefined;
  if (typeof value === 'string') {
    const nested = parseObj(value);
    return nested ? previewText(nested, depth + 1) : trimmed(value);
  }
  if (Array.isArray(value)) {
    for (const element of value) {
      const found = previewText(element, depth + 1);
      if (found) return found;
    }
    return undefined;
  }
  if (!isObj(value)) return undefined;
  for (const key of PREVIEW_KEYS) {
    const found = previewText(value[key], depth + 1);
    if (found) return found;
  }
  return undefined;
}

function status(item: Obj): TaskStatus {
  if (item.status === 'Delete') return 'Delete';
  return item.businessStatus === 'Complete' ? 'completed' : 'in_progress';
}

export function mapBusinessTask(item: unknown, index: number): TaskItem {
  const it: Obj = isObj(item) ? item : {};
  const id = trimmed(it.id) ?? trimmed(it.businessId) ?? `task-room-${index + 1}`;
  const businessId = trimmed(it.businessId) ?? id;
  const createdAt = taskDate(it.createTime) ?? new Date();
  const lastUpdateTime = taskDate(it.updateTime) ?? createdAt;
  const taskStatus = status(it);
  const contact = isObj(it.contactInfo) ? it.contactInfo : {};
  const last = isObj(it.lastMessage) ? it.lastMessage : undefined;
  const task: TaskItem = {
    id,
    taskRoomId: id,
    businessId,
    taskNumber: taskNumber(businessId, index),
    taskName: trimmed(it.businessName) ?? `Task ${index + 1}`,
    description: text(it.businessDescription) ?? '',
    status: taskStatus,
    createdAt,
    lastUpdateTime,
    unreadCount: Math.max(0, int(it.unreadCount) ?? 0),
    isPinned: false,
    isUrgent: it.isWarning === true,
    messages: [],
  };
  const due = taskDate(it.businessEndTime);
  if (due) task.dueDate = due;
  if (taskStatus === 'completed') task.completedAt = taskDate(it.businessCompleteTime) ?? lastUpdateTime;
  const room = text(it.mainRoomId);
  if (room) {
    task.relatedChatRoomId = room;
    task.customerRoomId = room;
  }
  if (text(contact.id)) task.customerId = contact.id as string;
  if (text(contact.name)) task.customerName = contact.name as string;
  if (text(contact.avatarId)) task.customerAvatar = contact.avatarId as string;
  if (text(it.ownerId)) task.ownerId = it.ownerId as string;
  if (last && last.content !== undefined && last.content !== null) {
    const raw = typeof last.content === 'string' ? last.content.trim() : JSON.stringify(last.content);
    task.lastMessageRaw = raw;
    const interpreted = interpretMessageContent(last.content, {
      employeeDirectory: [{ id: text(contact.id), personRoomId: room, name: text(contact.name) }],
      contactInfoMap: text(contact.id) ? { [contact.id as string]: { name: text(contact.name) } } : undefined,
      senderId: text(it.ownerId),
    });
    const preview = firstText(interpreted?.text) ?? previewText(last.content);
    if (preview) task.lastMessage = preview;
  }
  return task;
}
