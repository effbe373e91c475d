// Personal memos of the signed-in account in the current tenant. Every read and write is limited to
// that scope, so memos of another tenant or account are never listed or changed.
import type { DbClient } from '@/transport/db-client';
import { containsPattern, LIKE_ESCAPE } from '../like-pattern';
import { getMemoScope, mapTodoRow, type TodoItem } from '../records';
import { pinDbClient } from '../sync/session-pin';
import { localId } from './local-ids';

export interface CreateTodoInput {
  content: string;
  reminderTime?: Date | null;
  relatedChatRoomId?: string | null;
  relatedMessageId?: string;
  relatedClientId?: string;
  relatedTaskId?: string;
}

export interface TodoPatch {
  content?: string;
  reminderTime?: Date | null;
  status?: TodoItem['status'];
  relatedChatRoomId?: string | null;
}

export interface MemoScope {
  accountId: string;
  tenantId: string;
}

export const NO_TODO_SCOPE = '缺少當前 todo 租戶上下文';
export const TODO_NOT_FOUND = '未找到待办';

const TODO_UPSERT =
  'INSERT OR REPLACE INTO todos (id, create_time, update_time, delete_time, title, remind_time, status, account_id, tenant_id, room_id, related_message_id) ' +
  'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)';

const ms = (date: Date | null | undefined): number | null => (date instanceof Date && !Number.isNaN(date.getTime()) ? date.getTime() : null);
export const storedTodoStatus = (status: TodoItem['status']): string => (status === 'completed' ? 'Done' : 'Progress');

export class SqliteTodoRepository {
  constructor(
    private readonly db: DbClient,
    private readonly scopeOf: () => MemoScope | null = () => getMemoScope(),
  ) {}

  /** This repository for one call: the scope fixed as it is now, statements refused once the session changed. */
  forCall(): SqliteTodoRepository {
    const scope = this.scopeOf();
    return new SqliteTodoRepository(pinDbClient(this.db), () => scope);
  }

  private requireScope(): MemoScope {
    const scope = this.scopeOf();
    if (!scope) throw new Error(NO_TODO_SCOPE);
    return scope;
  }

  async listTodos(): Promise<TodoItem[]> {
    const scope = this.scopeOf();
    if (!scope) return [];
    const rows = await this.db.query(
      'SELECT * FROM todos WHERE account_id = ? AND tenant_id = ? AND delete_time IS NULL ORDER BY create_time DESC',
      [scope.accountId, scope.tenantId],
    );
    return rows.map(mapTodoRow);
  }

  async searchTodos(keyword: string, options: { limit?: number } = {}): Promise<TodoItem[]> {
    const scope = this.scopeOf();
    const word = keyword.trim();
    if (!scope || !word) return [];
    const limit = Math.min(100, Math.max(1, Math.floor(options.limit ?? 20)));
    const rows = await this.db.query(
      `SELECT * FROM todos WHERE account_id = ? AND tenant_id = ? AND delete_time IS NULL AND title LIKE ? ${LIKE_ESCAPE} ` +
        'ORDER BY update_time DESC, create_time DESC LIMIT ?',
      [scope.accountId, scope.tenantId, containsPattern(word), limit],
    );
    return rows.map(mapTodoRow);
  }

  async getTodoById(id: string): Promise<TodoItem | null> {
    const scope = this.scopeOf();
    if (!scope) return null;
    const row = await this.db.queryOne('SELECT * FROM todos WHERE id = ? AND account_id = ? AND tenant_id = ? AND delete_time IS NULL', [
      id,
      scope.accountId,
      scope.tenantId,
    ]);
    return row ? mapTodoRow(row) : null;
  }

  async createTodo(input: CreateTodoInput): Promise<TodoItem> {
    const now = new Date();
    const created = await this.upsertTodo({
      id: localId('todo-', now.getTime()),
      content: input.content,
      createdAt: now,
      updatedAt: now,
      status: 'pending',
      ...(input.reminderTime ? { reminderTime: input.reminderTime } : {}),
      ...(input.relatedChatRoomId ? { relatedChatRoomId: input.relatedChatRoomId } : {}),
      ...(input.relatedMessageId ? { relatedMessageId: input.relatedMessageId } : {}),
    });
    const stored = await this.getTodoById(created.id);
    if (!stored) throw new Error('创建待办失败');
    return stored;
  }

  async updateTodo(id: string, patch: TodoPatch): Promise<TodoItem> {
    const scope = this.requireScope();
    const sets: string[] = [];
    const params: Array<string | number | null> = [];
    if (patch.content !== undefined) {
      sets.push('title = ?');
      params.push(patch.content);
    }
    if (patch.reminderTime !== undefined) {
      sets.push('remind_time = ?');
      params.push(ms(patch.reminderTime));
    }
    if (patch.status !== undefined) {
      sets.push('status = ?');
      params.push(storedTodoStatus(patch.status));
    }
    if (patch.relatedChatRoomId !== undefined) {
      sets.push('room_id = ?');
      params.push(patch.relatedChatRoomId ? patch.relatedChatRoomId : null);
    }
    sets.push('update_time = ?');
    params.push(Date.now());
    await this.db.execute(`UPDATE todos SET ${sets.join(', ')} WHERE id = ? AND account_id = ? AND tenant_id = ? AND delete_time IS NULL`, [
      ...params,
      id,
      scope.accountId,
      scope.tenantId,
    ]);
    const stored = await this.getTodoById(id);
    if (!stored) throw new Error(TODO_NOT_FOUND);
    return stored;
  }

