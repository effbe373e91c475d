// A new name or avatar of the signed-in account: its session (already stored by the repository) becomes
// the shown one at once. Unlike a login it keeps the account's data layer, socket and open windows.
import { useAuthStore } from './auth-store';
import { withDefaultContexts } from './normalise-session';
import type { AuthSession } from './records';

export function applyProfileSession(session: AuthSession): void {
  const current = useAuthStore.getState();
  const accountId = session.auth?.account.id ?? session.user.id;
  if (accountId !== (current.authContext?.account.id ?? current.user?.id)) throw new Error('session changed');
  current.setSession(withDefaultContexts(session));
  window.dispatchEvent(new Event('kova:identity-projections-updated'));
}
