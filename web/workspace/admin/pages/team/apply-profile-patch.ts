// Puts a saved service number edit into both context stores.
import { useAuthStore } from '@/auth/auth-store';
import { useTenantContextStore } from '@/auth/tenant-context-store';
import { patchServiceNumber, type ServiceNumberPatch } from './profile-patch';

export function applyProfilePatch(tenantId: string, patch: ServiceNumberPatch): void {
  const context = useAuthStore.getState().tenantContext;
  if (!context) return;
  const next = patchServiceNumber(context, tenantId, patch);
  useAuthStore.setState({ tenantContext: next });
  useTenantContextStore.getState().setTenantContext(next);
}
