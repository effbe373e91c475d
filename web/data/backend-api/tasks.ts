// Business tasks: the paged list, writes, and the task conversation (a task is a room).
import { buildBusinessError } from '../../transport/bff';
import { businessOperations } from '../../transport/operations';
import { mapBusinessTask, toTaskMessage, type Attachment, type MessageType, type TaskItem, type TaskMessage } from '../records';
import { isObj, text, trimmed } from '@/utilities/values';
import { callOperation, dataObject, finiteNumber, itemsOf, MAX_PAGE_REQUESTS, requireSuccess, type Envelope } from './envelope';
import { listRoomMessages, sendMessage } from './messages';

export const TASK_PAGE_SIZE = 500;
export const TASK_LIST_TIME_LIMIT_MS = 30_000;
export const PIN_UNSUPPORTED = 'Business task API does not support pin toggle';
export const MEMBERS_UNSUPPORTED = 'Business task API does not support task members';

/** A due date is the end of that day as the user sees it: 23:59:00.000 local time; no date means now. */
export function taskEndTime(dueDate: Date | number | string | null | undefined, now: () => number = Date.now): number {
  if (dueDate === null || dueDate === undefined || dueDate === '') return now();
  const day = new Date(dueDate);
  if (Number.isNaN(day.getTime())) return now();
  day.setHours(23, 59, 0, 0);
  return day.getTime();
}

export interface TaskListResult {
  items: TaskItem[];
  refreshTime: number;
  /** The backend said there is no more; a capped or stalled fetch may miss tasks. */
  complete: boolean;
}

export async function listTasksWithRefresh(options: { pageSize?: number; refreshTime?: number } = {}): Promise<TaskListResult> {
  const pageSize = options.pageSize ?? TASK_PAGE_SIZE;
  let sent = finiteNumber(options.refreshTime);
  let cursor = Math.max(0, sent ?? 0);
  const raw: unknown[] = [];
  const started = Date.now();
  let complete = false;
  for (let page = 0; page < MAX_PAGE_REQUESTS; page++) {
    const request: Record<string, unknown> = { pageSize };
    if (sent !== undefined) request.refreshTime = sent;
    const envelope = await callOperation(businessOperations.listTasks, { request });
    requireSuccess(envelope, 'BusinessList failed');
    const data = dataObject(envelope);
    const items = itemsOf(data);
    raw.push(...items);
    const next = finiteNumber(data.refreshTime);
    if (next !== undefined) cursor = Math.max(0, next);
    complete = data.hasNextPage !== true || items.length === 0;
    if (complete || next === undefined) break;
    if (sent !== undefined && next <= sent) break;
    if (Date.now() - started >= TASK_LIST_TIME_LIMIT_MS) break;
    sent = next;
  }
  return { items: raw.map((item, index) => mapBusinessTask(item, index)), refreshTime: cursor, complete };
}

export const listTasks = async (options?: { pageSize?: number; refreshTime?: number }) => (await listTasksWithRefresh(options)).items;

export interface TaskInput {
  taskName?: string;
  description?: string;
  dueDate?: Date | number | string | null;
  relatedChatRoomId?: string;
  status?: TaskItem['status'];
  isPinned?: boolean;
}

export async function createTask(input: TaskInput): Promise<TaskItem> {
  const mainRoomId = trimmed(input.relatedChatRoomId);
  if (!mainRoomId) throw new Error('Business task requires a related chat room');
  const request = { name: input.taskName ?? '', description: input.description ?? '', endTime: taskEndTime(input.dueDate), mainRoomId };
  const envelope = await callOperation(businessOperations.createTask, { request });
  requireSuccess(envelope, 'CreateBusiness failed', { needData: true });
  return mapBusinessTask(envelope.data, 0);
}

/** The task as the caller changed it, for a write whose answer carries no task. */
function taskFrom(id: string, changes: Partial<TaskItem>): TaskItem {
  const now = new Date();
  return {
    id, taskRoomId: id, businessId: id, taskNumber: 0, taskName: '', description: '', status: 'in_progress', createdAt: now,
    lastUpdateTime: now, unreadCount: 0, isPinned: false, isUrgent: false, messages: [], ...changes,
  };
}

function requireFlagTrue(envelope: Envelope, fallback: string): void {
  requireSuccess(envelope, fallback);
  if (envelope.data !== true) throw buildBusinessError({ ...envelope, msg: undefined }, fallback);
}

async function sendComplete(id: string): Promise<void> {
  requireSuccess(await callOperation(businessOperations.completeTask, { completeBusinessId: id }), 'CompleteBusiness failed');
}

export async function completeTask(id: string): Promise<TaskItem> {
  await sendComplete(id);
  const now = new Date();
  return taskFrom(id, { status: 'completed', completedAt: now });
}

