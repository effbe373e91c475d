// Keeps a service room's name, favourite and VIP state in step with the CRM while its window is open:
// read when the window shows the room and again whenever the CRM reports a change of clients (an own
// edit, a colleague's mark pushed by the backend, a finished synchronisation). A failed read keeps
// what the room shows.
import { useEffect } from 'react';
import { dataClient } from '@/data/data-client';
import type { ChatRoom } from '@/data/records';
import { useChatStore } from '../chat-store';
import { customerPatchOf, roomCustomerOf, type CustomerFacts } from './customer-data';

const TAG = '[ChatWindow]';

async function readFacts(customerId: string, room: ChatRoom): Promise<CustomerFacts> {
  const crm = dataClient.crm;
  const [customer, clients, userId, serviceNumberId] = await Promise.all([
    crm.getCustomerById(customerId),
    crm.listClients(),
    crm.getCurrentUserId(),
    crm.getServiceNumberId(),
  ]);
  const detail = await crm.getCustomerDetailById(customerId, { serviceNumberId: room.serviceNumberId?.trim() || serviceNumberId });
  return { customer, detail, client: clients.find((c) => c.id === customerId) ?? null, userId, serviceNumberId };
}

export function useRoomCustomerData(roomId: string, room: ChatRoom | undefined): void {
  const customerId = roomCustomerOf(room);
  // A room refreshed from the backend comes back with its own name and marks: read again then too.
  const shown = `${room?.name}\u0000${!!room?.isFavorite}\u0000${!!room?.isVip}`;
  useEffect(() => {
    if (!customerId) return;
    let live = true;
    const read = async () => {
      const current = useChatStore.getState().rooms.find((r) => r.id === roomId);
      if (!current) return;
      try {
        const facts = await readFacts(customerId, current);
        const latest = useChatStore.getState().rooms.find((r) => r.id === roomId);
        const patch = live && latest ? customerPatchOf(latest, facts) : null;
        if (!patch) return;
        useChatStore.getState().updateRoom(roomId, patch);
        console.info(TAG, 'customer data applied to the room', { roomId, fields: Object.keys(patch) });
      } catch (error) {
        console.warn(TAG, 'customer data read failed', { roomId, error });
      }
    };
    void read();
    const unsubscribe = dataClient.crm.subscribeClientChanges(() => void read());
    return () => {
      live = false;
      unsubscribe();
    };
  }, [roomId, customerId, shown]);
}
