// Moving the workspace to another team. The backend is asked first; only its new session changes the
// page. When anything fails after the backend moved, the backend is moved back and the sidebar shows
// the team it came from, with the error and a toast. The steps that follow a switch run in the
// background: each pins the session it started in, so a late one never writes into a later team.
import type { AuthSession } from '@/auth/records';

export type TeamSwitchOutcome = 'unchanged' | 'offline' | 'switched' | 'failed';

export interface TeamSwitchDeps {
  online(): boolean;
  currentTeamId(): string | null;
  /** The backend's session in the given team. */
  switchTenant(teamId: string): Promise<AuthSession>;
  storeSession(session: AuthSession): void;
  sidebar: {
    setSwitching(switching: boolean): void;
    setError(error: string | null): void;
    unsubscribe(): void;
    clearBadges(): void;
    load(teamId: string | null): Promise<void>;
  };
  setChatReinitializeSuppressed(suppressed: boolean): void;
  /** Data layer, socket and chat lists of the new session; started, never awaited. */
  startBackground(session: AuthSession): void;
  /** A translated text of the `layout` namespace. */
  text(key: string): string;
  toastError(text: string): void;
}

const NETWORK_WORDS = ['network', 'fetch', 'timeout', 'timed out', 'offline', 'err_network', 'econ', '網路', '連線'];

export function errorMessageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : String(error ?? '');
}

/** The toast of a failed switch: a network-looking error asks to try again once the connection holds. */
export function switchFailureKey(message: string): 'switchTeam.networkFailed' | 'switchTeam.failed' {
  const lower = message.toLowerCase();
  return NETWORK_WORDS.some((word) => lower.includes(word)) ? 'switchTeam.networkFailed' : 'switchTeam.failed';
}

export async function switchTeam(targetId: string | null | undefined, deps: TeamSwitchDeps): Promise<TeamSwitchOutcome> {
  const fromId = deps.currentTeamId();
  if (!targetId || targetId === fromId) return 'unchanged';
  if (!deps.online()) {
    const text = deps.text('switchTeam.offline');
    deps.sidebar.setError(text);
    deps.toastError(text);
    return 'offline';
  }
  deps.sidebar.setSwitching(true);
  deps.sidebar.unsubscribe();
  deps.setChatReinitializeSuppressed(true);
  let backendMoved = false;
  try {
    const session = await deps.switchTenant(targetId);
    backendMoved = true;
    deps.storeSession(session);
    deps.sidebar.clearBadges();
    deps.startBackground(session);
    return 'switched';
  } catch (error) {
    if (backendMoved && fromId) {
      try {
        deps.storeSession(await deps.switchTenant(fromId));
      } catch (rollbackError) {
        console.warn('[AppShell] switch back to the previous team failed', rollbackError);
      }
    }
    await deps.sidebar.load(fromId);
    const message = errorMessageOf(error);
    console.error('[AppShell] team switch failed', { from: fromId, to: targetId, message });
    deps.sidebar.setError(message || deps.text('switchTeam.failed'));
    deps.toastError(deps.text(switchFailureKey(message)));
    return 'failed';
  } finally {
    deps.setChatReinitializeSuppressed(false);
    deps.sidebar.setSwitching(false);
  }
}
