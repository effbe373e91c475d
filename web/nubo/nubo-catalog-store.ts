// The page's one catalogue of mini-apps: loaded by the first screen that needs it and shared by the others,
// with the last use of each app kept in local storage so placements can put the latest used first.
import { create } from 'zustand';
import { onSessionReset } from '@/auth/session-reset';
import { dataClient } from '@/data/data-client';
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import { readRecentUsage } from './nubo-placement';

export const RECENT_USAGE_KEY = 'nubo.recentUsage.v1';
// A failed load without a message of its own; the view shows it in the interface language.
export const NUBO_LOAD_FAILED = '載入 NUBO 失敗';

type Status = 'idle' | 'loading' | 'success' | 'error';

export interface NuboCatalogState {
  items: NuboRuntimeItem[];
  recentUsage: Record<string, number>;
  status: Status;
  errorMessage?: string;
  loadItems(options?: { force?: boolean }): Promise<void>;
  recordUsage(itemId: string, at?: number): void;
}

const storedUsage = (): Record<string, number> => {
  try {
    return readRecentUsage(localStorage.getItem(RECENT_USAGE_KEY));
  } catch {
    return {};
  }
};

// A load started before a reset must not land in the next session.
let generation = 0;

export const useNuboCatalog = create<NuboCatalogState>((set, get) => ({
  items: [],
  recentUsage: storedUsage(),
  status: 'idle',
  async loadItems(options = {}) {
    const { status } = get();
    if (status === 'loading' || (status === 'success' && !options.force)) return;
    const mine = generation;
    set({ status: 'loading', errorMessage: undefined });
    try {
      const items = await dataClient.nubo.listRuntimeItems();
      if (mine === generation) set({ items, status: 'success' });
    } catch (error) {
      // Earlier items stay until a load succeeds.
      if (mine === generation) set({ status: 'error', errorMessage: (error instanceof Error && error.message) || NUBO_LOAD_FAILED });
    }
  },
  recordUsage(itemId, at = Date.now()) {
    const id = itemId.trim();
    const usage = storedUsage();
    if (id) {
      usage[id] = at;
      try {
        localStorage.setItem(RECENT_USAGE_KEY, JSON.stringify(usage));
      } catch (error) {
        console.warn('[NUBO]', 'recent usage not stored', error);
      }
    }
    set({ recentUsage: usage });
  },
}));

/** Empties the catalogue (a load still on its way is dropped) and keeps only the stored recent usage. */
export function resetNuboCatalog(): void {
  generation += 1;
  useNuboCatalog.setState({ items: [], status: 'idle', errorMessage: undefined, recentUsage: storedUsage() });
}

onSessionReset(resetNuboCatalog);

/** Another team has other mini-apps: the catalogue starts again and loads that team's. */
export function reloadNuboCatalogForTeam(): Promise<void> {
  resetNuboCatalog();
  return useNuboCatalog.getState().loadItems({ force: true });
}
