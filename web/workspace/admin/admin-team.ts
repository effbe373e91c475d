// The team the administration panel works on, read from the tenant context: its boss service number (the
// number through which the team serves its customers), that number's owner, and the signed-in user's ids.
import type { AuthContext, TenantContext } from '@/auth/records';
import { sidebarTeamOf } from '@/workspace/frame/sidebar-rules';

export interface AdminTeam {
  tenantId: string;
  tenantName: string;
  serviceNumberId: string;
  officialServiceNumberId: string;
  serviceNumberName: string;
  serviceNumberAvatarId: string;
  serviceNumberDescription: string;
  ownerId: string;
  employeeId: string;
  selfIds: string[];
  /** The team role from the team list ("owner" or "secretary"), or undefined when the team is not listed. */
  role: string | undefined;
}

const trim = (value: string | null | undefined) => value?.trim() ?? '';

export function adminTeamOf(context: TenantContext | null, auth: AuthContext | null, tenantId?: string): AdminTeam {
  const id = trim(tenantId) || trim(context?.currentTenantId) || trim(context?.currentTenantInfo?.id) || trim(context?.tenants[0]?.id);
  const entry = context?.tenants.find((t) => t.id === id) ?? (id ? undefined : context?.tenants[0]);
  const info = context?.currentTenantInfo && context.currentTenantInfo.id === id ? context.currentTenantInfo : null;
  const boss = info?.bossServiceNumber ?? null;
  const employee = context?.currentEmployee ?? info?.employeeInfo ?? null;
  return {
    tenantId: id,
    tenantName: info?.name || entry?.name || '',
    serviceNumberId: trim(boss?.id) || trim(entry?.bossServiceNumberId),
    officialServiceNumberId: trim(info?.officialServiceNumberId) || trim(entry?.officialServiceNumberId),
    serviceNumberName: trim(boss?.name) || trim(entry?.bossServiceNumberName) || info?.name || entry?.name || '',
    serviceNumberAvatarId: trim(boss?.avatarId) || trim(entry?.bossServiceNumberAvatarId),
    serviceNumberDescription: boss?.description ?? entry?.bossServiceNumberDescription ?? '',
    ownerId: trim(boss?.ownerId) || trim(entry?.bossServiceNumberOwnerId),
    employeeId: trim(employee?.id),
    selfIds: [trim(employee?.id), trim(employee?.accountId), trim(auth?.account.id)].filter(Boolean),
    role: entry ? sidebarTeamOf(entry, context?.accountId).role : undefined,
  };
}
