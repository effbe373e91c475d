// Opening the team panel brings its teams up to date: the summary of the selected team, the unread
// counts of every team from the backend (a team the backend leaves without a count keeps its old
// one), the session rebuilt with them, and the account badge told at once. A reading `overtaken` by a
// newer count on its way, or begun in a session that has ended since, is left unapplied from there on.
import { useAuthStore } from '@/auth/auth-store';
import { onSessionReset } from '@/auth/session-reset';
import type { AuthSession, TenantRelation } from '@/auth/records';
import { dataClient } from '@/data/data-client';
import { syncAccountBadgeUnreadFromTenantRelations } from '@/desktop';
import { useSidebarStore } from './sidebar-store';

const TAG = '[AppShell]';

export function mergeUnreadCounts(teams: readonly TenantRelation[], fresh: readonly TenantRelation[]): TenantRelation[] {
  const counts = new Map(fresh.filter((relation) => typeof relation.unreadCount === 'number').map((relation) => [relation.id, relation.unreadCount]));
  return teams.map((team) => (counts.has(team.id) ? { ...team, unreadCount: counts.get(team.id) } : team));
}

/** Sessions ended so far: the badge of a signed-out account stays at 0, whatever a reading begun before brings. */
let sessionsEnded = 0;
onSessionReset(() => {
  sessionsEnded += 1;
});

export async function refreshTeamPanel(overtaken: () => boolean = () => false): Promise<void> {
  const began = sessionsEnded;
  const stale = () => overtaken() || sessionsEnded !== began;
  void useSidebarStore.getState().refreshSummary();
  let fresh: TenantRelation[];
  try {
    fresh = await dataClient.auth.listTenantRelations();
  } catch (error) {
    console.warn(TAG, 'team panel refresh failed', error);
    return;
  }
  if (stale()) return;
  const { isAuthenticated, user, token, authContext, tenantContext } = useAuthStore.getState();
  if (!isAuthenticated || !user || !token || !tenantContext) return;
  const tenants = mergeUnreadCounts(tenantContext.tenants, fresh);
  const currentTenantId = tenants.some((team) => team.id === tenantContext.currentTenantId) ? tenantContext.currentTenantId : tenants[0]?.id ?? null;
  const session: AuthSession = { user, token, isNewUser: false, auth: authContext ?? undefined, tenant: { ...tenantContext, tenants, currentTenantId } };
  useAuthStore.getState().setSession(session);
  await dataClient.auth.persistSession(session).catch((error: unknown) => console.warn(TAG, 'store refreshed session failed', error));
  if (stale()) return;
  await useSidebarStore.getState().load(currentTenantId, { keepError: true });
  if (stale()) return;
  await syncAccountBadgeUnreadFromTenantRelations(tenants, { force: true }).catch(() => undefined);
}
