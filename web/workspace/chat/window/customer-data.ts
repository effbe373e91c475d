// The customer data a service room's window keeps in the room: the name the CRM gives the customer,
// and whether the agent has them as a favourite and the team marks them VIP.
import type { ChatRoom, ContactDetail, CrmClient, CrmCustomer } from '@/data/records';
import { isServiceRoom } from '@/data/records/room-model';

export interface CustomerFacts {
  customer: Pick<CrmCustomer, 'name' | 'remarkName'> | null;
  detail: Partial<Pick<ContactDetail, 'name' | 'alias'>> | null;
  client: Pick<CrmClient, 'alias' | 'isVIP' | 'favorites'> | null;
  userId: string;
  serviceNumberId: string;
}

const text = (v: unknown): string => (typeof v === 'string' ? v.trim() : '');

/** The customer a service room belongs to, or '' for other rooms. */
export function roomCustomerOf(room: ChatRoom | undefined): string {
  if (!room || !isServiceRoom(room)) return '';
  return [room.contactId, room.customerId, room.ownerId].map(text).find(Boolean) ?? '';
}

/** What the room must take from the CRM, or null when it already shows it. */
export function customerPatchOf(room: ChatRoom, facts: CustomerFacts): Partial<ChatRoom> | null {
  const patch: Partial<ChatRoom> = {};
  const name = [facts.client?.alias, facts.customer?.remarkName, facts.detail?.alias, facts.customer?.name, facts.detail?.name].map(text).find(Boolean);
  if (name && name !== room.name) patch.name = name;
  // Without the client's entry nothing is known of favourite or VIP: the room keeps what it shows.
  if (facts.client) {
    const favorite = facts.client.favorites.some((f) => f.userId === facts.userId && f.serviceNumberId === facts.serviceNumberId);
    if (favorite !== !!room.isFavorite) patch.isFavorite = favorite;
    if (facts.client.isVIP !== !!room.isVip) patch.isVip = facts.client.isVIP;
  }
  return Object.keys(patch).length ? patch : null;
}
