// What the service controls read and write beyond the chat store: the labels of the service number and
// of the customer, the customer's notes, the handover calls and the list of waiting handovers.
import { dataClient } from '@/data/data-client';
import { labelColor } from '@/workspace/labels/label-rules';
import type { EndServiceLabel } from './service-rules';

export interface EndServiceSeed {
  catalogue: EndServiceLabel[];
  customerLabels: string[];
  note: string;
}

export async function loadEndServiceSeed(contactId: string | undefined, serviceNumberId: string | undefined): Promise<EndServiceSeed> {
  const scope = serviceNumberId ? { serviceNumberId } : {};
  const [labels, bound, detail] = await Promise.all([
    dataClient.crm.listAvailableLabels(scope),
    contactId ? dataClient.crm.listCustomerLabels(contactId, scope) : Promise.resolve([]),
    contactId ? dataClient.crm.getCustomerDetailById(contactId, scope).catch(() => null) : Promise.resolve(null),
  ]);
  const catalogue: EndServiceLabel[] = labels.map((l, i) => ({ id: l.id, name: l.name, color: l.color?.trim() || labelColor(l.name, i) }));
  const customerLabels = bound.map((l) => l.name);
  for (const name of customerLabels) if (!catalogue.some((l) => l.name === name)) catalogue.push({ id: `end-seed-${name}`, name, local: true, color: labelColor(name, catalogue.length) });
  const note = typeof detail?.description === 'string' ? detail.description : '';
  return { catalogue, customerLabels, note };
}

export const labelCounts = (serviceNumberId: string | undefined) => {
  const scope = serviceNumberId ? { serviceNumberId } : {};
  return { usage: (labelId: string) => dataClient.crm.getLabelUsageCount(labelId, scope), labels: () => dataClient.crm.getLocalLabelCount(scope) };
};

export const startHandover = (request: { roomId: string; reason: string; reasonText?: string }) => dataClient.chat.startHandover(request);
export const cancelHandover = (roomId: string) => dataClient.chat.cancelHandover(roomId);
export const completeHandover = (roomId: string) => dataClient.chat.completeHandover(roomId);
export const writeRoomState = (roomId: string, patch: Record<string, unknown>) => dataClient.chat.updateRoomState(roomId, patch);
export const listTransferReminders = (serviceNumberId: string): Promise<object[]> => dataClient.chat.listTransferReminders(serviceNumberId);
