// Who is logged in, in the page. Persisted under "kova_auth_session" with the token sealed; a page
// load never comes back authenticated, only with what the remembered login needs.
import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { defaultAuthContext, deriveLastAccount, normaliseSession } from './normalise-session';
import type { AuthContext, AuthSession, AuthUser, LastAccount, TenantContext } from './records';
import { sealedStorage } from './sealed-storage';
import { notifySessionReset } from './session-reset';
import { useTenantContextStore } from './tenant-context-store';
import { memoryOnlyVault, type TokenVault } from './token-vault';

export type AuthStep = 'welcome' | 'phone_otp' | 'name_input' | 'company_input' | 'completed';

interface AuthFields {
  isAuthenticated: boolean;
  isLoginInitializing: boolean;
  user: AuthUser | null;
  token: string | null;
  authContext: AuthContext | null;
  tenantContext: TenantContext | null;
  lastAccount: LastAccount | null;
  authStep: AuthStep;
  authMethod: string | null;
  tempPhone: string | null;
  tempLineId: string | null;
  tempToken: string | null;
  tempRequestId: string | null;
  isNewUser: boolean | null;
}

type ProfilePatch = Partial<Pick<AuthUser, 'name' | 'phone' | 'lineId' | 'tenantId' | 'tenantName' | 'company'>>;

export interface AuthState extends AuthFields {
  setLoginInitializing(flag: boolean): void;
  setSession(session: AuthSession): void;
  setLastAccountFromSession(session: AuthSession): void;
  clearSession(): void;
  logout(): void;
  reset(): void;
  setAuthStep(step: AuthStep): void;
  setAuthMethod(method: string | null): void;
  setTempPhone(phone: string | null): void;
  setTempRequestId(id: string | null): void;
  setTempLineId(id: string | null): void;
  verifyOtpSuccess(isNewUser: boolean, tempToken: string): void;
  lineLoginSuccess(isNewUser: boolean, tempToken: string): void;
  updateTempProfile(patch: ProfilePatch): void;
  completeRegistration(user: AuthUser, token: string): void;
  login(user: AuthUser, token?: string): void;
}

const initialFields: AuthFields = {
  isAuthenticated: false,
  isLoginInitializing: false,
  user: null,
  token: null,
  authContext: null,
  tenantContext: null,
  lastAccount: null,
  authStep: 'welcome',
  authMethod: null,
  tempPhone: null,
  tempLineId: null,
  tempToken: null,
  tempRequestId: null,
  isNewUser: null,
};

const scratchCleared = {
  authMethod: null,
  tempPhone: null,
  tempLineId: null,
  tempToken: null,
  tempRequestId: null,
};

let vault: TokenVault = memoryOnlyVault;

/** Chooses where sealed tokens come from (the shell's secret store); set before initAuth. */
export function configureTokenVault(next: TokenVault): void {
  vault = next;
}

// Most writes of the session change something else than the token (a tenant's unread count): the token's
// sealed form is kept for the vault that made it, so such a write does not seal it again.
let lastSealed: { by: TokenVault; token: string; sealed: string } | null = null;

const delegatingVault: TokenVault = {
  async seal(token) {
    const by = vault;
    if (lastSealed?.by === by && lastSealed.token === token) return lastSealed.sealed;
    const sealed = await by.seal(token);
    lastSealed = sealed === null ? null : { by, token, sealed };
    return sealed;
  },
  open: (stored) => vault.open(stored),
};

type Persisted = Pick<AuthFields, 'isAuthenticated' | 'user' | 'token' | 'authContext' | 'tenantContext' | 'lastAccount'>;

/** Merges a stored state over the initial one: never authenticated, last account derived. */
/**
 * The remembered login asks the backend with the token this device kept; where none could be kept (no Secret
 * Service: the token lived in memory only) the account is not offered and the page opens the QR code.
 */
