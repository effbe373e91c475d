// Business tasks from the local tables. In data mode real every change goes to the backend first;
// the local row changes only after the backend accepted it.
import type { DbClient, DbStatement } from '@/transport/db-client';
import { containsPattern, LIKE_ESCAPE } from '../like-pattern';
import {
  getCurrentEmployee,
  getCurrentTenantId,
  getOwnIds,
  mapTaskRow,
  type ChatRoom,
  type TaskItem,
  type TaskMember,
  type TaskMessage,
} from '../records';
import { emitSidebarUnreadUpdated } from '../sync/events';
import { pinDbClient } from '../sync/session-pin';
import { failureText, succeeded, type BackendResult } from './backend-envelope';
import { localId } from './local-ids';
import { epochMs, TASK_MEMBER_UPSERT, TASK_ROW_COLUMNS, taskRowValues } from './task-rows';
import {
  bareAssistantId,
  isActiveMemberStatus,
  isAssistantId,
  isAssistantType,
  taskMessagePreview,
  withAssistantPrefix,
} from './task-rules';

export interface CreateTaskInput {
  taskName: string;
  description?: string;
  dueDate?: Date | null;
  relatedChatRoomId?: string;
  customerRoomId?: string;
  customerId?: string;
  customerName?: string;
  customerAvatar?: string;
}

export interface TaskPatch {
  taskName?: string;
  description?: string;
  dueDate?: Date | null;
  status?: TaskItem['status'];
  isPinned?: boolean;
  completedAt?: Date | null;
  customerId?: string;
  customerRoomId?: string;
  relatedChatRoomId?: string;
  customerName?: string;
  customerAvatar?: string;
}

export interface SendTaskMessageInput {
  taskId: string;
  type?: string;
  text?: string;
  content?: string;
  attachment?: Record<string, unknown> | null;
  senderId?: string;
  senderName?: string;
  senderAvatar?: string;
}

export interface TaskMemberInput {
  id: string;
  name?: string;
  avatar?: string;
  status?: string;
  role?: 'owner' | 'member';
}

/** A room member as the backend team repository lists it. */
export interface BackendRoomMember {
  memberId: string;
  accountId?: string | null;
  type?: string | null;
  status?: string | null;
  name?: string | null;
  avatarId?: string | null;
}

/** The backend functions the task repository uses in data mode real. */
export interface TaskBackend {
  createTask(input: CreateTaskInput): Promise<TaskItem>;
  updateTask(businessId: string, patch: TaskPatch): Promise<unknown>;
  completeTask(businessId: string): Promise<unknown>;
  deleteTask(businessId: string): Promise<unknown>;
  getRoomById(roomId: string): Promise<ChatRoom | null>;
  listTaskMessages(roomId: string, options: { page: number; pageSize: number }): Promise<{ messages: TaskMessage[]; total: number; hasMore: boolean }>;
  sendTaskMessage(input: SendTaskMessageInput & { roomId: string }): Promise<TaskMessage>;
  readMessage(input: { roomId: string }): Promise<unknown>;
  addRoomMembers(input: { roomId: string; memberIds: string[] }): Promise<BackendResult>;
  deleteRoomMembers(input: { roomId: string; memberIds: string[] }): Promise<BackendResult>;
  bindAssistantToRoom(input: { roomId: string; assistantIds: string[] }): Promise<BackendResult>;
  unbindAssistantFromRoom(input: { roomId: string; assistantIds: string[] }): Promise<BackendResult>;
  transferTaskOwner(input: { roomId: string; memberId: string }): Promise<BackendResult>;
  listRoomMembers(roomId: string): Promise<BackendRoomMember[]>;
}

export interface TaskRepositoryDeps {
  db: DbClient;
  isRealMode(): boolean;
  backend?: TaskBackend;
}

type Row = Record<string, unknown>;

const trimmedText = (value: unknown): string | undefined => (typeof value === 'string' && value.trim() ? value.trim() : undefined);

function memberOf(row: Row): TaskMember {
  const member: TaskMember = {
    id: String(row.member_id),
    name: String(row.member_name ?? '-'),
    role: row.role === 'owner' ? 'owner' : 'member',
  };
  if (typeof row.member_avatar === 'string' && row.member_avatar) member.avatar = row.member_avatar;
  if (typeof row.member_status === 'string' && row.member_status) member.status = row.member_status;
  return member;
}

