// What the broadcasts page reads and writes: broadcasts and the entry reasons a button can trigger through the
// team administration functions, the labels to target (with the VIP audience as a label of its own) through
// the customer records, and the messages' pictures and files through the broadcast attachment upload.
import { mapBroadcast } from '@/data/backend-api/tenant/broadcasts';
import type { InboundReason, InboundReasonInput } from '@/data/backend-api/tenant';
import { dataClient } from '@/data/data-client';
import { measureImageForUpload, uploadBroadcastAttachment, type UploadedFile } from '@/data/upload';
import { adminCall } from '../../admin-calls';
import { tagsData } from '../tags/tags-data';
import { VIP_PSEUDO_ID, type BroadcastRecord, type SavePayload, type TargetLabel } from './broadcast-rules';
import type { EntryReasonChoice } from './MessageEditor';

interface Listed {
  items?: BroadcastRecord[];
}

export const broadcastData = {
  list: async (serviceNumberId: string): Promise<BroadcastRecord[]> => (await adminCall<Listed>('listBroadcasts', { serviceNumberId, pageIndex: 0, pageSize: 20 })).items ?? [],
  get: async (id: string, serviceNumberId: string): Promise<BroadcastRecord | null> => mapBroadcast(await adminCall<unknown>('getBroadcast', id, serviceNumberId)),
  create: (payload: SavePayload) => adminCall<BroadcastRecord>('createBroadcast', payload),
  update: (payload: SavePayload) => adminCall<unknown>('updateBroadcast', payload),
  remove: (id: string) => adminCall<boolean>('deleteBroadcast', id),
  entryReasons: async (): Promise<EntryReasonChoice[]> =>
    ((await adminCall<{ items?: InboundReason[] }>('listInboundReasons', { key: '', pageIndex: 0, pageSize: 50 })).items ?? []).map((r) => ({ id: r.id, name: r.name, count: r.inboundCount })),
  createEntryReason: async (input: InboundReasonInput): Promise<EntryReasonChoice> => {
    const made = await adminCall<InboundReason>('saveInboundReason', input);
    return { id: made.id, name: made.name, count: made.inboundCount };
  },
  /** A picture's dimensions (logged as it is measured), or null when it cannot be read. */
  measure: (file: File) => measureImageForUpload(file).catch(() => null),
  upload: (file: Blob, messageType: 'Image' | 'File'): Promise<UploadedFile> => uploadBroadcastAttachment(file, messageType),
  labels: async (tenantId: string): Promise<TargetLabel[]> => {
    const [tags, vip] = await Promise.all([tagsData.list(tenantId), dataClient.crm.getVipAudienceSnapshot()]);
    const labels: TargetLabel[] = tags.filter((t) => t.customerIds.length > 0 || t.customers.length > 0).map((t) => ({ id: t.id, name: t.name, customerIds: t.customerIds.length ? t.customerIds : t.customers.map((c) => c.id) }));
    if (!(vip.totalCount > 0 || vip.customerIds.length > 0)) return labels;
    // The VIP audience leads, standing for its own label when that label is among the others.
    const vipId = vip.labelId || VIP_PSEUDO_ID;
    return [{ id: vipId, name: 'VIP', customerIds: vip.customerIds }, ...labels.filter((l) => l.id !== vipId)];
  },
};
