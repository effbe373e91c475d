// Customers that the VIP, 24-hour and active lists name but the service number's contact list did not bring
// (a contact list that was capped, or a contact that reached the lists first). The full CRM refresh adds them,
// so the screens' VIP, recent and active views are never missing someone the backend listed there.
import type { DbStatement } from '@/transport/db-client';
import { mapContactToClient, mapContactToCustomer, type ContactInfo, type RecentContact, type RecentInteraction, type VipContact } from '../../records';
import { millis } from '@/utilities/values';
import { clientStatement, contactFromInfo, contactStatement, customerStatement, type ClientLocalState } from './crm-statements';

export interface Listed {
  info: ContactInfo;
  vip: boolean;
  following: boolean;
  joinedAt?: number;
  lastInteraction?: number;
}

export interface ContactLists {
  vips: VipContact[];
  recent: RecentContact[];
  active: RecentInteraction[];
}

const earliest = (a: number | undefined, b: number | undefined) => (a === undefined ? b : b === undefined ? a : Math.min(a, b));
const latest = (a: number | undefined, b: number | undefined) => (a === undefined ? b : b === undefined ? a : Math.max(a, b));

/** Each contact of the lists that is not in `known`, once, with the lists' flags or-ed and their times widened. */
export function unlistedContacts(lists: ContactLists, known: ReadonlySet<string>): Map<string, Listed> {
  const found = new Map<string, Listed>();
  const note = (id: string | undefined, info: ContactInfo | undefined, patch: Partial<Listed>): void => {
    if (!id || known.has(id)) return;
    const seen = found.get(id);
    if (!seen) {
      if (info) found.set(id, { info, vip: false, following: false, ...patch });
      return;
    }
    seen.vip ||= patch.vip === true;
    seen.following ||= patch.following === true;
    seen.joinedAt = earliest(seen.joinedAt, patch.joinedAt);
    seen.lastInteraction = latest(seen.lastInteraction, patch.lastInteraction);
  };
  for (const v of lists.vips) if (v.status === 'Enable') note(v.clientId, v.contactInfo, { vip: true });
  for (const r of lists.recent) note(r.clientId, r.contactInfo, { following: true, joinedAt: r.joinedAt });
  for (const a of lists.active) note(a.clientId, a.contactInfo, { lastInteraction: a.lastInteractionAt });
  return found;
}

/** A client, a customer and a contact row for each contact the lists add. */
export function listedClientStatements(
  found: ReadonlyMap<string, Listed>,
  serviceNumberId: string,
  kept: ReadonlyMap<string, ClientLocalState>,
  now: number,
): DbStatement[] {
  const statements: DbStatement[] = [];
  for (const [id, entry] of found) {
    const created = millis(entry.info.createTime);
    const joinedAt = entry.joinedAt ?? created ?? now;
    const lastInteraction = entry.lastInteraction ?? millis(entry.info.updateTime) ?? joinedAt;
    const client = {
      ...mapContactToClient(entry.info, serviceNumberId),
      id,
      isVIP: entry.vip,
      isFollowingOnly: entry.following,
      joinedAt: new Date(joinedAt),
      lastInteraction: new Date(lastInteraction),
      ...(entry.lastInteraction !== undefined ? { lastIncomingAt: new Date(entry.lastInteraction) } : {}),
    };
    statements.push(clientStatement(client, serviceNumberId, kept.get(id), now));
    statements.push(customerStatement({ ...mapContactToCustomer(entry.info, serviceNumberId), id }, serviceNumberId, now));
    statements.push(contactStatement(contactFromInfo(entry.info, id, serviceNumberId), now));
  }
  return statements;
}
