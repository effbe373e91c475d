// The team reads and membership writes the data layer needs: employees, room and service-number members,
// assistants, identities, tenant relations and the current employee's profile.
//
// Reads here throw when the backend answers without success: the synchronisation deletes stored rows
// only after a complete, successful fetch, so a refused read must never look like an empty team.
import { tenantOperations, type OperationRecord } from '../../transport/operations';
import {
  mapRoomMember,
  mapServiceNumberMember,
  mapTenantEmployee,
  mapTenantRelation,
  type RoomMember,
  type ServiceNumberMember,
  type TenantEmployee,
  type TenantSummary,
} from '../records';
import { isObj, text, type Obj } from '@/utilities/values';
import { callOperation, dataObject, finiteNumber, itemsOf, requireSuccess, type CallOptions, type Envelope } from './envelope';

export interface TeamPage<T> {
  items: T[];
  refreshTime: number;
  hasNextPage: boolean;
}

async function readPage(operation: OperationRecord, request: Obj, failure: string): Promise<{ items: unknown[]; data: Obj; refreshTime: number; hasNextPage: boolean }> {
  const envelope = await callOperation(operation, { request });
  requireSuccess(envelope, failure);
  const data = dataObject(envelope);
  const asked = finiteNumber(request.refreshTime) ?? 0;
  return { items: itemsOf(data), data, refreshTime: finiteNumber(data.refreshTime) ?? asked, hasNextPage: data.hasNextPage === true };
}

export async function listTenantEmployeesPage(request: { refreshTime?: number; pageSize?: number }): Promise<TeamPage<TenantEmployee>> {
  const page = await readPage(
    tenantOperations.tenantEmployeeList,
    { refreshTime: Math.max(0, request.refreshTime ?? 0), pageSize: request.pageSize ?? 500 },
    'TenantEmployeeList failed',
  );
  return { items: page.items.map(mapTenantEmployee).filter((e) => e.id), refreshTime: page.refreshTime, hasNextPage: page.hasNextPage };
}

export async function getTenantEmployee(id: string): Promise<TenantEmployee | null> {
  const envelope = await callOperation(tenantOperations.tenantEmployee, { request: { id } });
  requireSuccess(envelope, 'TenantEmployee failed');
  return isObj(envelope.data) && text(envelope.data.id) ? mapTenantEmployee(envelope.data) : null;
}

/** A room member with the member's own name and avatar (from its user info). */
export interface RoomMemberEntry extends RoomMember {
  accountId: string | null;
}

export async function listRoomMembersPage(request: { roomId: string; refreshTime?: number; pageSize?: number }): Promise<TeamPage<RoomMemberEntry>> {
  const page = await readPage(
    tenantOperations.memberList,
    { roomId: request.roomId, refreshTime: request.refreshTime ?? 0, pageSize: request.pageSize ?? 500 },
    'MemberList failed',
  );
  return { items: roomMemberEntries(page.items), refreshTime: page.refreshTime, hasNextPage: page.hasNextPage };
}

/** The most rooms one batched MemberList request may name. */
export const MEMBER_ROOMS_PER_REQUEST = 100;

/** Every member of up to MEMBER_ROOMS_PER_REQUEST rooms in one request; each entry names its room. */
export async function listMembersOfRooms(roomIds: string[]): Promise<RoomMemberEntry[]> {
  if (roomIds.length > MEMBER_ROOMS_PER_REQUEST) throw new Error(`MemberList takes at most ${MEMBER_ROOMS_PER_REQUEST} rooms`);
  const page = await readPage(tenantOperations.memberList, { roomIds, refreshTime: 0 }, 'MemberList failed');
  return roomMemberEntries(page.items);
}

function roomMemberEntries(raw: unknown[]): RoomMemberEntry[] {
  const items: RoomMemberEntry[] = [];
  for (const item of raw) {
    const member = mapRoomMember(item);
    if (!member) continue;
    items.push({ ...member, accountId: isObj(item) ? text(item.accountId) ?? null : null });
  }
  return items;
}

export async function listServiceNumberMembersPage(request: { serviceNumberId: string; refreshTime?: number; pageSize?: number }): Promise<TeamPage<ServiceNumberMember>> {
  const page = await readPage(
    tenantOperations.serviceNumberMemberList,
    { serviceNumberId: request.serviceNumberId, refreshTime: request.refreshTime ?? 0, pageSize: request.pageSize ?? 500 },
    'ServiceNumberMemberList failed',
  );
  return { items: page.items.map(mapServiceNumberMember).filter((m) => m.memberId), refreshTime: page.refreshTime, hasNextPage: page.hasNextPage };
}