export function canOfferRememberedLogin(state: Pick<AuthFields, 'lastAccount' | 'token' | 'authContext'>): boolean {
  return state.lastAccount !== null && Boolean(state.authContext?.token || state.token);
}

export function rehydrateFields(stored: Partial<Persisted> | undefined): Partial<AuthFields> {
  const merged = { ...initialFields, ...(stored ?? {}) };
  const lastAccount =
    merged.lastAccount ?? (merged.user ? deriveLastAccount(merged.user, merged.authContext, merged.tenantContext) : null);
  return { ...merged, isAuthenticated: false, isLoginInitializing: false, lastAccount };
}

export const useAuthStore = create<AuthState>()(
  persist(
    (set, get) => {
      const resetAll = () => {
        notifySessionReset();
        useTenantContextStore.getState().clearTenantContext();
        set({ ...initialFields });
      };
      const registered = (user: AuthUser, token: string) =>
        set({
          isAuthenticated: true,
          user,
          token,
          authContext: defaultAuthContext({ user, token, isNewUser: false }),
          authStep: 'completed',
          ...scratchCleared,
          isNewUser: false,
        });
      const nextStep = (isNewUser: boolean, tempToken: string) =>
        set({ isNewUser, tempToken, authStep: isNewUser ? 'name_input' : 'completed' });
      return {
        ...initialFields,
        setLoginInitializing: (flag) => set({ isLoginInitializing: flag }),
        setSession: (session) => {
          const n = normaliseSession(session);
          useTenantContextStore.getState().setTenantContext(n.tenantContext);
          set({
            isAuthenticated: true,
            user: n.user,
            token: n.token,
            authContext: n.authContext,
            tenantContext: n.tenantContext,
            lastAccount: n.lastAccount,
            authStep: 'completed',
            isNewUser: session.isNewUser,
            ...scratchCleared,
            isLoginInitializing: false,
          });
        },
        setLastAccountFromSession: (session) => {
          const n = normaliseSession(session);
          set({
            isAuthenticated: false,
            user: n.user,
            token: n.token,
            authContext: n.authContext,
            tenantContext: n.tenantContext,
            lastAccount: n.lastAccount,
            authStep: 'welcome',
            isNewUser: null,
            ...scratchCleared,
            isLoginInitializing: false,
          });
        },
        clearSession: resetAll,
        logout: resetAll,
        reset: resetAll,
        setAuthStep: (authStep) => set({ authStep }),
        setAuthMethod: (authMethod) => set({ authMethod }),
        setTempPhone: (tempPhone) => set({ tempPhone }),
        setTempRequestId: (tempRequestId) => set({ tempRequestId }),
        setTempLineId: (tempLineId) => set({ tempLineId }),
        verifyOtpSuccess: nextStep,
        lineLoginSuccess: nextStep,
        updateTempProfile: (patch) => {
          const user = get().user;
          const base: AuthUser = user ?? { id: '', name: '', phone: '', tenantId: '', tenantName: '' };
          const merged = { ...base, ...patch, id: base.id, avatar: base.avatar };
          set({
            user: {
              ...merged,
              profile: {
                phone: merged.phone,
                lineId: merged.lineId,
                name: merged.name,
                tenantId: merged.tenantId,
                tenantName: merged.tenantName,
              },
            },
          });
        },
        completeRegistration: (user, token) => registered(user, token),
        login: (user, token) => registered(user, token ?? get().token ?? ''),
      };
    },
    {
      name: 'kova_auth_session',
      version: 2,
      skipHydration: true,
      storage: sealedStorage<Persisted>(delegatingVault, [['token'], ['authContext', 'token']]),
      partialize: (s): Persisted => ({
        isAuthenticated: s.isAuthenticated,
        user: s.user,
        token: s.token,
        authContext: s.authContext,
        tenantContext: s.tenantContext,
        lastAccount: s.lastAccount,
      }),
      migrate: (stored) => stored as Persisted,
      merge: (stored, current) => ({ ...current, ...rehydrateFields(stored as Partial<Persisted>) }),
    },
  ),
);
