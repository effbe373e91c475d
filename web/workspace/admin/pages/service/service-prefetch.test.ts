import { beforeEach, describe, expect, it, vi } from 'vitest';

const calls = vi.hoisted(() => ({ reads: [] as string[], fail: false }));
vi.mock('../../admin-calls', () => ({
  adminCall: (name: string, id: string) => {
    calls.reads.push(`${name}:${id}`);
    return calls.fail ? Promise.reject(new Error('refused')) : Promise.resolve({ serviceNumberId: id, read: calls.reads.length });
  },
}));

const { READ_AHEAD_FRESH_MS, prefetchServiceConfig, serviceConfigForOpening } = await import('./service-prefetch');

beforeEach(() => {
  calls.reads = [];
  calls.fail = false;
});

describe('service settings read ahead', () => {
  it('reads once while fresh, serves the next opening once, then the tab reads for itself', async () => {
    prefetchServiceConfig('sn-a', 1000);
    prefetchServiceConfig('sn-a', 2000);
    expect(calls.reads).toEqual(['getServiceNumberConfig:sn-a']);
    await expect(serviceConfigForOpening('sn-a', 3000)).resolves.toEqual({ serviceNumberId: 'sn-a', read: 1 });
    await expect(serviceConfigForOpening('sn-a', 3000)).resolves.toEqual({ serviceNumberId: 'sn-a', read: 2 });
  });

  it('reads again once a read ahead is stale, and never stands in with a stale one', async () => {
    prefetchServiceConfig('sn-b', 0);
    prefetchServiceConfig('sn-b', READ_AHEAD_FRESH_MS);
    expect(calls.reads).toHaveLength(2);
    await expect(serviceConfigForOpening('sn-b', 2 * READ_AHEAD_FRESH_MS)).resolves.toEqual({ serviceNumberId: 'sn-b', read: 3 });
  });

  it('forgets a failed read ahead, so the tab reads for itself; nothing is read without a service number', async () => {
    calls.fail = true;
    prefetchServiceConfig('sn-c', 0);
    prefetchServiceConfig('', 0);
    await Promise.resolve();
    await Promise.resolve();
    calls.fail = false;
    await expect(serviceConfigForOpening('sn-c', 1)).resolves.toEqual({ serviceNumberId: 'sn-c', read: 2 });
  });
});