export interface AssistantEntry {
  id: string;
  tenantId?: string;
  name: string;
  description?: string;
  avatarId?: string;
  avatarUrl?: string;
  source?: string;
  status?: string;
  [key: string]: unknown;
}

export async function listAssistants(request: { serviceNumberId?: string; refreshTime?: number } = {}): Promise<AssistantEntry[]> {
  const page = await readPage(
    tenantOperations.assistantRoomList,
    { ...request, refreshTime: request.refreshTime ?? 0, pageIndex: 1, trialUsed: false },
    'AssistantRoomList failed',
  );
  return page.items.filter(isObj).flatMap((item) => {
    const id = text(item.id)?.trim();
    if (!id) return [];
    const entry: AssistantEntry = { ...item, id, name: text(item.name)?.trim() ?? id };
    return [entry];
  });
}

export interface IdentityEntry {
  id: string;
  name: string;
  avatarId?: string;
  serviceNumberId?: string;
  tenantId?: string;
  type?: string;
  isDefault?: boolean;
}

export async function listIdentities(serviceNumberId: string): Promise<IdentityEntry[]> {
  const envelope = await callOperation(tenantOperations.identityList, { request: { serviceNumberId } });
  requireSuccess(envelope, 'IdentityList failed');
  const items = Array.isArray(envelope.data) ? envelope.data.filter(isObj) : [];
  return items.flatMap((item) => {
    const id = text(item.id)?.trim();
    if (!id) return [];
    const entry: IdentityEntry = { id, name: text(item.name)?.trim() ?? id, serviceNumberId: text(item.serviceNumberId) ?? serviceNumberId };
    if (text(item.avatarId)) entry.avatarId = item.avatarId as string;
    if (text(item.tenantId)) entry.tenantId = item.tenantId as string;
    if (text(item.type)) entry.type = item.type as string;
    if (typeof item.isDefault === 'boolean') entry.isDefault = item.isDefault;
    return [entry];
  });
}

export async function listTenantRelations(): Promise<TenantSummary[]> {
  const envelope = await callOperation(tenantOperations.tenantRelations);
  requireSuccess(envelope, 'TenantRelations failed');
  return (Array.isArray(envelope.data) ? envelope.data : []).filter(isObj).map(mapTenantRelation);
}

export async function getEmployeeProfile(tenantId?: string): Promise<TenantEmployee | null> {
  const options: CallOptions = tenantId ? { headers: { 'x-tenant-id': tenantId } } : {};
  const envelope = await callOperation(tenantOperations.employeeProfile, {}, options);
  requireSuccess(envelope, 'EmployeeProfile failed');
  return isObj(envelope.data) && text(envelope.data.id) ? mapTenantEmployee(envelope.data) : null;
}

/** A membership write's answer as it came, never thrown: the callers decide with its `success` and `msg`. */
export interface MembershipResult {
  success: boolean;
  msg: string | null;
  data: unknown;
  status: unknown;
  code: unknown;
}

async function membershipWrite(operation: OperationRecord, request: Obj): Promise<MembershipResult> {
  const envelope: Envelope = await callOperation(operation, { request });
  return {
    success: envelope.success === true,
    msg: text(envelope.msg) ?? null,
    data: envelope.data ?? null,
    status: envelope.status ?? null,
    code: envelope.code ?? null,
  };
}

export const addRoomMembers = (request: { roomId: string; memberIds: string[] }) => membershipWrite(tenantOperations.addRoomMembers, request);
export const deleteRoomMembers = (request: { roomId: string; memberIds: string[] }) => membershipWrite(tenantOperations.deleteRoomMembers, request);
export const bindAssistantToRoom = (request: { roomId: string; assistantIds: string[] }) => membershipWrite(tenantOperations.bindAssistantToRoom, request);
export const unbindAssistantFromRoom = (request: { roomId: string; assistantIds: string[] }) =>
  membershipWrite(tenantOperations.unbindAssistantFromRoom, request);
export const deleteMembers = (request: { serviceNumberId: string; memberIds: string[] }) => membershipWrite(tenantOperations.deleteMembers, request);
export const setMemberPrivilege = (request: { serviceNumberId: string; memberId: string; privilege: string }) =>
  membershipWrite(tenantOperations.setMemberPrivilege, request);
