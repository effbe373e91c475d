// Keeps the session token out of clear text at rest: sealed by the native secret store, whose key
// lives in the desktop's keyring. Where no keyring exists the token is never written at all.

export interface TokenVault {
  /** Whether sealed tokens can be written (a key store is there). */
  available(): Promise<boolean>;
  seal(token: string): Promise<string>;
  /** Opens a sealed token; a token stored in clear by an earlier version comes back as it is. */
  open(stored: string): Promise<string>;
}

export const SEALED_PREFIX = 'sealed:v1:';

export const isSealed = (stored: string) => stored.startsWith(SEALED_PREFIX);

type Invoke = <T>(command: string, args?: Record<string, unknown>) => Promise<T>;

/** The vault over the shell's secret-store commands. */
export function nativeTokenVault(invoke: Invoke): TokenVault {
  let availability: Promise<boolean> | null = null;
  return {
    available() {
      availability ??= invoke<{ available: boolean }>('secret_store_status')
        .then((s) => Boolean(s?.available))
        .catch(() => false);
      return availability;
    },
    async seal(token) {
      return SEALED_PREFIX + (await invoke<string>('seal_secret', { plaintext: token }));
    },
    async open(stored) {
      if (!isSealed(stored)) return stored;
      return invoke<string>('open_secret', { sealed: stored.slice(SEALED_PREFIX.length) });
    },
  };
}

/** Outside the shell there is no key store: tokens stay in memory. */
export const memoryOnlyVault: TokenVault = {
  available: async () => false,
  seal: async () => {
    throw new Error('no key store');
  },
  open: async (stored) => stored,
};
