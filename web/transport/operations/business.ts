import { defineRegistry, mutation, query } from './define';

export const businessOperationSpecs = {
  listTasks: query('BusinessList', { request: 'BusinessListRequest' }, 'code data {items {id businessId businessName businessDescription businessStatus businessEndTime businessCompleteTime ownerId mainRoomId createTime updateTime unreadCount isWarning status contactInfo {id name avatarId} lastMessage {content sourceType sendTime}} count refreshTime hasNextPage} msg status success timeCost'),
  createTask: mutation('CreateBusiness', { request: 'CreateBusinessRequest!' }, 'data {id businessId businessName businessDescription businessStatus businessEndTime businessCompleteTime mainRoomId createTime updateTime lastMessage {content sourceType sendTime}} msg success status code timeCost'),
  updateTask: mutation('UpdateBusiness', { request: 'UpdateBusinessRequest!' }, 'code data msg status success timeCost'),
  completeTask: mutation('CompleteBusiness', { completeBusinessId: ['String!', 'id'] }, 'code data msg status success timeCost'),
  deleteTask: mutation('DeleteBusiness', { deleteBusinessId: ['String!', 'id'] }, 'code data msg status success timeCost'),
  transferTaskOwner: mutation('TransferRoomOwner', { request: 'TransferRoomOwnerRequest!' }, 'status success data msg code timeCost'),
};

export const businessOperations = defineRegistry(businessOperationSpecs);
