import { describe, expect, it } from 'vitest';
import { getUsage, lastAutoCleanKey, runAutoClean } from './offline-clean';

const NOW = Date.parse('2026-12-17T01:00:00.000Z');
const GIB = 1024 ** 3;

function environment(options: { stored?: string; names?: string[]; failOn?: string } = {}) {
  const items = new Map<string, string>();
  if (options.stored !== undefined) items.set(lastAutoCleanKey('t1'), options.stored);
  const names = [...(options.names ?? ['kova-offline-shell', 'other-app', 'kova-media-cache'])];
  const deleted: string[] = [];
  return {
    items,
    deleted,
    env: {
      storage: { getItem: (key: string) => items.get(key) ?? null, setItem: (key: string, value: string) => void items.set(key, value) },
      caches: {
        keys: async () => names,
        delete: async (name: string) => {
          if (name === options.failOn) throw new Error('cache locked');
          deleted.push(name);
          return true;
        },
      },
    },
  };
}

describe('offline cache clean-up', () => {
  const daysAgo = (days: number) => new Date(NOW - days * 86_400_000).toISOString();
  it.each([
    { name: 'never cleaned', stored: undefined, usage: 0, status: 'cleaned', reason: 'due' },
    { name: 'an unreadable last time', stored: 'yesterday', usage: 0, status: 'cleaned', reason: 'due' },
    { name: 'cleaned 29 days ago', stored: daysAgo(29), usage: 0, status: 'skipped', reason: 'not_due' },
    { name: 'cleaned 30 days ago', stored: daysAgo(30), usage: 0, status: 'cleaned', reason: 'due' },
    { name: 'recent but over the limit', stored: daysAgo(1), usage: 12 * GIB + 1, status: 'cleaned', reason: 'over_limit' },
    { name: 'recent and exactly at the limit', stored: daysAgo(1), usage: 12 * GIB, status: 'skipped', reason: 'not_due' },
  ])('$name: $status ($reason)', async ({ stored, usage, status, reason }) => {
    const { env, deleted, items } = environment({ stored });
    const result = await runAutoClean('t1', 30, 12, usage, NOW, env);
    expect(result).toMatchObject({ status, reason });
    if (status === 'cleaned') {
      // Only the program's own caches go; another page's stays.
      expect(deleted).toEqual(['kova-offline-shell', 'kova-media-cache']);
      expect(items.get(lastAutoCleanKey('t1'))).toBe(new Date(NOW).toISOString());
    } else {
      expect(deleted).toEqual([]);
    }
  });

  it('a limit of 0 is never exceeded', async () => {
    const { env } = environment({ stored: daysAgo(1) });
    expect(await runAutoClean('t1', 30, 0, 100 * GIB, NOW, env)).toMatchObject({ status: 'skipped', reason: 'not_due' });
  });

  it('without cache storage it is skipped as unavailable', async () => {
    const { env } = environment();
    expect(await runAutoClean('t1', 30, 12, 0, NOW, { storage: env.storage })).toEqual({ status: 'skipped', reason: 'unavailable', deletedCaches: [] });
  });

  it('a failing delete reports what was deleted so far and keeps the last clean time', async () => {
    const { env, items } = environment({ stored: daysAgo(40), failOn: 'kova-media-cache' });
    expect(await runAutoClean('t1', 30, 12, 0, NOW, env)).toEqual({ status: 'error', reason: 'due', deletedCaches: ['kova-offline-shell'], error: 'cache locked' });
    expect(items.get(lastAutoCleanKey('t1'))).toBe(daysAgo(40));
  });
});

describe('storage usage', () => {
  it.each([
    { name: 'no estimate in the page', storage: null, expected: { status: 'unavailable', sqliteBytes: 0, error: '本版本無法取得瀏覽器儲存空間用量' } },
    { name: 'an estimate', storage: { estimate: async () => ({ usage: 4096, quota: 1 }) }, expected: { status: 'ready', sqliteBytes: 4096, cacheBytes: 0 } },
    { name: 'an estimate without usage', storage: { estimate: async () => ({}) }, expected: { status: 'ready', sqliteBytes: 0 } },
    { name: 'a failing estimate', storage: { estimate: async () => Promise.reject(new Error('denied')) }, expected: { status: 'error', error: 'denied' } },
    { name: 'a failing estimate without a message', storage: { estimate: async () => Promise.reject('x') }, expected: { status: 'error', error: '取得儲存空間用量失敗' } },
  ])('$name', async ({ storage, expected }) => {
    expect(await getUsage(storage as Pick<StorageManager, 'estimate'> | null)).toMatchObject(expected);
  });
});
