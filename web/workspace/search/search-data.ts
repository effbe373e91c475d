// What the global search asks the data client: the five searches of the current team and the search history.
import { dataClient } from '@/data/data-client';
import type { SearchHistoryEntry } from '@/data/local/search-history-repository';
import type { SearchAnswers } from './search-rules';

export interface SearchFacade {
  searchClients(query: string): Promise<SearchAnswers['customers']>;
  searchMessages(query: string): Promise<SearchAnswers['messages']>;
  searchTasks(query: string): Promise<SearchAnswers['tasks']>;
  searchTodos(query: string): Promise<SearchAnswers['todos']>;
  searchAttachments(query: string): Promise<SearchAnswers['files']>;
  getHistory(limit: number): Promise<SearchHistoryEntry[]>;
  addHistory(keyword: string): Promise<unknown>;
  deleteHistory(id: string): Promise<void>;
  clearHistory(): Promise<void>;
}

const dataClientFacade: SearchFacade = {
  searchClients: (query) => dataClient.crm.searchClients(query),
  searchMessages: (query) => dataClient.chat.searchMessages(query),
  searchTasks: (query) => dataClient.tasks.searchTasks(query),
  searchTodos: (query) => dataClient.todos.searchTodos(query),
  searchAttachments: async (query) => (await dataClient.chat.searchAttachments(query)).map((hit) => ({ ...hit, createdAt: hit.createdAt ?? 0 })),
  getHistory: (limit) => dataClient.search.getHistory(limit),
  addHistory: (keyword) => dataClient.search.addHistory(keyword),
  deleteHistory: (id) => dataClient.search.deleteHistory(id),
  clearHistory: () => dataClient.search.clearHistory(),
};

let current = dataClientFacade;

export const searchApi = (): SearchFacade => current;

/** For pages and tests that run without the data client: another facade in its place. */
export function setSearchFacade(replacement: SearchFacade | null): void {
  current = replacement ?? dataClientFacade;
}
