import { defineRegistry, mutation, query } from './define';
import { MESSAGE_ITEM_FIELDS } from './messageFields';

export const messageOperationSpecs = {
  getLessThanSquenceMessages: query('getLessThanSquenceMessages', { request: 'MessageRequest' }, `status success msg code data {count hasNextPage lastSequence items {${MESSAGE_ITEM_FIELDS}}}`),
  getMoreThanSquenceMessages: query('getMoreThanSquenceMessages', { request: 'MessageRequest' }, `status success msg code data {count hasNextPage lastSequence items {${MESSAGE_ITEM_FIELDS}}}`),
  getBetweenSquenceMessages: query('getBetweenSquenceMessages', { request: 'BetweenMessageRequest' }, `status success msg code data {count hasNextPage lastSequence items {${MESSAGE_ITEM_FIELDS}}}`),
  roomsMessageBatch: query('RoomsMessageBatch', { request: 'RoomsMessageBatchRequest!' }, `success status msg code timeCost data {roomId count items {${MESSAGE_ITEM_FIELDS}}}`),
  findMessage: query('FindMessage', { request: 'FindMessageRequest!' }, `status success msg code data {${MESSAGE_ITEM_FIELDS}}`),
  sendMessage: mutation('SendMessage', { request: 'SendMessageRequest!' }, `status success msg code data {${MESSAGE_ITEM_FIELDS}}`),
  readMessage: mutation('ReadMessage', { request: 'ReadMessageRequest!' }, 'status success data msg code'),
  deleteMessage: mutation('DeleteMessage', { request: 'DeleteMessageRequest!' }, 'status success data msg code'),
  replyMessage: mutation('ReplyMessage', { request: 'ReplyMessageRequest!' }, `status success msg code data {${MESSAGE_ITEM_FIELDS}}`),
  retractMessage: mutation('RetractMessage', { request: 'RetractMessageRequest!' }, 'code data msg status success'),
};

export const messageOperations = defineRegistry(messageOperationSpecs);
