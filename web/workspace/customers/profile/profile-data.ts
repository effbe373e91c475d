// What the customer profile reads and writes through the data client: the customer's detail, the labels of
// the service number and of the customer, and the remark name and notes of the contact.
import { dataClient } from '@/data/data-client';
import type { CrmLabel } from '@/data/records';
import type { LabelOption } from '@/workspace/labels/label-rules';
import type { CustomerDetail } from './profile-rules';

export interface ProfileFacade {
  getCustomerDetailById(id: string, serviceNumberId: string): Promise<CustomerDetail | null>;
  listAvailableLabels(serviceNumberId: string): Promise<LabelOption[]>;
  listCustomerLabels(contactId: string, serviceNumberId: string): Promise<LabelOption[]>;
  getLocalLabelCount(serviceNumberId: string): Promise<number>;
  createLabel(name: string, serviceNumberId: string): Promise<CrmLabel | null>;
  getLabelUsageCount(labelId: string, serviceNumberId: string): Promise<number>;
  addLabelsToCustomer(contactId: string, labelIds: string[], serviceNumberId: string): Promise<boolean>;
  removeLabelFromCustomer(contactId: string, labelId: string, serviceNumberId: string): Promise<boolean>;
  updateTenantContact(input: { id: string; alias?: string; description?: string }): Promise<boolean>;
  subscribeClientChanges(listener: () => void): () => void;
}

const scope = (serviceNumberId: string) => (serviceNumberId ? { serviceNumberId } : {});

const dataClientFacade: ProfileFacade = {
  getCustomerDetailById: (id, serviceNumberId) => dataClient.crm.getCustomerDetailById(id, scope(serviceNumberId)),
  listAvailableLabels: (serviceNumberId) => dataClient.crm.listAvailableLabels(scope(serviceNumberId)),
  listCustomerLabels: (contactId, serviceNumberId) => dataClient.crm.listCustomerLabels(contactId, scope(serviceNumberId)),
  getLocalLabelCount: (serviceNumberId) => dataClient.crm.getLocalLabelCount(scope(serviceNumberId)),
  createLabel: (name, serviceNumberId) => dataClient.crm.createLabel({ name, ...scope(serviceNumberId) }),
  getLabelUsageCount: (labelId, serviceNumberId) => dataClient.crm.getLabelUsageCount(labelId, scope(serviceNumberId)),
  addLabelsToCustomer: (contactId, labelIds, serviceNumberId) => dataClient.crm.addLabelsToCustomer({ contactId, labelIds, ...scope(serviceNumberId) }),
  removeLabelFromCustomer: (contactId, labelId, serviceNumberId) => dataClient.crm.removeLabelFromCustomer({ contactId, labelId, ...scope(serviceNumberId) }),
  updateTenantContact: (input) => dataClient.crm.updateTenantContact(input),
  subscribeClientChanges: (listener) => dataClient.crm.subscribeClientChanges(listener),
};

let current: ProfileFacade = dataClientFacade;

/** The facade the profile reads and writes through. */
export const profileApi = (): ProfileFacade => current;

/** For pages that run without the data client (tests, benchmarks): another facade in its place. */
export function setProfileFacade(replacement: ProfileFacade | null): void {
  current = replacement ?? dataClientFacade;
}
