// What the group-members panel reads and writes: the room (with its LINE-group list copy), its members,
// the service number's members and assistants, the group's contacts, and assistant binding.
import { dataClient } from '@/data/data-client';
import { listServiceNumberMembersPage, type AssistantEntry } from '@/data/backend-api/team-members';
import { getCurrentServiceNumberId } from '@/data/records/currentContext';
import type { ChatRoom, LineGroupContact, ServiceNumberMember } from '@/data/records';
import { isLineGroupRoom } from '@/data/records/room-model';
import { mergeGroupRoom, type RoomMemberEntry } from './member-rules';

export async function groupRoomOf(roomId: string, given: ChatRoom | undefined): Promise<ChatRoom | null> {
  if (given && isLineGroupRoom(given) && given.serviceNumberId && given.ownerId) return given;
  // Either read may fail (also before it starts); the other copy, or the given room, still serves.
  const [read, listed] = await Promise.all([
    (async () => dataClient.chat.getRoomById(roomId))().catch(() => null),
    (async () => dataClient.chat.listLineGroupChatRooms())().catch((): ChatRoom[] => []),
  ]);
  return mergeGroupRoom(read ?? given ?? null, listed.find((r) => r.id === roomId));
}

export const serviceNumberOf = (room: ChatRoom | null): string => room?.serviceNumberId || getCurrentServiceNumberId();

export interface GroupPeople {
  members: RoomMemberEntry[];
  assistants: AssistantEntry[];
  contacts: LineGroupContact[];
}

export async function loadGroupPeople(roomId: string, serviceNumberId: string, lineGroupId: string | undefined): Promise<GroupPeople> {
  const [members, assistants, contacts] = await Promise.all([
    dataClient.tenant.listMembers(roomId) as Promise<RoomMemberEntry[]>,
    dataClient.tenant.listAssistants(serviceNumberId),
    lineGroupId ? dataClient.crm.listLineGroupContacts({ serviceNumberId, lineGroupId }) : Promise.resolve([]),
  ]);
  return { members, assistants, contacts };
}

export const refreshGroupContacts = (serviceNumberId: string, lineGroupId: string): Promise<LineGroupContact[]> =>
  dataClient.crm.refreshLineGroupContacts({ serviceNumberId, lineGroupId });

/**
 * The service number's members: the stored list, else the backend's. The stored list comes back empty while the
 * local team repository cannot tell the current team, and the panel must still name the team's members.
 */
export async function listServiceMembers(serviceNumberId: string): Promise<ServiceNumberMember[]> {
  const stored = await dataClient.tenant.listServiceNumberMembers(serviceNumberId);
  if (stored.length > 0) return stored;
  return (await listServiceNumberMembersPage({ serviceNumberId, refreshTime: 0, pageSize: 500 })).items;
}

export interface MembershipAnswer {
  success?: boolean;
  msg?: string;
}

export async function bindAssistant(roomId: string, assistantId: string): Promise<MembershipAnswer | undefined> {
  return (await dataClient.tenant.bindAssistantToRoom({ roomId, assistantIds: [assistantId] })) as MembershipAnswer | undefined;
}

export async function unbindAssistant(roomId: string, assistantId: string): Promise<MembershipAnswer | undefined> {
  return (await dataClient.tenant.unbindAssistantFromRoom({ roomId, assistantIds: [assistantId] })) as MembershipAnswer | undefined;
}
