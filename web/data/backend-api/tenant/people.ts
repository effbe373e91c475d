// The team's people: the account's teams, employees, members of rooms and service numbers, assistants,
// identities, invitations and room membership.
import { tenantOperations } from '../../../transport/operations';
import { mapTenantRelation, type TenantSummary } from '../../records';
import { isObj, num, text, type Obj } from '@/utilities/values';
import { callOperation } from '../envelope';
import { EMPTY_LIST, membership, plainRead, readA, sessionExpired } from './shapes';

export interface ListAnswer {
  items: unknown[];
  totalCount: number;
  count: number;
  hasNextPage: boolean;
  [key: string]: unknown;
}

export async function listTenantRelations(): Promise<TenantSummary[]> {
  const list = await readA<unknown[]>(tenantOperations.tenantRelations, {}, []);
  return (Array.isArray(list) ? list : []).map(mapTenantRelation);
}

export const getEmployeeProfile = (tenantId?: string) =>
  readA<Obj | null>(tenantOperations.employeeProfile, {}, null, text(tenantId) ? { headers: { 'x-tenant-id': tenantId!.trim() } } : {});

export function listTenantEmployees(request: Obj = {}) {
  const { direction: _direction, ...rest } = request;
  return readA<ListAnswer>(tenantOperations.tenantEmployeeList, { request: rest }, { ...EMPTY_LIST });
}

export const listMembers = (request: Obj) => readA<ListAnswer>(tenantOperations.memberList, { request }, { ...EMPTY_LIST });
export const listServiceNumberMembers = (request: Obj) => readA<ListAnswer>(tenantOperations.serviceNumberMemberList, { request }, { ...EMPTY_LIST });
export const listAssistants = (request: Obj = {}) =>
  readA<ListAnswer>(tenantOperations.assistantRoomList, { request: { ...request, refreshTime: request.refreshTime ?? 0 } }, { ...EMPTY_LIST, pageIndex: 1, trialUsed: false });
export const listIdentities = (request: Obj) => readA<unknown[]>(tenantOperations.identityList, { request }, []);

export const getTenantEmployee = (id: string) => plainRead<Obj>(tenantOperations.tenantEmployee, { request: { id } });
export const createShortLink = (request: Obj) => plainRead(tenantOperations.createShortLink, { request });

export async function switchTenant(tenantId: string): Promise<TenantSummary | undefined> {
  const data = await plainRead(tenantOperations.switchTenant, { tenantId });
  return isObj(data) ? mapTenantRelation(data) : undefined;
}

export const bindAssistantToRoom = (request: Obj) => membership(tenantOperations.bindAssistantToRoom, request);
export const unbindAssistantFromRoom = (request: Obj) => membership(tenantOperations.unbindAssistantFromRoom, request);
export const deleteRoomMembers = (request: Obj) => membership(tenantOperations.deleteRoomMembers, request);
export const deleteMembers = (request: Obj) => membership(tenantOperations.deleteMembers, request);
export const addRoomMembers = (request: Obj) => membership(tenantOperations.addRoomMembers, request);
export const setMemberPrivilege = (request: Obj) => membership(tenantOperations.setMemberPrivilege, request);

export interface Invitation {
  code: string;
  text: string;
  type: string;
  expireTime?: number;
}

export async function createInvitation(request: Obj = {}): Promise<Invitation | undefined> {
  const sent = { type: 'JoinTenant', ...request };
  const data = (await callOperation(tenantOperations.createInvitation, { request: sent })).data;
  const answer: Obj = isObj(data) ? data : { text: data };
  const code = [answer.code, answer.inviteCode, answer.text].map((v) => text(v)?.trim()).find(Boolean);
  if (!code) return undefined;
  const invitation: Invitation = { code, text: text(answer.text) ?? code, type: text(answer.type) ?? String(sent.type) };
  const expireTime = num(answer.expireTime);
  if (expireTime !== undefined) invitation.expireTime = expireTime;
  return invitation;
}

export interface InvitationError extends Error {
  code?: unknown;
  msg?: unknown;
  status?: unknown;
  success?: unknown;
}

export async function verifyInvitationCode(request: Obj): Promise<Obj> {
  const envelope = await callOperation(tenantOperations.verifyInvitationCode, { request });
  if (envelope.success === true && isObj(envelope.data)) return envelope.data;
  const message = [envelope.msg, envelope.code].map((v) => text(v)?.trim()).find(Boolean) ?? '邀請碼驗證失敗';
  const error = new Error(message) as InvitationError;
  Object.assign(error, { code: envelope.code, msg: envelope.msg, status: envelope.status, success: envelope.success });
  throw error;
}

/** The avatar image as base64; never forces the user offline (it is drawn in lists that may outlive a session). */
export async function getAvatarBase64(avatarId: string, size = 's'): Promise<unknown> {
  const envelope = await callOperation(tenantOperations.getAvatarBase64, { request: { avatarId, size } }, { suppressForceOffline: true });
  if (envelope.success !== true || envelope.data === null || envelope.data === undefined) {
    if (!sessionExpired(envelope)) console.warn('[tenant] getAvatarBase64 returned empty payload', { avatarId });
    return undefined;
  }
  return envelope.data;
}