  async deleteTodo(id: string): Promise<void> {
    const scope = this.requireScope();
    const now = Date.now();
    await this.db.execute('UPDATE todos SET delete_time = ?, update_time = ? WHERE id = ? AND account_id = ? AND tenant_id = ?', [
      now,
      now,
      id,
      scope.accountId,
      scope.tenantId,
    ]);
  }

  async completeTodo(id: string): Promise<TodoItem> {
    const scope = this.requireScope();
    await this.db.execute(
      "UPDATE todos SET status = 'Done', update_time = ? WHERE id = ? AND account_id = ? AND tenant_id = ? AND delete_time IS NULL",
      [Date.now(), id, scope.accountId, scope.tenantId],
    );
    const stored = await this.getTodoById(id);
    if (!stored) throw new Error(TODO_NOT_FOUND);
    return stored;
  }

  /** Stores a memo as given; its account and tenant come from the memo, else the current scope. */
  async upsertTodo(todo: TodoItem): Promise<TodoItem> {
    const scope = this.scopeOf();
    const accountId = todo.accountId ?? scope?.accountId;
    const tenantId = todo.tenantId ?? scope?.tenantId;
    if (!accountId || !tenantId) throw new Error(NO_TODO_SCOPE);
    await this.db.execute(TODO_UPSERT, [
      todo.id, ms(todo.createdAt), ms(todo.updatedAt), ms(todo.deleteTime), todo.content, ms(todo.reminderTime),
      storedTodoStatus(todo.status), accountId, tenantId, todo.relatedChatRoomId ?? null, todo.relatedMessageId ?? null,
    ]);
    return { ...todo, accountId, tenantId };
  }
}

/** The backend memo functions. */
/** A memo as the backend update takes it: the whole content, not a patch. */
export interface TodoUpdate {
  content: string;
  reminderTime?: Date | null;
  relatedChatRoomId?: string | null;
  status?: TodoItem['status'];
}

export interface TodoBackend {
  createTodo(input: CreateTodoInput): Promise<TodoItem>;
  updateTodo(id: string, update: TodoUpdate): Promise<TodoItem>;
  completeTodo(id: string): Promise<TodoItem>;
  deleteTodo(id: string, roomId: string | null): Promise<void>;
}

/** Memos behind the backend (data mode real): reads local, writes remote first, then the answer stored locally. */
export class SyncedTodoRepository {
  constructor(
    private readonly local: SqliteTodoRepository,
    private readonly backend: TodoBackend,
  ) {}

  listTodos = (): Promise<TodoItem[]> => this.local.listTodos();
  searchTodos = (keyword: string, options?: { limit?: number }): Promise<TodoItem[]> => this.local.searchTodos(keyword, options);
  getTodoById = (id: string): Promise<TodoItem | null> => this.local.getTodoById(id);

  async createTodo(input: CreateTodoInput): Promise<TodoItem> {
    const local = this.local.forCall();
    const answer = await this.backend.createTodo(input);
    const merged: TodoItem = {
      ...answer,
      content: answer.content.trim() ? answer.content : input.content,
      relatedChatRoomId: answer.relatedChatRoomId ?? input.relatedChatRoomId ?? undefined,
      relatedMessageId: answer.relatedMessageId ?? input.relatedMessageId,
      relatedClientId: answer.relatedClientId ?? input.relatedClientId,
      relatedTaskId: answer.relatedTaskId ?? input.relatedTaskId,
    };
    return local.upsertTodo(withoutUndefined(merged));
  }

  async updateTodo(id: string, patch: TodoPatch): Promise<TodoItem> {
    const local = this.local.forCall();
    const stored = await local.getTodoById(id);
    const wanted = stored ? overlay(stored, patch) : null;
    const answer = await this.backend.updateTodo(id, {
      content: wanted?.content ?? patch.content ?? '',
      reminderTime: wanted ? wanted.reminderTime ?? null : patch.reminderTime,
      relatedChatRoomId: wanted ? wanted.relatedChatRoomId ?? null : patch.relatedChatRoomId,
      status: wanted?.status ?? patch.status,
    });
    const base = wanted ?? answer;
    return local.upsertTodo(withoutUndefined({ ...base, ...keepPresent(answer, base), id }));
  }

  async deleteTodo(id: string): Promise<void> {
    const local = this.local.forCall();
    const stored = await local.getTodoById(id);
    await this.backend.deleteTodo(id, stored?.relatedChatRoomId ?? null);
    await local.deleteTodo(id);
  }

  async completeTodo(id: string): Promise<TodoItem> {
    const local = this.local.forCall();
    const stored = await local.getTodoById(id);
    const answer = await this.backend.completeTodo(id);
    const base = stored ?? answer;
    return local.upsertTodo({ ...base, status: 'completed', updatedAt: answer.updatedAt ?? new Date() });
  }
}

function overlay(todo: TodoItem, patch: TodoPatch): TodoItem {
  const out: TodoItem = { ...todo };
  if (patch.content !== undefined) out.content = patch.content;
  if (patch.reminderTime !== undefined) out.reminderTime = patch.reminderTime ?? undefined;
  if (patch.status !== undefined) out.status = patch.status;
  if (patch.relatedChatRoomId !== undefined) out.relatedChatRoomId = patch.relatedChatRoomId || undefined;
  return out;
}

/** The answer's fields that carry something, so a sparse answer never blanks the stored memo. */
function keepPresent(answer: TodoItem, base: TodoItem): Partial<TodoItem> {
  const out: Partial<TodoItem> = { status: answer.status ?? base.status, updatedAt: answer.updatedAt ?? base.updatedAt };
  if (answer.content.trim()) out.content = answer.content;
  return out;
}

function withoutUndefined(todo: TodoItem): TodoItem {
  return Object.fromEntries(Object.entries(todo).filter(([, v]) => v !== undefined)) as unknown as TodoItem;
}