function taskMessageOf(row: Row): TaskMessage {
  const created = typeof row.created_at === 'number' ? row.created_at : Date.now();
  const iso = new Date(created).toISOString();
  const type = (typeof row.message_type === 'string' && row.message_type ? row.message_type : 'text') as TaskMessage['type'];
  const content = String(row.content ?? '');
  const message: TaskMessage = {
    id: typeof row.id === 'string' && row.id ? row.id : `${row.task_id}-${row.created_at ?? 0}`,
    content,
    text: type === 'text' ? content : '',
    createdAt: iso,
    time: iso,
    isSelf: row.is_self === 1,
    type,
  };
  if (typeof row.sender_id === 'string') message.senderId = row.sender_id;
  if (typeof row.sender_name === 'string') message.senderName = row.sender_name;
  if (typeof row.sender_avatar === 'string') message.senderAvatar = row.sender_avatar;
  if (typeof row.attachment_json === 'string') {
    try {
      const parsed: unknown = JSON.parse(row.attachment_json);
      if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) message.attachment = parsed as TaskMessage['attachment'];
    } catch {
      // a stored attachment that is not JSON is simply not shown
    }
  }
  return message;
}

function attachmentJson(value: unknown): string | null {
  if (value === undefined || value === null) return null;
  try {
    return JSON.stringify(value) ?? null;
  } catch {
    return null;
  }
}

function messageTime(message: TaskMessage): number {
  const parsed = Date.parse(message.createdAt || message.time || '');
  return Number.isNaN(parsed) ? Date.now() : parsed;
}

export function taskMessageStatement(taskId: string, message: TaskMessage): DbStatement {
  return {
    sql:
      'INSERT OR REPLACE INTO task_messages (id, task_id, content, message_type, attachment_json, sender_id, sender_name, ' +
      'sender_avatar, is_self, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
    params: [
      message.id, taskId, message.content ?? '', message.type || 'text', attachmentJson(message.attachment), message.senderId ?? null,
      message.senderName ?? null, message.senderAvatar ?? null, message.isSelf ? 1 : 0, messageTime(message),
    ],
  };
}

export class SqliteTaskRepository {
  constructor(
    private readonly deps: TaskRepositoryDeps,
    private readonly pinned = false,
  ) {}

  /**
   * This repository for one call that writes after a backend answer: its statements go to the database of the
   * session the call began in, and are refused once that session changed (a late answer never lands in
   * another account's or team's rows).
   */
  private forCall(): SqliteTaskRepository {
    return new SqliteTaskRepository({ ...this.deps, db: pinDbClient(this.deps.db) }, true);
  }

  private get db(): DbClient {
    return this.deps.db;
  }

  private remote(): TaskBackend | null {
    return this.deps.isRealMode() && this.deps.backend ? this.deps.backend : null;
  }

  private requireRemote(): TaskBackend {
    const remote = this.remote();
    if (!remote) throw new Error('task backend is not configured');
    return remote;
  }

  /** Maps rows to tasks with their members and newest message; `ownOnly` keeps the user's tasks. */
  private async build(rows: Row[], ownOnly: boolean): Promise<TaskItem[]> {
    if (rows.length === 0) return [];
    const ids = rows.map((r) => String(r.id));
    const marks = ids.map(() => '?').join(', ');
    const memberRows = await this.db.query(`SELECT * FROM task_members WHERE task_id IN (${marks})`, ids);
    const newestRows = await this.db.query(
      `SELECT task_id, content FROM task_messages WHERE task_id IN (${marks}) AND TRIM(COALESCE(content, '')) <> '' ORDER BY created_at DESC`,
      ids,
    );
    const members = new Map<string, TaskMember[]>();
    for (const row of memberRows) {
      const list = members.get(String(row.task_id)) ?? [];
      list.push(memberOf(row));
      members.set(String(row.task_id), list);
    }
    const newest = new Map<string, string>();
    for (const row of newestRows) if (!newest.has(String(row.task_id))) newest.set(String(row.task_id), String(row.content));
    const own = ownOnly ? getOwnIds() : new Set<string>();
    const tasks: TaskItem[] = [];
    for (const row of rows) {
      const id = String(row.id);
      const taskMembers = members.get(id) ?? [];
      if (own.size > 0 && !taskMembers.some((m) => isActiveMemberStatus(m.status) && own.has(m.id))) continue;
      tasks.push({ ...mapTaskRow(row, newest.get(id)), members: taskMembers });
    }
    return tasks;
  }

