// A saved edit of the service number written into the tenant context, so the sidebar and the team switcher
// show the new name and picture at once.
import type { TenantContext } from '@/auth/records';

export interface ServiceNumberPatch {
  id: string;
  name?: string;
  avatarId?: string;
  description?: string;
}

export function patchServiceNumber(context: TenantContext, tenantId: string, patch: ServiceNumberPatch): TenantContext {
  const fields = Object.fromEntries(Object.entries({ name: patch.name, avatarId: patch.avatarId, description: patch.description }).filter(([, v]) => v !== undefined));
  const relationFields = Object.fromEntries(Object.entries(fields).map(([k, v]) => [`bossServiceNumber${k[0]!.toUpperCase()}${k.slice(1)}`, v]));
  const tenants = context.tenants.map((t) =>
    t.id === tenantId && (!t.bossServiceNumberId || t.bossServiceNumberId === patch.id) ? { ...t, ...relationFields } : t);
  const info = context.currentTenantInfo;
  const currentTenantInfo = info && info.id === tenantId && info.bossServiceNumber ? { ...info, bossServiceNumber: { ...info.bossServiceNumber, ...fields } } : info;
  return { ...context, tenants, currentTenantInfo };
}
