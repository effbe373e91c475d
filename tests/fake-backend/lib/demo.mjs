// The demo account's names, its login answer and the envelope helpers; the workspace it sees is workspace/seed.mjs.
import { loginParts } from './workspace/login-parts.mjs';

export const DEMO = {
  accountId: 'acc-demo-1',
  tenantId: 'tenant-demo-1',
  employeeId: 'emp-demo-1',
  serviceNumberId: 'sn-demo-1',
  personRoomId: 'room-person-1',
  systemRoomId: 'room-system-1',
  memberRoomId: 'room-team-1',
};

/** The online id of an account: the key its socket handshake and offline queue go by. */
export function onlineIdOf(accountId) {
  return accountId === DEMO.accountId ? 'online-demo-1' : `online-${accountId}`;
}

/** A full login answer for `accountId` (the demo account unless told) carrying the freshly issued `token`; the
 * account's teams and employee come from the workspace. */
export function loginResult(token, { workspace, accountId = DEMO.accountId, name, loginStatus = 'Success', loginType = 'QRCode' } = {}) {
  const parts = loginParts(workspace, accountId);
  const member = parts?.employee ? { ...parts.employee, ...(name ? { name } : {}) } : null;
  const accountName = name ?? member?.name ?? workspace?.accounts[accountId]?.name ?? '';
  return {
    name: accountName, accountId, countryCode: '886', mobile: '0900000000', tokenId: token,
    loginType, onlineId: onlineIdOf(accountId), personRoomId: parts?.personRoomId ?? null, lastTenantId: parts?.lastTenantId ?? null,
    systemAccountId: 'sys-demo-1', loginStatus, isMute: false, accountType: 'Person', isInitial: accountName.trim() === '',
    tenantRelations: parts?.relations ?? [], currentTenantInfo: parts ? { ...parts.current, employeeInfo: member } : null, currentEmployeeInfo: member,
  };
}

export { failed, ok } from './envelope.mjs';
import { ok } from './envelope.mjs';