  async listTasks(): Promise<TaskItem[]> {
    const rows = await this.db.query('SELECT * FROM tasks WHERE is_deleted = 0 ORDER BY is_pinned DESC, last_update_time DESC');
    return this.build(rows, true);
  }

  async searchTasks(keyword: string): Promise<TaskItem[]> {
    const word = keyword.trim();
    if (!word) return [];
    const rows = await this.db.query(
      `SELECT * FROM tasks WHERE is_deleted = 0 AND task_name LIKE ? ${LIKE_ESCAPE} ORDER BY last_update_time DESC`,
      [containsPattern(word)],
    );
    return this.build(rows, true);
  }

  async getTask(id: string): Promise<TaskItem | null> {
    const row = await this.db.queryOne('SELECT * FROM tasks WHERE id = ? AND is_deleted = 0', [id]);
    return row ? ((await this.build([row], false))[0] ?? null) : null;
  }

  private async requireTask(id: string): Promise<TaskItem> {
    const task = await this.getTask(id);
    if (!task) throw new Error('未找到任務');
    return task;
  }

  private insertStatement(task: TaskItem, input: Partial<CreateTaskInput> = {}): DbStatement {
    const values = taskRowValues(task, task.lastUpdateTime.getTime(), input);
    return {
      sql: `INSERT INTO tasks (${TASK_ROW_COLUMNS.join(', ')}) VALUES (${TASK_ROW_COLUMNS.map(() => '?').join(', ')})`,
      params: TASK_ROW_COLUMNS.map((c) => values[c]),
    };
  }

  /** The current employee as the task's owner; none without one. */
  private defaultMemberStatements(taskId: string): DbStatement[] {
    const employee = getCurrentEmployee();
    if (!employee?.id) return [];
    const name = employee.name?.trim() || '目前成員';
    return [{ sql: TASK_MEMBER_UPSERT, params: [taskId, employee.id, name, employee.avatarId ?? null, null, 'owner'] }];
  }

  async createTask(input: CreateTaskInput): Promise<TaskItem> {
    if (!this.pinned) return this.forCall().createTask(input);
    const remote = this.remote();
    const relatedRoom = input.relatedChatRoomId ?? input.customerRoomId;
    let task: TaskItem;
    if (remote && relatedRoom) {
      task = await remote.createTask(input);
    } else {
      const now = new Date();
      const id = localId('task-', now.getTime());
      const top = await this.db.queryOne<{ n: number | null }>('SELECT MAX(task_number) AS n FROM tasks');
      task = {
        id,
        taskRoomId: `task-room-${id}`,
        businessId: id,
        taskNumber: (typeof top?.n === 'number' ? top.n : 1000) + 1,
        taskName: input.taskName,
        description: input.description ?? '',
        status: 'in_progress',
        createdAt: now,
        lastUpdateTime: now,
        unreadCount: 0,
        isPinned: false,
        isUrgent: false,
        messages: [],
        ...(input.dueDate ? { dueDate: input.dueDate } : {}),
        ...(relatedRoom ? { relatedChatRoomId: relatedRoom } : {}),
        ...(input.customerRoomId ? { customerRoomId: input.customerRoomId } : {}),
        ...(input.customerId ? { customerId: input.customerId } : {}),
        ...(input.customerName ? { customerName: input.customerName } : {}),
        ...(input.customerAvatar ? { customerAvatar: input.customerAvatar } : {}),
      };
    }
    await this.db.executeBatch([this.insertStatement(task, input), ...this.defaultMemberStatements(task.id)]);
    const stored = await this.getTask(task.id);
    if (!stored) throw new Error('建立任務失敗');
    return stored;
  }

