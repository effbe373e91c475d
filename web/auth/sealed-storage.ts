// A persist storage for zustand that seals the token fields before they reach local storage and
// opens them when read back. Writes are queued so an older state never lands after a newer one.
import type { PersistStorage, StorageValue } from 'zustand/middleware';
import type { TokenVault } from './token-vault';

type Fields = Record<string, unknown>;

/** Paths of token fields inside the persisted state, e.g. ['token'] or ['authContext', 'token']. */
export type TokenPath = readonly string[];

function getAt(state: Fields, path: TokenPath): unknown {
  let node: unknown = state;
  for (const key of path) node = node && typeof node === 'object' ? (node as Fields)[key] : undefined;
  return node;
}

function withAt(state: Fields, path: TokenPath, value: unknown): Fields {
  const [head, ...rest] = path;
  if (rest.length === 0) {
    const copy = { ...state };
    if (value === undefined) delete copy[head];
    else copy[head] = value;
    return copy;
  }
  const child = state[head];
  if (!child || typeof child !== 'object') return state;
  return { ...state, [head]: withAt(child as Fields, rest, value) };
}

async function mapTokens(state: Fields, paths: readonly TokenPath[], fn: (token: string) => Promise<unknown>) {
  let result = state;
  for (const path of paths) {
    const token = getAt(result, path);
    if (typeof token === 'string' && token !== '') result = withAt(result, path, await fn(token));
  }
  return result;
}

export function sealedStorage<S>(vault: TokenVault, paths: readonly TokenPath[], store: Storage = localStorage): PersistStorage<S> {
  let queue: Promise<void> = Promise.resolve();
  return {
    async getItem(name) {
      const text = store.getItem(name);
      if (text === null) return null;
      let parsed: StorageValue<Fields>;
      try {
        parsed = JSON.parse(text);
      } catch {
        return null;
      }
      const state = await mapTokens(parsed.state ?? {}, paths, async (token) => {
        try {
          return await vault.open(token);
        } catch {
          return undefined; // an unreadable token is as good as none
        }
      });
      return { ...parsed, state } as StorageValue<S>;
    },
    setItem(name, value) {
      queue = queue.then(async () => {
        const state = await mapTokens(value.state as Fields, paths, async (token) => {
          try {
            return (await vault.seal(token)) ?? undefined;
          } catch {
            return undefined; // never fall back to clear text
          }
        });
        store.setItem(name, JSON.stringify({ ...value, state }));
      }).catch((error) => console.error('[auth] persisting the session failed', error));
      return queue;
    },
    removeItem(name) {
      queue = queue.then(() => store.removeItem(name));
      return queue;
    },
  };
}
