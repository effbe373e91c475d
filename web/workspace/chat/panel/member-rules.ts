// Who the group-members panel lists: the service number's enabled members, the group's contacts (joined
// members when their contact type is present and not "independent"), the room's assistants (active or
// deleted) and the assistants that may still be added. Every list reads in Traditional Chinese order.
import type { AssistantEntry } from '@/data/backend-api/team-members';
import type { ChatRoom, LineGroupContact, ServiceNumberMember } from '@/data/records';

export interface RoomMemberEntry {
  memberId: string;
  type?: string | null;
  status?: string | null;
  name?: string | null;
  avatarId?: string | null;
}

export interface MemberRow {
  id: string;
  name: string;
  avatarId?: string;
}

export interface ContactRow extends MemberRow {
  joined: boolean;
  contactId?: string;
  serviceRoomId?: string;
}

export interface AssistantRow extends MemberRow {
  deleted: boolean;
  description?: string;
}

const collator = new Intl.Collator('zh-Hant');
const byName = <T extends { name: string }>(rows: T[]): T[] => rows.sort((a, b) => collator.compare(a.name, b.name));
const lower = (value: unknown) => (typeof value === 'string' ? value.trim().toLowerCase() : '');
const firstText = (...values: Array<string | null | undefined>) => values.find((v): v is string => !!v?.trim())?.trim() ?? '';

const ENABLED = new Set(['enable', 'enabled', 'active']);
const isEnabled = (status: unknown) => status === undefined || status === null || status === '' || ENABLED.has(lower(status));
const isAssistant = (member: RoomMemberEntry) => lower(member.type) === 'assistant';
const isDeleted = (status: unknown) => ['delete', 'deleted'].includes(lower(status));

export function internalMembers(members: readonly ServiceNumberMember[]): MemberRow[] {
  return byName(members.filter((m) => isEnabled(m.status)).map((m) => ({ id: m.memberId, name: firstText(m.name, m.memberId), ...(m.avatarId ? { avatarId: m.avatarId } : {}) })));
}

export function externalContacts(contacts: readonly LineGroupContact[]): ContactRow[] {
  return byName(
    contacts.map((c) => ({
      id: c.relationId,
      name: firstText(c.name, c.alias, c.rawName, c.contactId),
      joined: !!c.contactType?.trim() && lower(c.contactType) !== 'independent',
      ...(c.contactId ? { contactId: c.contactId } : {}),
      ...(c.serviceRoomId ? { serviceRoomId: c.serviceRoomId } : {}),
      ...(c.avatarId ? { avatarId: c.avatarId } : {}),
    })),
  );
}

export function roomAssistants(members: readonly RoomMemberEntry[], assistants: readonly AssistantEntry[]): AssistantRow[] {
  return byName(
    members
      .filter((m) => isAssistant(m) && (isEnabled(m.status) || isDeleted(m.status)))
      .map((m) => {
        const known = assistants.find((a) => a.id === m.memberId);
        const avatarId = known?.avatarId || m.avatarId || undefined;
        return {
          id: m.memberId, name: firstText(known?.name, m.name, m.memberId), deleted: isDeleted(m.status),
          ...(known?.description ? { description: known.description } : {}), ...(avatarId ? { avatarId } : {}),
        };
      }),
  );
}

/** Assistants of the service number that are enabled and paid for, and not yet an active member of the room. */
export function pickableAssistants(assistants: readonly AssistantEntry[], members: readonly RoomMemberEntry[]): AssistantEntry[] {
  const active = new Set(members.filter((m) => isAssistant(m) && isEnabled(m.status) && !isDeleted(m.status)).map((m) => m.memberId));
  return byName(assistants.filter((a) => isEnabled(a.status) && lower(a.paymentStatus) !== 'unpaid' && !active.has(a.id)).map((a) => ({ ...a })));
}

/** The group room as the panel works with it: the LINE-group list's copy under the read copy. */
export function mergeGroupRoom(read: ChatRoom | null, listed: ChatRoom | undefined): ChatRoom | null {
  if (!listed) return read;
  if (!read) return listed;
  return {
    ...listed, ...read,
    roomType: read.roomType === 'SERVICES' ? listed.roomType : read.roomType,
    ownerId: read.ownerId || listed.ownerId,
    serviceNumberId: read.serviceNumberId || listed.serviceNumberId,
    memberCount: read.memberCount ?? listed.memberCount,
    bffType: read.bffType || listed.bffType,
  };
}
