// The backend functions by domain. Repositories take these tables and may replace any entry.
import * as chatRooms from './chatRooms';
import * as crm from './crm';
import * as messages from './messages';
import * as serviceActions from './serviceActions';
import * as tasks from './tasks';
import * as todos from './todos';

export * from './chatRooms';
export * from './crm';
export * from './messages';
export * from './serviceActions';
export * from './tasks';
export * from './todos';
export { MAX_PAGE_REQUESTS } from './envelope';

export const chatBackendApi = {
  listMyChatRooms: chatRooms.listMyChatRooms,
  listMyChatRoomsWithRefresh: chatRooms.listMyChatRoomsWithRefresh,
  listRobotChatRooms: chatRooms.listRobotChatRooms,
  listRobotChatRoomsWithRefresh: chatRooms.listRobotChatRoomsWithRefresh,
  listLineGroupChatRooms: chatRooms.listLineGroupChatRooms,
  listLineGroupChatRoomsWithRefresh: chatRooms.listLineGroupChatRoomsWithRefresh,
  syncWeightedChatRooms: chatRooms.syncWeightedChatRooms,
  listBasicChatRooms: chatRooms.listBasicChatRooms,
  getRoomById: chatRooms.getRoomById,
  listRoomMessages: messages.listRoomMessages,
  roomsMessageBatch: messages.roomsMessageBatch,
  sendMessage: messages.sendMessage,
  forwardMessage: messages.forwardMessage,
  deleteMessage: messages.deleteMessage,
  retractMessage: messages.retractMessage,
  readMessage: messages.readMessage,
  agentStart: serviceActions.agentStart,
  agentStop: serviceActions.agentStop,
  transferMake: serviceActions.transferMake,
  transferRobotMake: serviceActions.transferRobotMake,
  transferStart: serviceActions.transferStart,
  transferCancel: serviceActions.transferCancel,
  transferComplete: serviceActions.transferComplete,
  transferList: serviceActions.transferList,
  serviceRoomCheck: serviceActions.serviceRoomCheck,
  executeProcessAction: serviceActions.executeProcessAction,
  processCardList: serviceActions.processCardList,
  aiAssistMessages: serviceActions.aiAssistMessages,
  consultRobotStart: serviceActions.consultRobotStart,
  consultRobotMessages: serviceActions.consultRobotMessages,
  consultRobotSend: serviceActions.consultRobotSend,
};
export type ChatBackendApi = typeof chatBackendApi;

export const crmBackendApi = {
  listContactsWithRefresh: crm.listContactsWithRefresh,
  listClientTotalCount: crm.listClientTotalCount,
  listFavoriteContacts: crm.listFavoriteContacts,
  listFavoriteContactsPage: crm.listFavoriteContactsPage,
  listAvailableLabelsWithRefresh: crm.listAvailableLabelsWithRefresh,
  listLabelBindingsWithRefresh: crm.listLabelBindingsWithRefresh,
  listVipContacts: crm.listVipContacts,
  listVipContactsPage: crm.listVipContactsPage,
  listRecentContacts: crm.listRecentContacts,
  listActiveContacts: crm.listActiveContacts,
  getTenantContactDetail: crm.getTenantContactDetail,
  getCustomerDetailById: crm.getCustomerDetailById,
  listLineGroupContactsWithRefresh: crm.listLineGroupContactsWithRefresh,
  addFavoriteContact: crm.addFavoriteContact,
  removeFavoriteContact: crm.removeFavoriteContact,
  bindVipContact: crm.bindVipContact,
  unbindVipContact: crm.unbindVipContact,
  createLabel: crm.createLabel,
  updateLabel: crm.updateLabel,
  deleteLabel: crm.deleteLabel,
  addLabelsToCustomer: crm.addLabelsToCustomer,
  removeLabelFromCustomer: crm.removeLabelFromCustomer,
  updateTenantContact: crm.updateTenantContact,
};
export type CrmBackendApi = typeof crmBackendApi;

export const taskBackendApi = {
  listTasks: tasks.listTasks,
  listTasksWithRefresh: tasks.listTasksWithRefresh,
  createTask: tasks.createTask,
  updateTask: tasks.updateTask,
  completeTask: tasks.completeTask,
  deleteTask: tasks.deleteTask,
  togglePin: tasks.togglePin,
  listTaskMessages: tasks.listTaskMessages,
  sendTaskMessage: tasks.sendTaskMessage,
  addTaskMembers: tasks.addTaskMembers,
  removeTaskMember: tasks.removeTaskMember,
  transferTaskOwner: tasks.transferTaskOwner,
};
export type TaskBackendApi = typeof taskBackendApi;

export const todoBackendApi = {
  listTodos: todos.listTodos,
  listTodosWithRefresh: todos.listTodosWithRefresh,
  getTodo: todos.getTodo,
  createTodo: todos.createTodo,
  updateTodo: todos.updateTodo,
  completeTodo: todos.completeTodo,
  deleteTodo: todos.deleteTodo,
};
export type TodoBackendApi = typeof todoBackendApi;