  /** The task's business id: stored, else from its room on the backend (then stored). */
  private async businessIdOf(task: TaskItem, action: '完成' | '歸檔任務' | '更新'): Promise<string> {
    const stored = await this.db.queryOne<{ business_id: unknown }>('SELECT business_id FROM tasks WHERE id = ?', [task.id]);
    const known = trimmedText(stored?.business_id);
    if (known) return known;
    const room = await this.requireRemote().getRoomById(task.taskRoomId || task.id);
    const fetched = trimmedText(room?.businessId);
    if (!fetched) throw new Error(`任務缺少 businessId，無法${action}`);
    await this.db.execute('UPDATE tasks SET business_id = ? WHERE id = ?', [fetched, task.id]);
    return fetched;
  }

  async updateTask(id: string, patch: TaskPatch): Promise<TaskItem> {
    if (!this.pinned) return this.forCall().updateTask(id, patch);
    const task = await this.requireTask(id);
    const remote = this.remote();
    // Pinning is this device's own state (the backend keeps no pin); everything else is the backend's.
    const { isPinned: _pin, ...shared } = patch;
    if (remote && Object.values(shared).some((v) => v !== undefined)) {
      await remote.updateTask(await this.businessIdOf(task, '更新'), shared);
    }
    const sets: string[] = [];
    const params: Array<string | number | null> = [];
    const put = (column: string, value: string | number | null) => {
      sets.push(`${column} = ?`);
      params.push(value);
    };
    if (patch.taskName !== undefined) put('task_name', patch.taskName);
    if (patch.description !== undefined) put('description', patch.description);
    if (patch.dueDate !== undefined) put('due_date', epochMs(patch.dueDate));
    if (patch.status !== undefined) put('status', patch.status);
    if (patch.isPinned !== undefined) put('is_pinned', patch.isPinned ? 1 : 0);
    if (patch.completedAt !== undefined) put('completed_at', epochMs(patch.completedAt));
    if (patch.customerId !== undefined) put('customer_id', patch.customerId);
    if (patch.customerRoomId !== undefined) put('customer_room_id', patch.customerRoomId);
    if (patch.relatedChatRoomId !== undefined) put('related_chat_room_id', patch.relatedChatRoomId);
    if (patch.customerName !== undefined) put('customer_name', patch.customerName);
    if (patch.customerAvatar !== undefined) put('customer_avatar', patch.customerAvatar);
    const now = Date.now();
    put('last_update_time', now);
    put('updated_at', now);
    await this.db.execute(`UPDATE tasks SET ${sets.join(', ')} WHERE id = ?`, [...params, id]);
    return this.requireTask(id);
  }

  async completeTask(id: string): Promise<TaskItem> {
    if (!this.pinned) return this.forCall().completeTask(id);
    const task = await this.requireTask(id);
    const remote = this.remote();
    if (remote) await remote.completeTask(await this.businessIdOf(task, '完成'));
    const now = Date.now();
    await this.db.execute(
      "UPDATE tasks SET status = 'completed', completed_at = ?, last_update_time = ?, updated_at = ? WHERE id = ?",
      [now, now, now, id],
    );
    return this.requireTask(id);
  }

  /** Pinning stays on this device; the synchronisation keeps the stored pin. */
  async togglePin(id: string): Promise<TaskItem> {
    await this.requireTask(id);
    const now = Date.now();
    await this.db.execute('UPDATE tasks SET is_pinned = 1 - COALESCE(is_pinned, 0), last_update_time = ?, updated_at = ? WHERE id = ?', [
      now,
      now,
      id,
    ]);
    return this.requireTask(id);
  }

  async deleteTask(id: string): Promise<void> {
    if (!this.pinned) return this.forCall().deleteTask(id);
    const task = await this.requireTask(id);
    const remote = this.remote();
    if (remote) await remote.deleteTask(await this.businessIdOf(task, '歸檔任務'));
    const now = Date.now();
    await this.db.execute("UPDATE tasks SET status = 'Delete', last_update_time = ?, updated_at = ? WHERE id = ?", [now, now, id]);
  }

