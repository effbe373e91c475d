// Changes to the stored session when the account's teams change under it: a team removed (the account
// was deleted from it, or the team itself), or the team list read again after joining another one.
import type { AuthSession, TenantRelation } from '@/auth/records';

export interface SessionEdit {
  /** The edited session; null when no team remains. */
  session: AuthSession | null;
  changed: boolean;
}

/** The session without one team; the first remaining team becomes current when the removed one was. */
export function removeTenantFromSession(session: AuthSession, tenantId: string): SessionEdit {
  const tenant = session.tenant;
  if (!tenant || !tenant.tenants.some((t) => t.id === tenantId)) return { session, changed: false };
  const tenants = tenant.tenants.filter((t) => t.id !== tenantId);
  if (tenants.length === 0) return { session: null, changed: true };
  const wasCurrent = tenant.currentTenantId === tenantId;
  const current = wasCurrent ? tenants[0] : tenants.find((t) => t.id === tenant.currentTenantId);
  const currentTenantId = wasCurrent ? tenants[0].id : tenant.currentTenantId;
  return {
    changed: true,
    session: {
      ...session,
      user: { ...session.user, tenantId: currentTenantId ?? session.user.tenantId, tenantName: current?.name ?? session.user.tenantName },
      tenant: {
        ...tenant,
        tenants,
        currentTenantId,
        currentTenantInfo: tenant.currentTenantInfo?.id === tenantId ? null : tenant.currentTenantInfo,
      },
    },
  };
}

/** The session with the team list read again; the current team's name, picture and unread count follow it. */
export function withTenantRelations(session: AuthSession, relations: TenantRelation[]): AuthSession {
  const tenant = session.tenant;
  if (!tenant) return session;
  const current = relations.find((r) => r.id === tenant.currentTenantId);
  if (!current) return { ...session, tenant: { ...tenant, tenants: relations } };
  const info = tenant.currentTenantInfo;
  return {
    ...session,
    user: { ...session.user, tenantName: current.name },
    tenant: {
      ...tenant,
      tenants: relations,
      currentTenantInfo: info
        ? {
            ...info,
            name: current.name,
            shortName: current.shortName,
            avatarId: current.avatarId,
            description: current.description,
            unreadCount: current.unreadCount,
          }
        : info,
    },
  };
}
