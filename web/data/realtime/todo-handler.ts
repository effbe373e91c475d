// Memos changed elsewhere (another device, the mobile app) reach the local memo table here. The backend's
// copy wins; when it cannot be had, the notice's own fields complete the local copy.
import type { SocketEnvelope } from '@/transport/socket/envelope';
import { getCurrentTenantId, type TodoItem } from '../records';
import { emitDataSyncComplete } from '../sync/events';
import { createDomainHandler, finiteOf, objectOf, ofCurrentTenant, textOf, type DomainHandler, type EnvelopeSource } from './domain-handler';

export interface TodoHandlerDeps {
  session: EnvelopeSource;
  local: { getTodoById(id: string): Promise<TodoItem | null>; upsertTodo(todo: TodoItem): Promise<TodoItem>; deleteTodo(id: string): Promise<void> };
  backend: { getTodoById(id: string): Promise<TodoItem | undefined | null> };
  notify?(): void;
  currentTenantId?(): string;
}

type Obj = Record<string, unknown>;

const UPSERT_EVENTS = new Set(['Add', 'Update', 'Complete']);

function noticeTodo(content: Obj): Obj {
  for (const key of ['data', 'todo', 'toDo']) {
    const value = content[key];
    if (value && typeof value === 'object' && !Array.isArray(value)) return value as Obj;
  }
  return content;
}

const optionalText = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);
const dateOf = (ms: number | undefined): Date | undefined => (ms === undefined ? undefined : new Date(ms));

/** The memo a notice describes, completed from the stored copy where the notice is silent. */
export function todoFromNotice(event: string, notice: Obj, local: TodoItem | null, now = new Date()): TodoItem {
  const title = textOf(notice.title);
  const status = optionalText(notice.status);
  const todo: TodoItem = {
    id: textOf(notice.id),
    content: title || local?.content || '',
    createdAt: dateOf(finiteOf(notice.createTime)) ?? local?.createdAt ?? now,
    updatedAt: dateOf(finiteOf(notice.updateTime)) ?? now,
    // A notice that carries no status leaves the stored one: handlers never invent a status.
    status: event === 'Complete' || status === 'Done' ? 'completed' : status ? 'pending' : (local?.status ?? 'pending'),
  };
  const reminderTime = dateOf(finiteOf(notice.remindTime)) ?? local?.reminderTime;
  const relatedChatRoomId = optionalText(notice.roomId) ?? local?.relatedChatRoomId;
  const relatedMessageId = optionalText(notice.messageId) ?? local?.relatedMessageId;
  if (reminderTime) todo.reminderTime = reminderTime;
  if (relatedChatRoomId) todo.relatedChatRoomId = relatedChatRoomId;
  if (relatedMessageId) todo.relatedMessageId = relatedMessageId;
  if (local?.accountId) todo.accountId = local.accountId;
  if (local?.tenantId) todo.tenantId = local.tenantId;
  if (local?.relatedClientId) todo.relatedClientId = local.relatedClientId;
  if (local?.relatedTaskId) todo.relatedTaskId = local.relatedTaskId;
  return todo;
}

export function createTodoHandler(deps: TodoHandlerDeps): DomainHandler {
  const notify = deps.notify ?? emitDataSyncComplete;
  const currentTenantId = deps.currentTenantId ?? (() => getCurrentTenantId());

  async function handle(envelope: SocketEnvelope): Promise<void> {
    const notice = noticeTodo(objectOf(envelope.content));
    const id = textOf(notice.id);
    if (!id) return;
    if (envelope.event === 'Delete') {
      await deps.local.deleteTodo(id);
      notify();
      return;
    }
    if (!UPSERT_EVENTS.has(envelope.event)) return;
    const remote = await deps.backend.getTodoById(id).catch(() => null);
    const todo = remote ?? todoFromNotice(envelope.event, notice, await deps.local.getTodoById(id));
    await deps.local.upsertTodo(todo);
    notify();
  }

  return createDomainHandler(deps.session, '[TodoSocket]', (envelope) => envelope.code === 'ToDo' && ofCurrentTenant(envelope, currentTenantId()), handle);
}
