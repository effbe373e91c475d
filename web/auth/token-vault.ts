// Keeps the session token out of clear text at rest: sealed by the native secret store, whose key
// lives in the desktop's keyring. Where no keyring exists the token is never written at all.

export interface TokenVault {
  /** The sealed form to store, or null when nothing may be stored (no lasting key). */
  seal(token: string): Promise<string | null>;
  /** Opens a sealed token; a token stored in clear by an earlier version comes back as it is. */
  open(stored: string): Promise<string>;
}

export const SEALED_PREFIX = 'sealed:';

export const isSealed = (stored: string) => stored.startsWith(SEALED_PREFIX);

type Invoke = <T>(command: string, args?: Record<string, unknown>) => Promise<T>;

/** The vault over the shell's secret-store commands. */
export function nativeTokenVault(invoke: Invoke): TokenVault {
  return {
    async seal(token) {
      const answer = await invoke<{ sealed: string; persistent: boolean }>('seal_secret', { plaintext: token });
      return answer.persistent ? SEALED_PREFIX + answer.sealed : null;
    },
    async open(stored) {
      if (!isSealed(stored)) return stored;
      return invoke<string>('open_secret', { sealed: stored.slice(SEALED_PREFIX.length) });
    },
  };
}

/** Whether a token sealed now outlives this run: the shell's key is in the desktop's keyring. */
export async function nativeKeepsSessions(invoke: Invoke): Promise<boolean> {
  try {
    return (await invoke<{ persistent: boolean }>('seal_secret', { plaintext: 'probe' })).persistent;
  } catch {
    return false;
  }
}

/** Outside the shell there is no key store: tokens stay in memory. */
export const memoryOnlyVault: TokenVault = {
  seal: async () => null,
  open: async (stored) => stored,
};
