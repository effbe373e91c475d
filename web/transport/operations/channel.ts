import { defineRegistry, mutation, query } from './define';

export const channelOperationSpecs = {
  personalTenantChannelList: query('PersonalTenantChannelList', { request: 'PersonalTenantChannelListRequest!' }, 'status success data msg code timeCost'),
  bindFacebookChannel: mutation('BindFacebookChannel', { request: 'BindFacebookChannelRequest!' }, 'status success data msg code timeCost'),
  unbindFacebookChannel: mutation('UnbindFacebookChannel', { request: 'ServiceNumberChannelUnbindRequest!' }, 'status success data msg code timeCost'),
  createMetaOAuthSession: mutation('CreateMetaOAuthSession', { request: 'CreateMetaOAuthSessionRequest!' }, 'status success data {state channel serviceNumberId status redirectUri authorizeUrl accounts {id name accessToken pictureUrl groupCode groupName} error errorMessage} msg code timeCost'),
  pollMetaOAuthSession: query('PollMetaOAuthSession', { request: 'PollMetaOAuthSessionRequest!' }, 'status success data {state channel serviceNumberId status redirectUri authorizeUrl accounts {id name accessToken pictureUrl groupCode groupName} error errorMessage} msg code timeCost'),
  bindInstagramChannel: mutation('BindInstagramChannel', { request: 'BindInstagramChannelRequest!' }, 'status success data msg code timeCost'),
  unbindInstagramChannel: mutation('UnbindInstagramChannel', { request: 'ServiceNumberChannelUnbindRequest!' }, 'status success data msg code timeCost'),
  bindLineChannel: mutation('BindLineChannel', { request: 'BindLineChannelRequest!' }, 'status success data msg code timeCost'),
  unbindLineChannel: mutation('UnbindLineChannel', { request: 'ServiceNumberChannelUnbindRequest!' }, 'status success data msg code timeCost'),
  bindLineLoginChannel: mutation('BindLineLoginChannel', { request: 'BindLineChannelRequest!' }, 'status success data msg code timeCost'),
  unbindLineLoginChannel: mutation('UnbindLineLoginChannel', { request: 'ServiceNumberChannelUnbindRequest!' }, 'status success data msg code timeCost'),
};

export const channelOperations = defineRegistry(channelOperationSpecs);
