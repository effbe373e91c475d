// The transport reads the login state through this one source; the auth store installs it when it loads.

export interface AuthSnapshot {
  isAuthenticated: boolean;
  token?: string | null;
  currentTenantId?: string | null;
  /** Who the socket signs in as: the account's online id, else its id. */
  accountKey?: string | null;
}

const loggedOut: AuthSnapshot = { isAuthenticated: false };
let source: () => AuthSnapshot = () => loggedOut;

export function installAuthSnapshotSource(read: (() => AuthSnapshot) | null): void {
  source = read ?? (() => loggedOut);
}

export function readAuthSnapshot(): AuthSnapshot {
  try {
    return source() ?? loggedOut;
  } catch {
    return loggedOut;
  }
}
