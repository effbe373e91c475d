// The user as mini-apps see them. The session token is handed only to the program's own pages (same origin
// as the workspace): a page of another party must not be able to act as the agent against the backend.
import type { AuthUser } from '@/auth/records';
import type { NuboProfile } from './nubo-host';

export function buildNuboProfile(user: AuthUser | null, token: string | null, ownPage: boolean): NuboProfile {
  const id = user?.id || 'mock-agent';
  return {
    id,
    nickName: user?.name || 'Kova 助理',
    ...(user?.avatar ? { imgSrc: user.avatar } : {}),
    userType: 'employee',
    authToken: ownPage ? token : null,
    openId: id,
    appType: 'client',
    clientType: 'kova',
    ...(user?.tenantId ? { tenantCode: user.tenantId, tenantId: user.tenantId } : {}),
    accountId: id,
  };
}