  async markTaskAsRead(id: string): Promise<void> {
    if (!this.pinned) return this.forCall().markTaskAsRead(id);
    const task = await this.getTask(id);
    if (!task || task.unreadCount <= 0) return;
    const remote = this.remote();
    if (remote) await remote.readMessage({ roomId: task.taskRoomId || task.id });
    await this.db.execute('UPDATE tasks SET unread_count = 0, updated_at = ? WHERE id = ?', [Date.now(), id]);
    const total = await this.db.queryOne<{ n: number | null }>('SELECT SUM(unread_count) AS n FROM tasks WHERE is_deleted = 0');
    emitSidebarUnreadUpdated({ tenantId: getCurrentTenantId(), navId: 'task', unreadCount: total?.n ?? 0 });
  }

  private async taskOfRoom(roomId: string): Promise<Row | null> {
    return this.db.queryOne('SELECT * FROM tasks WHERE (task_room_id = ? OR id = ?) AND is_deleted = 0', [roomId, roomId]);
  }

  async applySocketMessageSnapshot(input: {
    roomId: string;
    preview: string;
    rawContent: string;
    sendTime: number;
    roomUnreadCount?: number | null;
  }): Promise<TaskItem | null> {
    const row = await this.taskOfRoom(input.roomId);
    if (!row) return null;
    const stored = Math.max(0, typeof row.unread_count === 'number' ? row.unread_count : 0);
    const unread = typeof input.roomUnreadCount === 'number' ? input.roomUnreadCount : stored + 1;
    await this.db.execute(
      'UPDATE tasks SET last_message = ?, last_message_raw = ?, last_update_time = ?, updated_at = ?, unread_count = ? WHERE id = ?',
      [input.preview, input.rawContent, input.sendTime, input.sendTime, unread, row.id as string],
    );
    return this.getTask(String(row.id));
  }

  /** Statements that make `memberId` the owner and everyone else (the previous owner too) a member. */
  private ownerStatements(taskId: string, memberId: string, previousOwnerId: string | null, owner: Row | null, now: number): DbStatement[] {
    const statements: DbStatement[] = [
      {
        sql: "UPDATE task_members SET role = 'member' WHERE task_id = ? AND (role = 'owner' OR member_id = ?)",
        params: [taskId, previousOwnerId ?? ''],
      },
      { sql: "UPDATE task_members SET role = 'owner', member_status = NULL WHERE task_id = ? AND member_id = ?", params: [taskId, memberId] },
    ];
    const name = trimmedText(owner?.member_name);
    const avatar = trimmedText(owner?.member_avatar);
    statements.push({
      sql:
        'UPDATE tasks SET owner_id = ?, owner_name = COALESCE(?, owner_name), owner_avatar = COALESCE(?, owner_avatar), ' +
        'last_update_time = ?, updated_at = ? WHERE id = ?',
      params: [memberId, name ?? null, avatar ?? null, now, now, taskId],
    });
    return statements;
  }

  async applyOwnerTransferNotice(input: { roomId: string; memberId: string; previousOwnerId?: string | null }): Promise<TaskItem | null> {
    const row = await this.taskOfRoom(input.roomId);
    if (!row) return null;
    const taskId = String(row.id);
    const member = await this.db.queryOne('SELECT * FROM task_members WHERE task_id = ? AND member_id = ?', [taskId, input.memberId]);
    await this.db.executeBatch(this.ownerStatements(taskId, input.memberId, input.previousOwnerId ?? null, member, Date.now()));
    return this.getTask(taskId);
  }

  async listMessages(
    taskId: string,
    options: { page?: number; pageSize?: number } = {},
  ): Promise<{ messages: TaskMessage[]; total: number; hasMore: boolean }> {
    if (!this.pinned) return this.forCall().listMessages(taskId, options);
    const page = Math.max(1, options.page ?? 1);
    const pageSize = Math.max(1, options.pageSize ?? 20);
    const offset = (page - 1) * pageSize;
    const rows = await this.db.query('SELECT * FROM task_messages WHERE task_id = ? ORDER BY created_at ASC LIMIT ? OFFSET ?', [
      taskId,
      pageSize,
      offset,
    ]);
    const count = await this.db.queryOne<{ n: number }>('SELECT COUNT(*) AS n FROM task_messages WHERE task_id = ?', [taskId]);
    const total = count?.n ?? 0;
    const remote = this.remote();
    if (total > 0 || !remote) return { messages: rows.map(taskMessageOf), total, hasMore: offset + rows.length < total };
    const task = await this.getTask(taskId);
    if (task?.status === 'Delete') return { messages: [], total: 0, hasMore: false };
    const answer = await remote.listTaskMessages(task?.taskRoomId || taskId, { page, pageSize });
    if (answer.messages.length > 0) await this.db.executeBatch(answer.messages.map((m) => taskMessageStatement(taskId, m)));
    return answer;
  }

