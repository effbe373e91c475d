// What the customer screens read and write, all through the data client: the categories, the customer
// records, the labels, the contact edits, the tasks, and the room look-up of a customer's chat.
import { dataClient } from '@/data/data-client';
import type { CrmCustomer, TaskItem } from '@/data/records';
import type { ClientCategory } from './customer-rules';
import { resolveCustomerChatRoom, type CustomerRoomQuery } from './resolve-room';

export interface CustomersFacade {
  listFavoriteClients(): Promise<ClientCategory>;
  listVipClients(): Promise<ClientCategory>;
  listRecentClients(): Promise<ClientCategory>;
  listActiveClients(): Promise<ClientCategory>;
  getClientTotalCount(): Promise<number>;
  getCurrentUserId(): Promise<string>;
  getServiceNumberId(): Promise<string>;
  refreshClients(): Promise<void>;
  subscribeClientChanges(listener: () => void): () => void;
  getCustomerById(id: string): Promise<CrmCustomer | null>;
  addFavoriteClient(clientId: string): Promise<void>;
  removeFavoriteClient(clientId: string, favoriteId?: string): Promise<void>;
  bindVipClient(clientId: string): Promise<void>;
  unbindVipClient(clientId: string): Promise<void>;
  listTasks(): Promise<TaskItem[]>;
  resolveChatRoom(query: CustomerRoomQuery): Promise<string | null>;
}

export const customersFacade: CustomersFacade = {
  listFavoriteClients: () => dataClient.crm.listFavoriteClients(),
  listVipClients: () => dataClient.crm.listVipClients(),
  listRecentClients: () => dataClient.crm.listRecentClients(),
  listActiveClients: () => dataClient.crm.listActiveClients(),
  getClientTotalCount: () => dataClient.crm.getClientTotalCount(),
  getCurrentUserId: () => dataClient.crm.getCurrentUserId(),
  getServiceNumberId: () => dataClient.crm.getServiceNumberId(),
  refreshClients: () => dataClient.crm.refreshClients(),
  subscribeClientChanges: (listener) => dataClient.crm.subscribeClientChanges(listener),
  getCustomerById: (id) => dataClient.crm.getCustomerById(id),
  addFavoriteClient: (clientId) => dataClient.crm.addFavoriteClient({ clientId }),
  removeFavoriteClient: (clientId, favoriteId) => dataClient.crm.removeFavoriteClient(clientId, favoriteId ? { favoriteId } : {}),
  bindVipClient: (clientId) => dataClient.crm.bindVipClient({ clientId }),
  unbindVipClient: (clientId) => dataClient.crm.unbindVipClient({ clientId }),
  listTasks: () => dataClient.tasks.listTasks(),
  resolveChatRoom: (query) =>
    resolveCustomerChatRoom(
      {
        listMyChatRooms: () => dataClient.chat.listMyChatRooms(),
        getRoomById: (id, options) => dataClient.chat.getRoomById(id, options),
        getCustomerDetailById: (id, options) => dataClient.crm.getCustomerDetailById(id, options),
      },
      query,
    ),
};
