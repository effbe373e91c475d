// Applying a fresh session: store it, open the account's data layer, connect the socket.
import { useAuthStore } from './auth-store';
import { withDefaultContexts } from './normalise-session';
import type { AuthSession } from './records';
import { notifySessionReset } from './session-reset';

export interface CompleteLoginDeps {
  saveSession(session: AuthSession): Promise<void>;
  prepareSessionDataLayer(session: AuthSession): Promise<void>;
  connectSocket(): Promise<boolean>;
  /**
   * The next socket recovery only empties the offline queue: a fresh login synchronises everything anew.
   * Armed before the session is applied, so whichever recovery the sign-in starts first is that one.
   */
  armNextRecoveryAsCleanOnly(): void;
  initStickerPackages(): Promise<void>;
}

let deps: CompleteLoginDeps | null = null;

/** Installed by the data layer at start-up. */
export function setCompleteLoginDeps(next: CompleteLoginDeps): void {
  deps = next;
}

/**
 * A login is fresh unless it signs the page's remembered account in again (after a restart, or a team
 * switch): what the service kept offline for a remembered account is replayed, never dropped unseen.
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
    if (fresh) deps.armNextRecoveryAsCleanOnly();
    notifySessionReset();
    await deps.saveSession(filled);
    useAuthStore.getState().setSession(filled);
    window.dispatchEvent(new Event('kova:identity-projections-updated'));
    await deps.prepareSessionDataLayer(filled);
    await deps.connectSocket();
    await deps.initStickerPackages().catch((error) => console.warn('[auth] sticker packages failed', error));
  } finally {
    useAuthStore.getState().setLoginInitializing(false);
  }
}
