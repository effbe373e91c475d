// Who the people around the shown rooms are: the team's employees, the members of team and task
// rooms and of the service number, and the contacts of LINE groups. The room list names agents and
// the senders inside previews with it.
import type { ChatRoom, LineGroupContact, RoomMember, ServiceNumberMember, TenantEmployee } from '@/data/records';
import type { ContactInfo, EmployeeEntry, MemberInfo } from '../chat/previews/context';
import { isLineGroupRoom, isTaskRoom, isTeamRoom } from '@/data/records/room-model';

type Named = { memberId?: string | null; accountId?: string | null; name?: string | null };

export interface DirectorySource {
  listEmployees(): Promise<TenantEmployee[]>;
  listMembers(roomId: string): Promise<Named[]>;
  listServiceNumberMembers(serviceNumberId: string): Promise<ServiceNumberMember[]>;
  listLineGroupContacts(input: { serviceNumberId?: string; lineGroupId?: string }): Promise<LineGroupContact[]>;
}

export interface GroupContact {
  contactId: string;
  name: string;
  accountId?: string;
  sourceContactId?: string;
  scopeId?: string;
  serviceRoomId?: string;
  lineGroupRoomId?: string;
  avatarId?: string;
}

export interface Directory {
  employees: EmployeeEntry[];
  contactsByRoom: Record<string, GroupContact[]>;
}

export const EMPTY_DIRECTORY: Directory = { employees: [], contactsByRoom: {} };

const text = (value: unknown): string | undefined => (typeof value === 'string' && value.trim() ? value.trim() : undefined);

/** Entries of the same id, account id and personal room id are one; the first value of each field wins. */
export function mergeDirectory(entries: readonly EmployeeEntry[]): EmployeeEntry[] {
  const byKey = new Map<string, EmployeeEntry>();
  for (const entry of entries) {
    const key = [entry.id ?? '', entry.accountId ?? '', entry.personRoomId ?? ''].join('\u0000');
    const held = byKey.get(key);
    if (!held) {
      byKey.set(key, { ...entry });
      continue;
    }
    for (const field of ['id', 'accountId', 'personRoomId', 'name', 'avatarId'] as const) {
      if (!text(held[field]) && text(entry[field])) held[field] = entry[field];
    }
  }
  return [...byKey.values()];
}

export function groupContactOf(contact: LineGroupContact): GroupContact | null {
  const name = text(contact.alias) ?? text(contact.name) ?? text(contact.rawName);
  const contactId = text(contact.contactId);
  if (!contactId || !name) return null;
  const out: GroupContact = { contactId, name };
  const optional = {
    accountId: contact.accountId, sourceContactId: contact.sourceContactId, scopeId: contact.scopeId,
    serviceRoomId: contact.serviceRoomId, lineGroupRoomId: contact.lineGroupRoomId, avatarId: contact.avatarId,
  };
  for (const [key, value] of Object.entries(optional)) if (text(value)) (out as unknown as Record<string, string>)[key] = value!;
  return out;
}

const fromNamed = (entry: Named): EmployeeEntry => ({ id: text(entry.memberId), accountId: text(entry.accountId), name: text(entry.name) });

/** Everything the shown rooms need to be named, read at once; a failure of any part fails the whole. */
export async function loadDirectory(source: DirectorySource, rooms: readonly ChatRoom[], serviceNumberId: string | undefined): Promise<Directory> {
  const memberRooms = rooms.filter((room) => isTeamRoom(room) || isTaskRoom(room));
  const groupRooms = rooms.filter(isLineGroupRoom);
  const serviceNumbers = [...new Set([serviceNumberId, ...rooms.map((room) => room.serviceNumberId)].map(text).filter((id): id is string => !!id))];
  const [employees, members, serviceMembers, contacts] = await Promise.all([
    source.listEmployees(),
    Promise.all(memberRooms.map((room) => source.listMembers(room.id))),
    Promise.all(serviceNumbers.map((id) => source.listServiceNumberMembers(id))),
    Promise.all(groupRooms.map((room) => source.listLineGroupContacts({ serviceNumberId: room.serviceNumberId ?? serviceNumberId, lineGroupId: room.id }))),
  ]);
  const contactsByRoom: Record<string, GroupContact[]> = {};
  groupRooms.forEach((room, i) => {
    contactsByRoom[room.id] = contacts[i]!.map(groupContactOf).filter((c): c is GroupContact => !!c);
  });
  const entries: EmployeeEntry[] = [
    ...employees.map((e) => ({ id: text(e.id), accountId: text(e.accountId), personRoomId: text(e.personRoomId), name: text(e.name), avatarId: text(e.avatarId) })),
    ...members.flat().map(fromNamed),
    ...serviceMembers.flat().map(fromNamed),
    ...Object.values(contactsByRoom).flat().map((c) => ({ id: c.contactId, accountId: c.accountId, name: c.name, avatarId: c.avatarId })),
  ];
  return { employees: mergeDirectory(entries.map(withoutBlanks)), contactsByRoom };
}

function withoutBlanks(entry: EmployeeEntry): EmployeeEntry {
  return Object.fromEntries(Object.entries(entry).filter(([, value]) => value !== undefined)) as EmployeeEntry;
}

const ASSISTANT_PREFIXES = ['Assst_', 'Asst_'] as const;

/** A robot assistant is written with either spelling of its prefix; both find it. */
function assistantAliases(id: string, isAssistant: boolean): string[] {
  for (const [i, prefix] of ASSISTANT_PREFIXES.entries()) {
    if (id.startsWith(prefix)) return [id, ASSISTANT_PREFIXES[1 - i] + id.slice(prefix.length)];
  }
  return isAssistant ? [id, ...ASSISTANT_PREFIXES.map((prefix) => prefix + id)] : [id];
}

/** The names of a room's members under every id a text may use for them; the first entry for a key wins. */
export function memberInfoMapOf(members: readonly RoomMember[] | undefined): Record<string, MemberInfo> {
  const map: Record<string, MemberInfo> = {};
  for (const member of members ?? []) {
    const name = text(member.userInfo?.name) ?? text((member as RoomMember & { name?: string }).name);
    if (!name) continue;
    const isAssistant = member.type?.toLowerCase() === 'assistant';
    const info: MemberInfo = { name, ...(member.userInfo?.avatarId ? { avatarId: member.userInfo.avatarId } : {}), ...(member.type ? { type: member.type } : {}) };
    const ids = [member.memberId, member.id, member.openId, member.userInfo?.id, member.userInfo?.openId, (member as RoomMember & { accountId?: string }).accountId];
    for (const id of ids.map(text)) {
      if (!id) continue;
      for (const key of assistantAliases(id, isAssistant)) if (!(key in map)) map[key] = info;
    }
  }
  return map;
}

/** The names of a LINE group's contacts under each id their messages may carry. */
export function contactInfoMapOf(contacts: readonly GroupContact[] | undefined): Record<string, ContactInfo & { type: string }> {
  const map: Record<string, ContactInfo & { type: string }> = {};
  for (const contact of contacts ?? []) {
    const info = { name: contact.name, type: 'Customer', ...(contact.avatarId ? { avatarId: contact.avatarId } : {}) };
    const ids = [contact.contactId, contact.sourceContactId, contact.accountId, contact.scopeId, contact.serviceRoomId, contact.lineGroupRoomId];
    for (const id of ids) if (id && !(id in map)) map[id] = info;
  }
  return map;
}