  async sendMessage(input: SendTaskMessageInput): Promise<TaskMessage> {
    if (!this.pinned) return this.forCall().sendMessage(input);
    const remote = this.remote();
    if (remote) {
      const task = await this.getTask(input.taskId);
      const sent = await remote.sendTaskMessage({ ...input, roomId: task?.taskRoomId || input.taskId });
      const time = messageTime(sent);
      await this.db.executeBatch([
        taskMessageStatement(input.taskId, sent),
        {
          sql: 'UPDATE tasks SET last_message = ?, last_message_raw = ?, last_update_time = ?, updated_at = ?, unread_count = 0 WHERE id = ?',
          params: [taskMessagePreview({ ...sent, attachment: sent.attachment }), sent.content, time, time, input.taskId],
        },
      ]);
      return sent;
    }
    const now = Date.now();
    const type = input.type || 'text';
    const content = input.text ?? input.content ?? '';
    const message: TaskMessage = {
      id: localId('msg-', now),
      content,
      text: content,
      createdAt: new Date(now).toISOString(),
      time: new Date(now).toISOString(),
      isSelf: true,
      type: type as TaskMessage['type'],
      ...(input.senderId ? { senderId: input.senderId } : {}),
      ...(input.senderName ? { senderName: input.senderName } : {}),
      ...(input.senderAvatar ? { senderAvatar: input.senderAvatar } : {}),
      ...(input.attachment ? { attachment: input.attachment as TaskMessage['attachment'] } : {}),
    };
    await this.db.executeBatch([
      taskMessageStatement(input.taskId, message),
      {
        sql: 'UPDATE tasks SET last_message = ?, last_message_raw = ?, last_update_time = ?, updated_at = ? WHERE id = ?',
        params: [taskMessagePreview({ type, text: input.text, content, attachment: input.attachment as { fileName?: string } }), content, now, now, input.taskId],
      },
    ]);
    return message;
  }

  async listMembers(taskId: string): Promise<TaskMember[]> {
    const rows = await this.db.query('SELECT * FROM task_members WHERE task_id = ? ORDER BY role DESC, member_name', [taskId]);
    return rows.map(memberOf);
  }

  /** Members from the backend: stored again, and members it no longer lists marked "Delete". */
  private async reloadMembers(taskId: string, roomId: string): Promise<void> {
    const remote = this.requireRemote();
    const listed = await remote.listRoomMembers(roomId);
    const task = await this.db.queryOne<{ owner_id: unknown }>('SELECT owner_id FROM tasks WHERE id = ?', [taskId]);
    const ownerId = trimmedText(task?.owner_id);
    const statements: DbStatement[] = [];
    const seen = new Set<string>();
    for (const m of listed) {
      const id = isAssistantType(m.type) ? withAssistantPrefix(trimmedText(m.accountId) ?? m.memberId) : m.memberId;
      seen.add(id);
      const role = ownerId && (m.memberId === ownerId || m.accountId === ownerId) ? 'owner' : 'member';
      statements.push({ sql: TASK_MEMBER_UPSERT, params: [taskId, id, m.name?.trim() || '-', m.avatarId ?? null, m.status ?? null, role] });
    }
    const stored = await this.db.query('SELECT * FROM task_members WHERE task_id = ?', [taskId]);
    for (const row of stored) {
      const id = String(row.member_id);
      if (seen.has(id) || row.role === 'owner' || id === ownerId) continue;
      statements.push({ sql: TASK_MEMBER_UPSERT, params: [taskId, id, row.member_name as string, (row.member_avatar as string) ?? null, 'Delete', 'member'] });
    }
    if (statements.length > 0) await this.db.executeBatch(statements);
  }

  private async touch(taskId: string): Promise<void> {
    const now = Date.now();
    await this.db.execute('UPDATE tasks SET last_update_time = ?, updated_at = ? WHERE id = ?', [now, now, taskId]);
  }

