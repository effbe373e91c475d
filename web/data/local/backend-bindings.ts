// The local repositories' backend sides, bound to the backend functions (data mode real).
import { crmBackendApi } from '../backend-api';
import { getRoomById } from '../backend-api/chatRooms';
import { readMessage } from '../backend-api/messages';
import * as tasks from '../backend-api/tasks';
import * as team from '../backend-api/team-members';
import * as todos from '../backend-api/todos';
import type { BffTenantRepository } from '../bff/tenant-repository';
import { type CrmBackend } from './crm-repository';
import type { TaskBackend } from './task-repository';
import type { TodoBackend } from './todo-repository';

export function createTaskBackend(tenant: Pick<BffTenantRepository, 'listMembers'>): TaskBackend {
  return {
    createTask: (input) => tasks.createTask({ ...input, relatedChatRoomId: input.relatedChatRoomId ?? input.customerRoomId }),
    updateTask: (businessId, patch) => tasks.updateTask(businessId, patch),
    completeTask: (businessId) => tasks.completeTask(businessId),
    deleteTask: (businessId) => tasks.deleteTask(businessId),
    getRoomById: (roomId) => getRoomById(roomId),
    // The backend pages a conversation by sequence; the first page is the newest messages.
    listTaskMessages: (roomId, options) => tasks.listTaskMessages(roomId, { pageSize: options.pageSize }),
    sendTaskMessage: (input) =>
      tasks.sendTaskMessage(input.taskId, {
        taskRoomId: input.roomId,
        type: input.type as tasks.TaskMessageInput['type'],
        text: input.text,
        content: input.content,
        attachment: (input.attachment ?? undefined) as tasks.TaskMessageInput['attachment'],
        senderId: input.senderId,
        senderName: input.senderName,
        senderAvatar: input.senderAvatar,
      }),
    readMessage: ({ roomId }) => readMessage(roomId),
    addRoomMembers: team.addRoomMembers,
    deleteRoomMembers: team.deleteRoomMembers,
    bindAssistantToRoom: team.bindAssistantToRoom,
    unbindAssistantFromRoom: team.unbindAssistantFromRoom,
    transferTaskOwner: (request) => tasks.transferTaskOwner(request),
    listRoomMembers: (roomId) => tenant.listMembers(roomId, { includeDeletedUserSnapshots: true }),
  };
}

export const crmBackend: CrmBackend = crmBackendApi;

export const todoBackend: TodoBackend = {
  createTodo: (input) => todos.createTodo(input),
  updateTodo: (id, input) => todos.updateTodo(id, input),
  completeTodo: (id) => todos.completeTodo(id),
  deleteTodo: (id, roomId) => todos.deleteTodo(id, roomId),
};
