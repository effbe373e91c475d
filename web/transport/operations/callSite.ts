import { defineRegistry, mutation, query } from './define';

export const callSiteOperationSpecs = {
  tenantUnreadStatistics: query('TenantUnreadStatistics', { request: 'TenantUnreadStatisticsRequest!' }, 'success msg data {systemUnreadCount commonUnreadCount businessUnreadCount serviceUnreadCount lineGroupUnreadCount tenantUnreadCount}'),
  agentStart: mutation('AgentStart', { request: 'AgentStartRequest!' }, 'success msg data {id roomId agentId customerId serviceNumberId startTime status}'),
  agentStop: mutation('AgentStop', { request: 'AgentStopRequest!' }, 'success msg data'),
  transferMake: mutation('TransferMake', { request: 'TransferMakeRequest!' }, 'success msg data'),
  transferRobotMake: mutation('TransferRobotMake', { request: 'TransferRobotMakeRequest!' }, 'success msg data'),
  transferStart: mutation('TransferStart', { request: 'TransferStartRequest!' }, 'success msg data'),
  transferList: query('TransferList', { request: 'TransferListRequest!' }, 'success msg code status data {acceptorId id reason roomId roomAvatarId roomName sponsorId sponsorName serviceNumberId updateTime createTime}'),
  transferCancel: mutation('TransferCancel', { request: 'TransferCancelRequest!' }, 'success msg data'),
  executeProcessAction: mutation('ExecuteProcessAction', { request: 'ProcessActionExecuteRequest!' }, 'status success code data msg timeCost'),
  processCardList: query('ProcessCardList', { request: 'ProcessCardListRequest!' }, 'success msg data {hasNextPage refreshTime items {id messageId roomId bizStatus updateTime}}'),
  transferComplete: mutation('TransferComplete', { request: 'TransferCompleteRequest!' }, 'success msg data'),
  // `code` tells an existing favourite (FAVORITE_EXIST) from a refusal, so the add can recover the existing one.
  addFavorite: mutation('AddFavorite', { request: 'FavoriteAddRequest!' }, 'success msg code data {id accountId objectId serviceNumberId status createTime updateTime}'),
  createLabel: mutation('CreateLabel', { request: 'CreateLabelRequest!' }, 'success msg data {id name description color status sourceType type tenantId serviceNumberId createTime updateTime}'),
  addObjectToLabel: mutation('AddObjectToLabel', { request: 'AddObjectToLabelRequest!' }, 'success msg data'),
  removeObjectFromLabel: mutation('RemoveObjectFromLabel', { request: 'RemoveObjectFromLabelRequest!' }, 'success msg data'),
  deleteLabel: mutation('DeleteLabel', { request: 'DeleteLabelRequest!' }, 'success msg data'),
  updateLabel: mutation('UpdateLabel', { request: 'UpdateLabelRequest!' }, 'success msg data'),
  removeFavorite: mutation('RemoveFavorite', { removeFavoriteId: ['String!', 'id'] }, 'success msg data'),
  vipBindLabelObject: mutation('VipBindLabelObject', { request: 'VipLabelObjectBindRequest!' }, 'success msg data {id objectId serviceNumberId labelId status createTime updateTime}'),
  vipUnbindLabelObject: mutation('VipUnbindLabelObject', { request: 'VipLabelObjectUnbindRequest!' }, 'success msg data {id}'),
  updateTenantContact: mutation('UpdateTenantContact', { request: 'UpdateTenantContactRequest!' }, 'success msg data'),
  stickerPackageList: query('StickerPackageList', { request: 'StickerPackageListRequest!' }, 'success msg data {items {id name iconId}}'),
  stickerPackageItem: query('StickerPackageItem', { request: 'StickerPackageItemRequest!' }, 'success msg data {id name stickers {id fileId packageId}}'),
  forwardMessage: mutation('ForwardMessage', { request: 'ForwardMessageRequest!' }, 'success msg data {id sequence type sourceType senderName senderId sendTime roomId content tag}'),
  lineGroupContactList: query('LineGroupContactList', { request: 'LineGroupContactListRequest!' }, 'success msg data {totalCount count hasNextPage refreshTime items {id createTime updateTime tenantId serviceNumberId lineGroupId roomId scopeId contactId status contactInfo {id name alias rawName contactType avatarId createTime updateTime status accountId tenantId channel roomId sourceContactId}}}'),
};

export const callSiteOperations = defineRegistry(callSiteOperationSpecs);