  async addMembers(taskId: string, members: TaskMemberInput[]): Promise<TaskMember[]> {
    if (!this.pinned) return this.forCall().addMembers(taskId, members);
    const task = await this.requireTask(taskId);
    const remote = this.remote();
    const roomId = task.taskRoomId;
    if (remote && roomId) {
      const ids = members.map((m) => m.id);
      const assistants = ids.filter(isAssistantId).map(bareAssistantId).filter((id) => id.trim());
      const others = ids.filter((id) => !isAssistantId(id) && id.trim());
      if (others.length > 0) {
        const answer = await remote.addRoomMembers({ roomId, memberIds: others });
        if (!succeeded(answer)) throw new Error(failureText(answer, 'Add task member failed'));
      }
      if (assistants.length > 0) {
        const answer = await remote.bindAssistantToRoom({ roomId, assistantIds: assistants });
        if (!succeeded(answer)) {
          await this.reloadMembers(taskId, roomId);
          const active = (await this.listMembers(taskId)).filter((m) => isActiveMemberStatus(m.status)).map((m) => m.id);
          if (!assistants.every((a) => active.includes(withAssistantPrefix(a)))) throw new Error(failureText(answer, 'Bind task assistant failed'));
        }
      }
    }
    const statements = members.map((m) => ({
      sql: TASK_MEMBER_UPSERT,
      params: [taskId, m.id, m.name?.trim() || '-', m.avatar ?? null, m.status ?? null, m.role ?? 'member'],
    }));
    if (statements.length > 0) await this.db.executeBatch(statements);
    await this.touch(taskId);
    if (remote && roomId) await this.reloadMembers(taskId, roomId);
    return this.listMembers(taskId);
  }

  async removeMember(taskId: string, memberId: string): Promise<TaskMember[]> {
    if (!this.pinned) return this.forCall().removeMember(taskId, memberId);
    const task = await this.requireTask(taskId);
    if (getOwnIds().has(memberId) || getOwnIds().has(bareAssistantId(memberId))) throw new Error('不能刪除自己');
    const member = (task.members ?? []).find((m) => m.id === memberId);
    if (member?.role === 'owner' || task.ownerId === memberId) throw new Error('不能刪除所有者');
    const remote = this.remote();
    const roomId = task.taskRoomId;
    if (remote && roomId) {
      if (isAssistantId(memberId)) {
        const answer = await remote.unbindAssistantFromRoom({ roomId, assistantIds: [bareAssistantId(memberId)] });
        if (!succeeded(answer)) throw new Error(failureText(answer, 'Remove task assistant failed'));
      } else {
        const answer = await remote.deleteRoomMembers({ roomId, memberIds: [memberId] });
        if (!succeeded(answer)) throw new Error(failureText(answer, 'Remove task member failed'));
      }
      await this.reloadMembers(taskId, roomId);
    } else {
      await this.db.execute("UPDATE task_members SET member_status = 'Delete' WHERE task_id = ? AND member_id = ? AND role <> 'owner'", [
        taskId,
        memberId,
      ]);
    }
    await this.touch(taskId);
    return this.listMembers(taskId);
  }

  async transferOwner(taskId: string, memberId: string): Promise<TaskMember[]> {
    if (!this.pinned) return this.forCall().transferOwner(taskId, memberId);
    const task = await this.requireTask(taskId);
    const target = (task.members ?? []).find((m) => m.id === memberId);
    if (!target || target.role === 'owner' || isAssistantId(memberId) || !isActiveMemberStatus(target.status)) {
      throw new Error('只能轉移給有效內部成員');
    }
    const remote = this.remote();
    if (remote && task.taskRoomId) {
      const answer = await remote.transferTaskOwner({ roomId: task.taskRoomId, memberId });
      if (!succeeded(answer)) throw new Error(failureText(answer, '轉移負責人失敗'));
    }
    const row = await this.db.queryOne('SELECT * FROM task_members WHERE task_id = ? AND member_id = ?', [taskId, memberId]);
    await this.db.executeBatch(this.ownerStatements(taskId, memberId, task.ownerId ?? null, row, Date.now()));
    return this.listMembers(taskId);
  }
}
