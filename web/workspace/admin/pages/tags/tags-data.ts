// What the label administration reads and writes, all through the data client's customer records, and the
// room look-up of a customer's chat shared with the customers view.
import { dataClient } from '@/data/data-client';
import { customersFacade } from '@/workspace/customers/customers-data';
import type { AdminTag } from './tag-rules';

export interface TagScope {
  tenantId: string;
  serviceNumberId: string;
}

export interface TagFields {
  name: string;
  description: string;
  color: string;
}

export const tagsData = {
  /** The labels as stored on this device, without asking the backend. */
  stored: async (tenantId: string): Promise<AdminTag[]> => (await dataClient.crm.listTagCloudSnapshot({ tenantId })).tags,
  /** The labels once the backend's changes are stored. */
  list: async (tenantId: string): Promise<AdminTag[]> => (await dataClient.crm.listTagCloudSnapshotWithSync({ tenantId })).tags,
  create: (fields: TagFields, scope: TagScope) => dataClient.crm.createLabel({ ...fields, ...scope }),
  update: (labelId: string, fields: TagFields, scope: TagScope) => dataClient.crm.updateLabel({ id: labelId, ...fields, ...scope }),
  remove: (labelId: string, scope: TagScope) => dataClient.crm.deleteLabel({ labelId, ...scope }),
  removeCustomer: (contactId: string, labelId: string, scope: TagScope) => dataClient.crm.removeLabelFromCustomer({ contactId, labelId, ...scope }),
  resolveRoom: (customerId: string, roomId: string | undefined, serviceNumberId: string) => customersFacade.resolveChatRoom({ id: customerId, chatRoomId: roomId, serviceNumberId }),
};
