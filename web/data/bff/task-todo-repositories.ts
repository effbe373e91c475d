// Tasks and memos straight from the backend, through replaceable tables of backend functions.
import { taskBackendApi, todoBackendApi, type TaskBackendApi, type TodoBackendApi } from '../backend-api';
import { readMessage } from '../backend-api/messages';
import type { TaskItem, TaskMember, TodoItem } from '../records';

type TaskClient = Partial<TaskBackendApi> & { readMessage?: (roomId: string) => Promise<void> };

export class BffTaskRepository {
  private readonly client: TaskClient;

  constructor(client: TaskClient = {}) {
    this.client = { ...taskBackendApi, readMessage, ...client };
  }

  private need<K extends keyof TaskBackendApi>(name: K): TaskBackendApi[K] {
    const fn = this.client[name];
    if (!fn) throw new Error(`BFF ${String(name)} 尚未实现`);
    return fn as TaskBackendApi[K];
  }

  listTasks = () => this.need('listTasks')();

  async listTasksWithRefresh(options: { refreshTime?: number; pageSize?: number } = {}): Promise<{ items: TaskItem[]; refreshTime: number }> {
    if (this.client.listTasksWithRefresh) return this.client.listTasksWithRefresh(options);
    return { items: await this.need('listTasks')(options), refreshTime: Math.max(0, options.refreshTime ?? 0) };
  }

  searchTasks = async (): Promise<TaskItem[]> => [];

  async getTask(id: string): Promise<TaskItem | null> {
    return (await this.need('listTasks')()).find((t) => t.id === id) ?? null;
  }

  createTask: TaskBackendApi['createTask'] = (input) => this.need('createTask')(input);
  updateTask: TaskBackendApi['updateTask'] = (id, input) => this.need('updateTask')(id, input);
  completeTask: TaskBackendApi['completeTask'] = (id) => this.need('completeTask')(id);
  togglePin: TaskBackendApi['togglePin'] = (id) => this.need('togglePin')(id);
  deleteTask: TaskBackendApi['deleteTask'] = (id) => this.need('deleteTask')(id);
  listMessages: TaskBackendApi['listTaskMessages'] = (roomId, options) => this.need('listTaskMessages')(roomId, options);
  sendMessage: TaskBackendApi['sendTaskMessage'] = (taskId, input) => this.need('sendTaskMessage')(taskId, input);
  addMembers: TaskBackendApi['addTaskMembers'] = (...args) => this.need('addTaskMembers')(...args);
  removeMember: TaskBackendApi['removeTaskMember'] = (...args) => this.need('removeTaskMember')(...args);
  transferOwner = (roomId: string, memberId: string) => this.need('transferTaskOwner')(roomId, memberId);

  async markTaskAsRead(id: string): Promise<void> {
    const task = await this.getTask(id).catch(() => null);
    await this.client.readMessage?.(task?.taskRoomId || id);
  }

  async applySocketMessageSnapshot(input: { roomId: string; preview: string; rawContent: string; sendTime: number; roomUnreadCount?: number | null }): Promise<TaskItem | null> {
    const task = (await this.need('listTasks')()).find((t) => t.taskRoomId === input.roomId || t.id === input.roomId);
    if (!task) return null;
    return {
      ...task,
      lastMessage: input.preview,
      lastMessageRaw: input.rawContent,
      lastUpdateTime: new Date(input.sendTime),
      unreadCount: typeof input.roomUnreadCount === 'number' ? input.roomUnreadCount : task.unreadCount + 1,
    };
  }

  async applyOwnerTransferNotice(input: { roomId: string; memberId: string; previousOwnerId?: string | null }): Promise<TaskItem | null> {
    const task = (await this.need('listTasks')()).find((t) => t.taskRoomId === input.roomId || t.id === input.roomId);
    if (!task) return null;
    const owner = task.members?.find((m) => m.id === input.memberId);
    const members = task.members?.map((m): TaskMember => {
      if (m.id === input.memberId) return { ...m, role: 'owner', status: undefined };
      if (m.role === 'owner' || m.id === input.previousOwnerId) return { ...m, role: 'member' };
      return m;
    });
    return { ...task, ownerId: input.memberId, ownerName: owner?.name ?? task.ownerName, ownerAvatar: owner?.avatar ?? task.ownerAvatar, members };
  }
}

export class BffTodoRepository {
  private readonly client: Partial<TodoBackendApi>;

  constructor(client: Partial<TodoBackendApi> = {}) {
    this.client = { ...todoBackendApi, ...client };
  }

  private need<K extends keyof TodoBackendApi>(name: K): TodoBackendApi[K] {
    const fn = this.client[name];
    if (!fn) throw new Error(`BFF ${String(name)} 尚未實作`);
    return fn as TodoBackendApi[K];
  }

  listTodos = () => this.need('listTodos')();
  listTodosWithRefresh: TodoBackendApi['listTodosWithRefresh'] = (options) => this.need('listTodosWithRefresh')(options);
  getTodoById = (id: string) => this.need('getTodo')(id);
  createTodo: TodoBackendApi['createTodo'] = (input) => this.need('createTodo')(input);
  updateTodo: TodoBackendApi['updateTodo'] = (id, input) => this.need('updateTodo')(id, input);
  completeTodo = (id: string) => this.need('completeTodo')(id);

  /** Deletes with the memo's related room, read first when the memo can be fetched. */
  async deleteTodo(id: string): Promise<void> {
    let roomId: string | null = null;
    if (this.client.getTodo) {
      const todo: TodoItem | undefined = await this.client.getTodo(id).catch(() => undefined);
      roomId = todo?.relatedChatRoomId ?? null;
    }
    await this.need('deleteTodo')(id, roomId);
  }
}
