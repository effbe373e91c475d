// The user as mini-apps see them, built once per host from the stored session. The session token is
// handed only to the program's own pages (same origin as the workspace): a page of another party must not
// be able to act as the agent against the backend.
import { useAuthStore } from '@/auth/auth-store';
import type { AuthContext, AuthUser, TenantContext } from '@/auth/records';
import type { NuboProfile } from './nubo-host';

export interface NuboSessionFacts {
  user: AuthUser | null;
  token: string | null;
  auth: AuthContext | null;
  tenant: TenantContext | null;
}

export interface NuboProfileOverride {
  id?: string;
  name?: string;
  avatar?: string;
}

const first = (...values: Array<string | null | undefined>): string | undefined => values.find((value) => typeof value === 'string' && value !== '') ?? undefined;

export function buildNuboProfile(session: NuboSessionFacts, ownPage: boolean, userProfile: NuboProfileOverride = {}, tenantCode?: string): NuboProfile {
  const { user, auth, tenant } = session;
  const current = tenant?.currentTenantInfo ?? null;
  const employee = tenant?.currentEmployee ?? current?.employeeInfo ?? null;
  const account = auth?.account;
  const id = first(userProfile.id, employee?.id, account?.id, user?.id) ?? 'mock-agent';
  const loose = (employee ?? {}) as { departmentName?: string; deptName?: string };
  const profile: NuboProfile = {
    id,
    nickName: first(userProfile.name, employee?.name, account?.name, user?.name) ?? 'Kova 助理',
    userType: 'employee',
    authToken: ownPage ? (first(session.token, auth?.token) ?? null) : null,
    openId: first(current?.openId) ?? id,
    appType: 'client',
    clientType: 'kova',
  };
  const optional: Partial<NuboProfile> = {
    imgSrc: first(userProfile.avatar, employee?.avatarId, account?.avatarId, user?.avatar),
    department: first(loose.departmentName, loose.deptName),
    accountId: first(tenant?.accountId, account?.id, employee?.accountId, user?.id),
    tenantCode: first(tenantCode, current?.id, tenant?.currentTenantId),
    tenantId: first(tenant?.currentTenantId, current?.id, user?.tenantId),
    serviceNumberId: first(current?.bossServiceNumber?.id),
  };
  for (const [key, value] of Object.entries(optional)) if (value !== undefined) Object.assign(profile, { [key]: value });
  return profile;
}

/** The profile of the signed-in user as the auth store holds it now. */
export function sessionNuboProfile(ownPage: boolean, userProfile?: NuboProfileOverride, tenantCode?: string): NuboProfile {
  const { user, token, authContext, tenantContext } = useAuthStore.getState();
  return buildNuboProfile({ user, token, auth: authContext, tenant: tenantContext }, ownPage, userProfile, tenantCode);
}
