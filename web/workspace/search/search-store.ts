// One search store for the whole workspace: the query, the tab, the answers of the latest search (an older
// search's late answer is dropped), and the recent keywords. Closing the panel, a team switch and the end of a
// session empty it, so no result of another team is ever shown.
import { create } from 'zustand';
import { onSessionReset } from '@/auth/session-reset';
import type { SearchHistoryEntry } from '@/data/local/search-history-repository';
import { searchApi } from './search-data';
import {
  buildResults, emptyAnswers, emptyCounts, emptyGroups, searchesRemote, type Counts, type GroupCounts, type Groups, type SearchAnswers, type SearchTab,
} from './search-rules';

export type SearchStatus = 'idle' | 'loading' | 'success' | 'error';

interface SearchState {
  query: string;
  activeTab: SearchTab;
  status: SearchStatus;
  errorMessage: string | null;
  counts: Counts;
  groupCounts: GroupCounts;
  groups: Groups;
  answers: SearchAnswers;
  history: SearchHistoryEntry[];
  selectedMessageRoomId: string | null;
}

/** The texts the store puts into result rows, from the panel's translations. */
export interface ResultTexts {
  status(completed: boolean): string;
  messageCount(count: number): string;
  failed: string;
}

interface SearchActions {
  setQuery(query: string): void;
  setActiveTab(tab: SearchTab): void;
  setSelectedMessageRoomId(roomId: string | null): void;
  openMessageRoom(roomId: string): void;
  search(query: string, texts: ResultTexts): Promise<void>;
  loadHistory(limit?: number): Promise<void>;
  recordHistory(keyword: string): Promise<void>;
  deleteHistory(id: string): Promise<void>;
  clearHistory(): Promise<void>;
  reset(): void;
}

export type SearchStore = SearchState & SearchActions;

const HISTORY_LIMIT = 10;

const cleared = () => ({ counts: emptyCounts(), groupCounts: { ...emptyCounts() } as GroupCounts, groups: emptyGroups(), answers: emptyAnswers(), selectedMessageRoomId: null });

// Numbers every search; an answer whose number is no longer the latest lands nowhere.
let latestRequest = 0;

export const useSearchStore = create<SearchStore>((set, get) => ({
  query: '',
  activeTab: 'all',
  status: 'idle',
  errorMessage: null,
  ...cleared(),
  history: [],

  setQuery: (query) => set({ query }),
  setActiveTab: (tab) => set((s) => ({ activeTab: tab, selectedMessageRoomId: tab === 'messages' ? s.selectedMessageRoomId : null })),
  setSelectedMessageRoomId: (roomId) => set({ selectedMessageRoomId: roomId }),
  openMessageRoom: (roomId) => set({ activeTab: 'messages', selectedMessageRoomId: roomId }),

  async search(text, texts) {
    const request = (latestRequest += 1);
    const query = text.trim();
    if (!query) {
      set({ status: 'idle', errorMessage: null, ...cleared() });
      return;
    }
    set({ status: 'loading', errorMessage: null, selectedMessageRoomId: null });
    const api = searchApi();
    const remote = searchesRemote(query);
    try {
      const [customers, tasks, todos, messages, files] = await Promise.all([
        api.searchClients(query),
        api.searchTasks(query),
        api.searchTodos(query),
        remote ? api.searchMessages(query) : Promise.resolve([]),
        remote ? api.searchAttachments(query) : Promise.resolve([]),
      ]);
      if (request !== latestRequest) return;
      const answers = { customers, tasks, todos, messages, files };
      set({ status: 'success', answers, ...buildResults(answers, texts.status, texts.messageCount) });
    } catch (error) {
      if (request !== latestRequest) return;
      const message = error instanceof Error && error.message ? error.message : texts.failed;
      set({ status: 'error', errorMessage: message, ...cleared() });
    }
  },

  async loadHistory(limit = HISTORY_LIMIT) {
    try {
      set({ history: await searchApi().getHistory(limit) });
    } catch (error) {
      console.warn('[SearchStore]', 'load history failed', error);
    }
  },

  async recordHistory(keyword) {
    const word = keyword.trim();
    if (!word) return;
    try {
      await searchApi().addHistory(word);
    } catch (error) {
      console.warn('[SearchStore]', 'record history failed', error);
    }
    await get().loadHistory();
  },

  async deleteHistory(id) {
    await searchApi().deleteHistory(id);
    await get().loadHistory();
  },

  async clearHistory() {
    await searchApi().clearHistory();
    set({ history: [] });
  },

  reset() {
    latestRequest += 1;
    set({ query: '', activeTab: 'all', status: 'idle', errorMessage: null, ...cleared() });
  },
}));

// A new session keeps nothing of the last one, its recent keywords included (they are read again on open).
onSessionReset(() => {
  useSearchStore.getState().reset();
  useSearchStore.setState({ history: [] });
});