/** Sends only what changed; finishing a task with nothing else changed is the complete operation. */
export async function updateTask(id: string, updates: TaskInput): Promise<TaskItem> {
  if (updates.isPinned !== undefined) throw new Error(PIN_UNSUPPORTED);
  const request: Record<string, unknown> = { id };
  const changes: Partial<TaskItem> = {};
  if (updates.taskName !== undefined) request.name = changes.taskName = updates.taskName;
  if (updates.description !== undefined) request.description = changes.description = updates.description;
  if (updates.dueDate !== undefined) {
    request.endTime = taskEndTime(updates.dueDate);
    changes.dueDate = new Date(request.endTime as number);
  }
  if (updates.relatedChatRoomId !== undefined) request.mainRoomId = changes.relatedChatRoomId = updates.relatedChatRoomId;
  if (updates.status === 'completed' || updates.status === 'in_progress') {
    changes.status = updates.status;
    request.status = updates.status === 'completed' ? 'Complete' : 'Progress';
  }
  if (updates.status === 'completed' && Object.keys(request).length === 2) return completeTask(id);
  requireFlagTrue(await callOperation(businessOperations.updateTask, { request }), 'UpdateBusiness failed');
  if (changes.status === 'completed') changes.completedAt = new Date();
  return taskFrom(id, changes);
}

/** A task that is already gone (deleted elsewhere, or its room dissolved) counts as deleted. */
function alreadyGone(envelope: Envelope): boolean {
  const code = typeof envelope.code === 'string' ? envelope.code.toUpperCase() : '';
  return code.includes('ALREADY') || code.includes('DELETED') || (typeof envelope.msg === 'string' && envelope.msg.includes('已解散'));
}

export async function deleteTask(id: string): Promise<void> {
  const envelope = await callOperation(businessOperations.deleteTask, { deleteBusinessId: id });
  if ((envelope.success === true && envelope.data === true) || alreadyGone(envelope)) return;
  throw buildBusinessError(envelope.success === true ? { ...envelope, msg: undefined } : envelope, 'DeleteBusiness failed');
}

export const togglePin = async (_id?: string): Promise<never> => {
  throw new Error(PIN_UNSUPPORTED);
};
export const addTaskMembers = async (..._args: unknown[]): Promise<never> => {
  throw new Error(MEMBERS_UNSUPPORTED);
};
export const removeTaskMember = async (..._args: unknown[]): Promise<never> => {
  throw new Error(MEMBERS_UNSUPPORTED);
};

export interface TaskMessagesResult {
  messages: TaskMessage[];
  total: number;
  hasMore: boolean;
}

export async function listTaskMessages(taskRoomId: string, options: { pageSize?: number; sequence?: number } = {}): Promise<TaskMessagesResult> {
  const messages = (await listRoomMessages(taskRoomId, options)).map(toTaskMessage);
  return { messages, total: messages.length, hasMore: options.pageSize !== undefined && messages.length >= options.pageSize };
}

export interface TaskMessageInput {
  taskRoomId?: string;
  type?: MessageType;
  text?: string;
  content?: string;
  attachment?: Attachment;
  senderId?: string;
  senderName?: string;
  senderAvatar?: string;
}

export async function sendTaskMessage(taskId: string, input: TaskMessageInput): Promise<TaskMessage> {
  const type = input.type ?? 'text';
  const body = type === 'text' ? input.text ?? input.content ?? '' : input.text ?? '';
  const sent = await sendMessage({ roomId: trimmed(input.taskRoomId) ?? taskId, type, text: body, attachment: input.attachment });
  const message = toTaskMessage(sent);
  if (input.senderId) message.senderId = input.senderId;
  if (input.senderName) message.senderName = input.senderName;
  if (input.senderAvatar) message.senderAvatar = input.senderAvatar;
  return message;
}

export interface TransferOwnerResult {
  success: boolean;
  msg: unknown;
  data: unknown;
  status: unknown;
  code: unknown;
  timeCost: unknown;
}

/**
 * Hands a task room to another member. With one request object it answers the envelope's parts; with a room
 * and a member it answers an empty list or throws the backend's reason.
 */
export async function transferTaskOwner(request: { roomId: string; memberId: string }): Promise<TransferOwnerResult>;
export async function transferTaskOwner(roomId: string, memberId: string): Promise<[]>;
export async function transferTaskOwner(
  first: string | { roomId: string; memberId: string },
  memberId?: string,
): Promise<TransferOwnerResult | []> {
  const request = isObj(first) ? first : { roomId: first, memberId };
  const envelope = await callOperation(businessOperations.transferTaskOwner, { request });
  if (isObj(first)) {
    return {
      success: envelope.success === true && envelope.data !== false, msg: envelope.msg ?? null, data: envelope.data ?? null,
      status: envelope.status ?? null, code: envelope.code ?? null, timeCost: envelope.timeCost ?? null,
    };
  }
  if (envelope.success === true && envelope.data !== false) return [];
  throw new Error(text(envelope.msg)?.trim() ?? 'TransferRoomOwner failed');
}
