import { beforeEach, describe, expect, it, vi } from 'vitest';

const calls = vi.hoisted(() => ({ reads: [] as string[], fail: false, held: null as null | (() => void) }));
vi.mock('../../admin-calls', () => ({
  adminCall: (name: string, id: string) => {
    calls.reads.push(`${name}:${id}`);
    const read = calls.reads.length;
    if (calls.fail) return Promise.reject(new Error('refused'));
    return new Promise((resolve) => {
      calls.held = () => resolve({ serviceNumberId: id, read });
    });
  },
}));

const { FRESH_MS, keptServiceConfig, prefetchServiceConfig, readServiceConfig } = await import('./service-cache');

const answer = async () => {
  calls.held?.();
  calls.held = null;
  await new Promise((resolve) => setTimeout(resolve, 0));
};

beforeEach(() => {
  calls.reads = [];
  calls.fail = false;
});

describe('service settings kept per service number', () => {
  it('joins a read under way, keeps the answer, and reads ahead again only once it is no longer current', async () => {
    prefetchServiceConfig('sn-a', 1000);
    prefetchServiceConfig('sn-a', 1001);
    const opening = readServiceConfig('sn-a');
    expect(calls.reads).toEqual(['getServiceNumberConfig:sn-a']);
    await answer();
    await expect(opening).resolves.toEqual({ serviceNumberId: 'sn-a', read: 1 });
    expect(keptServiceConfig('sn-a', 1000 + FRESH_MS - 1)).toEqual({ settings: { serviceNumberId: 'sn-a', read: 1 }, fresh: true });
    prefetchServiceConfig('sn-a', 1000 + FRESH_MS - 1);
    expect(calls.reads).toHaveLength(1);
    // Stale: still shown, and read again behind it.
    expect(keptServiceConfig('sn-a', 1000 + FRESH_MS)?.fresh).toBe(false);
    prefetchServiceConfig('sn-a', 1000 + FRESH_MS);
    expect(calls.reads).toHaveLength(2);
    await answer();
    expect(keptServiceConfig('sn-a', 1000 + FRESH_MS)?.settings).toEqual({ serviceNumberId: 'sn-a', read: 2 });
  });

  it('keeps nothing from a failed read, which is not joined afterwards; nothing is read without a service number', async () => {
    calls.fail = true;
    prefetchServiceConfig('sn-c', 0);
    prefetchServiceConfig('', 0);
    await answer();
    expect(keptServiceConfig('sn-c')).toBeUndefined();
    calls.fail = false;
    const again = readServiceConfig('sn-c');
    expect(calls.reads).toEqual(['getServiceNumberConfig:sn-c', 'getServiceNumberConfig:sn-c']);
    await answer();
    await expect(again).resolves.toEqual({ serviceNumberId: 'sn-c', read: 2 });
  });
});
