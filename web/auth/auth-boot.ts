// The boot steps that restore a session after a page load.
import { useAuthStore } from './auth-store';
import { forceLogout } from './force-logout';
import { currentRelation, tenantInfoFromRelation } from './normalise-session';
import type { AuthSession, BossServiceNumber, CurrentTenantInfo, TenantContext, TenantRelation } from './records';

export interface AuthBootDeps {
  checkToken(): Promise<boolean>;
  getStoredSession(): Promise<AuthSession | null>;
  listTenantRelations(): Promise<TenantRelation[]>;
  saveSession(session: AuthSession): Promise<void>;
}

export async function initAuth(): Promise<void> {
  await useAuthStore.persist.rehydrate();
}

/** True to go on restoring; false after a failed check (the user is logged out). Throws without an answer. */
export async function validateAuthSession(deps: Pick<AuthBootDeps, 'checkToken'>): Promise<boolean> {
  if (!useAuthStore.getState().token) return true;
  if (await deps.checkToken()) return true;
  forceLogout();
  return false;
}

const mergeBoss = (fromStore: BossServiceNumber | null | undefined, stored: BossServiceNumber | null | undefined) =>
  stored || fromStore ? ({ ...(fromStore ?? {}), ...(stored ?? {}) } as BossServiceNumber) : null;

function definedOnly<T extends object>(value: T): Partial<T> {
  return Object.fromEntries(Object.entries(value).filter(([, v]) => v !== undefined && v !== null)) as Partial<T>;
}

/** Overlays what the stored session lacks with what the page's store remembered. */
export function mergeStoreIntoSession(stored: AuthSession, store: TenantContext | null, storePersonRoomId?: string): AuthSession {
  const tenant = stored.tenant!;
  const storeRelations = new Map((store?.tenants ?? []).map((t) => [t.id, t]));
  const tenants = tenant.tenants.map((t) => {
    const known = storeRelations.get(t.id);
    return known
      ? {
          ...t,
          bossServiceNumberName: t.bossServiceNumberName ?? known.bossServiceNumberName,
          bossServiceNumberAvatarId: t.bossServiceNumberAvatarId ?? known.bossServiceNumberAvatarId,
          bossServiceNumberDescription: t.bossServiceNumberDescription ?? known.bossServiceNumberDescription,
        }
      : t;
  });
  const storeInfo = store?.currentTenantInfo ?? null;
  const storedInfo = tenant.currentTenantInfo;
  let currentTenantInfo: CurrentTenantInfo | null = storedInfo;
  if (storeInfo || storedInfo) {
    currentTenantInfo = {
      ...(storeInfo ?? {}),
      ...(storedInfo ? definedOnly(storedInfo) : {}),
      bossServiceNumber: mergeBoss(storeInfo?.bossServiceNumber, storedInfo?.bossServiceNumber),
      employeeInfo: storedInfo?.employeeInfo ?? storeInfo?.employeeInfo ?? null,
    } as CurrentTenantInfo;
  }
  const account = stored.auth!.account;
  return {
    ...stored,
    auth: { ...stored.auth!, account: { ...account, personRoomId: account.personRoomId ?? storePersonRoomId } },
    tenant: { ...tenant, tenants, currentTenantInfo },
  };
}

async function refreshTenantSnapshot(deps: AuthBootDeps, session: AuthSession): Promise<AuthSession> {
  const tenant = session.tenant!;
  const fresh = await deps.listTenantRelations();
  const relation = fresh.find((t) => t.id === tenant.currentTenantId);
  if (!relation) return session;
  const tenants = tenant.tenants.some((t) => t.id === relation.id)
    ? tenant.tenants.map((t) => (t.id === relation.id ? relation : t))
    : [...tenant.tenants, relation];
  const next: AuthSession = {
    ...session,
    tenant: { ...tenant, tenants, currentTenantInfo: tenantInfoFromRelation(relation, tenant.currentEmployee) },
  };
  await deps.saveSession(next);
  return next;
}

export async function hydrateAuthContext(deps: AuthBootDeps): Promise<void> {
  const state = useAuthStore.getState();
  if (!state.token) return;
  const stored = await deps.getStoredSession();
  if (!stored) {
    useAuthStore.setState({ isAuthenticated: false, isLoginInitializing: false });
    return;
  }
  if (stored.token !== state.token) return;
  let session = mergeStoreIntoSession(stored, state.tenantContext, state.authContext?.account.personRoomId);
  const tenant = session.tenant!;
  const ownerKnown =
    Boolean(tenant.currentTenantInfo?.bossServiceNumber?.ownerId) || Boolean(currentRelation(tenant)?.bossServiceNumberOwnerId);
  if (!ownerKnown) {
    try {
      session = await refreshTenantSnapshot(deps, session);
    } catch (error) {
      console.warn('[auth][hydrateAuthContext] refreshTenantSnapshot failed', error);
    }
  }
  useAuthStore.getState().setLastAccountFromSession(session);
}
