// Applying a fresh session: store it, open the account's data layer, connect the socket.
import { useAuthStore } from './auth-store';
import { withDefaultContexts } from './normalise-session';
import type { AuthSession } from './records';
import { notifySessionReset } from './session-reset';

export interface CompleteLoginDeps {
  saveSession(session: AuthSession): Promise<void>;
  prepareSessionDataLayer(session: AuthSession): Promise<void>;
  connectSocket(options: { freshLogin: boolean }): Promise<boolean>;
  initStickerPackages(): Promise<void>;
}

let deps: CompleteLoginDeps | null = null;

/** Installed by the data layer at start-up. */
export function setCompleteLoginDeps(next: CompleteLoginDeps): void {
  deps = next;
}

/**
 * A login is fresh unless it signs the page's remembered account in again (a restart, a team switch): only
 * then is what the server kept offline for this device already behind the full synchronisation.
 */
export function isFreshLogin(rememberedAccountId: string | null | undefined, session: AuthSession): boolean {
  const accountId = session.auth?.account.id ?? session.user.id;
  return !rememberedAccountId || rememberedAccountId !== accountId;
}

export async function completeLogin(session: AuthSession): Promise<void> {
  if (!deps) throw new Error('completeLogin is not wired to the data layer');
  const filled = withDefaultContexts(session);
  const store = useAuthStore.getState();
  const fresh = isFreshLogin(store.lastAccount?.accountId, filled);
  store.setLoginInitializing(true);
  try {
    notifySessionReset();
    await deps.saveSession(filled);
    useAuthStore.getState().setSession(filled);
    window.dispatchEvent(new Event('kova:identity-projections-updated'));
    await deps.prepareSessionDataLayer(filled);
    await deps.connectSocket({ freshLogin: fresh });
    await deps.initStickerPackages().catch((error) => console.warn('[auth] sticker packages failed', error));
  } finally {
    useAuthStore.getState().setLoginInitializing(false);
  }
}
