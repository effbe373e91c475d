export * from './types';
export * from './enums';
export * from './currentContext';
export { mapRoomListItem, mapRoomItem, mapRoomMember, lastMessageText, SYSTEM_ROOM_AVATAR } from './roomMapper';
export { mapBackendMessage, toBackendMessageType, toBackendMessageContent, toTaskMessage } from './messageMapper';
export { mapBusinessTask, taskNumber } from './taskMapper';
export { mapBackendTodo } from './todoMapper';
export { mapTenantRelation, type TenantSummary } from '@/auth/tenant-relation';
export { mapContactToClient, mapContactToCustomer } from './crmMapper';
export { mapChatRoomRow, mapTaskRow, mapTodoRow, type Row } from './rowMappers';
export { interpretMessageContent } from '../content/interpret';
export {
  mapCrmLabel,
  mapLabelBinding,
  mapFavoriteRelation,
  mapVipContact,
  mapRecentContact,
  mapRecentInteraction,
  mapLineGroupContact,
  mapContactDetail,
  mapTenantEmployee,
  mapServiceNumberMember,
} from './relationMappers';
