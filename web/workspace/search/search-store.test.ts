import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CrmClient } from '@/data/records';
import { setSearchFacade, type SearchFacade } from './search-data';
import { useSearchStore } from './search-store';

const texts = { status: (done: boolean) => (done ? 'done' : 'open'), messageCount: (n: number) => `${n}`, failed: '搜尋失敗' };

function facade(overrides: Partial<SearchFacade> = {}): SearchFacade {
  let history: Array<{ id: string; keyword: string; timestamp: number }> = [];
  return {
    searchClients: async (q) => [{ id: `c-${q}`, name: q } as CrmClient],
    searchMessages: vi.fn(async () => []),
    searchTasks: async () => [],
    searchTodos: async () => [],
    searchAttachments: vi.fn(async () => []),
    getHistory: async (limit) => history.slice(0, limit),
    addHistory: async (keyword) => {
      history = [{ id: keyword, keyword, timestamp: Date.now() }, ...history.filter((h) => h.keyword !== keyword)];
    },
    deleteHistory: async (id) => {
      history = history.filter((h) => h.id !== id);
    },
    clearHistory: async () => {
      history = [];
    },
    ...overrides,
  };
}

afterEach(() => {
  setSearchFacade(null);
  useSearchStore.getState().reset();
});

describe('search store', () => {
  it('a one-character query asks for customers, tasks and memos only', async () => {
    const api = facade();
    setSearchFacade(api);
    await useSearchStore.getState().search(' a ', texts);
    expect(api.searchMessages).not.toHaveBeenCalled();
    expect(api.searchAttachments).not.toHaveBeenCalled();
    expect(useSearchStore.getState().counts.customers).toBe(1);
  });

  it('a slow answer to an older query never replaces the newer one; closing drops answers still on their way', async () => {
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    setSearchFacade(facade({ searchClients: async (q) => (q === 'ab' ? (await held, [{ id: 'old', name: 'ab' } as CrmClient]) : [{ id: 'new', name: q } as CrmClient]) }));
    const older = useSearchStore.getState().search('ab', texts);
    await useSearchStore.getState().search('abc', texts);
    release();
    await older;
    expect(useSearchStore.getState().answers.customers.map((c) => c.id)).toEqual(['new']);

    let releaseLate!: () => void;
    const late = new Promise<void>((resolve) => (releaseLate = resolve));
    setSearchFacade(facade({ searchClients: async () => (await late, [{ id: 'late', name: 'x' } as CrmClient]) }));
    const running = useSearchStore.getState().search('xyz', texts);
    useSearchStore.getState().reset();
    releaseLate();
    await running;
    expect(useSearchStore.getState().status).toBe('idle');
    expect(useSearchStore.getState().answers.customers).toEqual([]);
  });

  it('a failure shows its message (or the fallback) and clears the results', async () => {
    setSearchFacade(facade({ searchTasks: async () => { throw new Error('資料庫忙碌'); } }));
    await useSearchStore.getState().search('abc', texts);
    expect(useSearchStore.getState()).toMatchObject({ status: 'error', errorMessage: '資料庫忙碌', counts: { all: 0 } });
  });

  it('history: a blank keyword is not recorded, a repeated one is kept once at its latest time', async () => {
    setSearchFacade(facade());
    const s = () => useSearchStore.getState();
    await s().recordHistory('  ');
    await s().recordHistory('abc');
    await s().recordHistory('訂單');
    await s().recordHistory(' abc ');
    expect(s().history.map((h) => h.keyword)).toEqual(['abc', '訂單']);
    await s().deleteHistory('abc');
    expect(s().history.map((h) => h.keyword)).toEqual(['訂單']);
    await s().clearHistory();
    expect(s().history).toEqual([]);
  });

  it('leaving the messages tab forgets the chosen room', () => {
    const s = () => useSearchStore.getState();
    s().openMessageRoom('r1');
    expect(s()).toMatchObject({ activeTab: 'messages', selectedMessageRoomId: 'r1' });
    s().setActiveTab('all');
    expect(s().selectedMessageRoomId).toBeNull();
  });
});
