// Ending a session from the client side: the token expired, a check failed, or the server sent
// the client offline. No backend logout is sent; the user lands on the login page.
import { useAuthStore } from './auth-store';

const REASON_KEY = 'kova_force_offline_reason';

export interface ForceLogoutHooks {
  resetRecovery(): void;
  disconnectSocket(): void;
  /** Current hash route, e.g. "/login?mode=scan". */
  currentRoute(): string;
  navigate(route: string): void;
}

let hooks: ForceLogoutHooks = {
  resetRecovery: () => {},
  disconnectSocket: () => {},
  currentRoute: () => window.location.hash.replace(/^#/, '') || '/',
  navigate: (route) => {
    window.location.hash = route;
  },
};

export function setForceLogoutHooks(next: Partial<ForceLogoutHooks>): void {
  hooks = { ...hooks, ...next };
}

const step = (fn: () => void) => {
  try {
    fn();
  } catch (error) {
    console.error('[auth] forceLogout step failed', error);
  }
};

/** Forgets the session in the page: stores, socket recovery and the socket itself; leaves the route alone. */
export function endSession(): void {
  step(() => useAuthStore.getState().logout());
  step(() => hooks.resetRecovery());
  step(() => hooks.disconnectSocket());
}

let leaving = false;

/**
 * A logout the user asked for: `backendLogout` runs first, then the session ends whatever it answered.
 * Requests that fail meanwhile because the backend already let the token go are not a forced logout:
 * the login page must not greet the user with a forced-offline reason.
 */
export async function logoutAfter(backendLogout: () => Promise<void>): Promise<void> {
  leaving = true;
  try {
    await backendLogout();
  } catch (error) {
    console.warn('[auth] backend logout failed', error);
  } finally {
    endSession();
    leaving = false;
  }
}

const hasSession = () => {
  const { isAuthenticated, token } = useAuthStore.getState();
  return isAuthenticated || token !== null;
};

export function forceLogout(reason?: string): void {
  // A request sent with the old token can fail after the session already ended (the user's own logout
  // finished first): there is nothing left to end, and no reason to greet the login page with.
  if (leaving || !hasSession()) return;
  const trimmed = reason?.trim();
  if (trimmed) step(() => sessionStorage.setItem(REASON_KEY, trimmed));
  endSession();
  step(() => {
    if (trimmed) hooks.navigate('/login?mode=scan');
    else if (!hooks.currentRoute().startsWith('/login')) hooks.navigate('/login');
  });
}

/** The stored reason of the last forced logout, given once. */
export function readForceOfflineReason(): string | null {
  try {
    const reason = sessionStorage.getItem(REASON_KEY);
    if (reason !== null) sessionStorage.removeItem(REASON_KEY);
    return reason;
  } catch {
    return null;
  }
}
