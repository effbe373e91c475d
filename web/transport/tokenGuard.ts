import { AUTH_EXPIRED_MESSAGE, isAuthExpiredError } from './authExpiry';
import { readAuthSnapshot } from './authSnapshot';

export const TOKEN_CHECK_INTERVAL_MS = 600_000;

export type TokenChecker = () => Promise<boolean>;
export type ForceLogoutHandler = (reason?: string) => void | Promise<void>;

interface GuardState {
  checker: TokenChecker | null;
  lastToken: string | null;
  lastSuccessAt: number;
  invalidated: boolean;
  inFlight: Promise<void> | null;
}

const state: GuardState = { checker: null, lastToken: null, lastSuccessAt: 0, invalidated: false, inFlight: null };
let forceLogoutHandler: ForceLogoutHandler | null = null;

export function registerTokenChecker(fn: TokenChecker | null): void {
  state.checker = fn;
}

/** The session layer installs the real logout here; until then a forced logout does nothing more. */
export function installForceLogoutHandler(fn: ForceLogoutHandler | null): void {
  forceLogoutHandler = fn;
}

/** Ends the session and returns to the login page; never fails. */
export async function forceLogout(reason?: string): Promise<void> {
  try {
    await forceLogoutHandler?.(reason);
  } catch (error) {
    console.warn('[auth] force logout failed', error);
  }
}

export function forceOfflineIfAuthExpired(error: unknown): boolean {
  if (!isAuthExpiredError(error)) return false;
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : String((error as { message?: unknown })?.message ?? error);
  void forceLogout(message);
  return true;
}

/** Brings the state in line with the auth store; returns whether a token is there to guard. */
function refresh(): boolean {
  const { isAuthenticated, token } = readAuthSnapshot();
  if (!isAuthenticated || !token) {
    state.lastToken = null;
    state.invalidated = false;
    state.lastSuccessAt = 0;
    return false;
  }
  if (token !== state.lastToken) {
    state.lastToken = token;
    state.invalidated = false;
    state.lastSuccessAt = 0;
  }
  return true;
}

export function isTokenInvalidated(): boolean {
  refresh();
  return state.invalidated;
}

function runCheck(checker: TokenChecker): Promise<void> {
  state.inFlight ??= (async () => {
    try {
      const token = state.lastToken;
      const ok = await checker();
      if (token !== state.lastToken) return; // a new login arrived meanwhile; its state starts fresh
      if (!ok) {
        state.invalidated = true;
        void forceLogout();
        throw new Error(AUTH_EXPIRED_MESSAGE);
      }
      state.invalidated = false;
      state.lastSuccessAt = Date.now();
    } finally {
      state.inFlight = null;
    }
  })();
  return state.inFlight;
}

export async function ensureTokenValid(_reason?: string, force = false): Promise<boolean> {
  if (!refresh()) return true;
  if (state.invalidated) return false;
  const checker = state.checker;
  if (!checker) return true;
  if (!force && state.lastSuccessAt > 0 && Date.now() - state.lastSuccessAt < TOKEN_CHECK_INTERVAL_MS) return true;
  try {
    await runCheck(checker);
    return !state.invalidated;
  } catch {
    return false;
  }
}

export async function awaitTokenGuard(): Promise<void> {
  if (!refresh()) return;
  if (state.inFlight) await state.inFlight;
  if (state.invalidated) throw new Error(AUTH_EXPIRED_MESSAGE);
}
