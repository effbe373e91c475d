// @vitest-environment node
// The offline queue's rules (order, de-duplication, tenants, marks), and a replay of what the development
// backend kept while no socket of the account was there.
import { describe, expect, it, test } from 'vitest';
import { authApi } from '@/auth/auth-api';
import { DEMO_SEAT, withBackendSession } from '@/data/backend-api/test-session';
import type { SocketEnvelope } from './envelope';
import { createOfflineReplayer, envelopeOfItem, offlineItemKey, sortOfflineItems, type OfflineQueuePage } from './offline-replay';

const item = (id: string | undefined, createTime?: number, sequence?: number, data: unknown = { name: 'Kova.Notice', code: 'ToDo', event: 'Add', content: { id } }) => ({
  id,
  createTime,
  sequence,
  data: JSON.stringify(data),
});

describe('rules', () => {
  test.each([
    ['by create time', [item('b', 20), item('a', 10)], ['a', 'b']],
    ['same time: by sequence', [item('b', 10, 2), item('a', 10, 1)], ['a', 'b']],
    ['missing time and sequence count as 0', [item('b', 5), item('a'), item('c', 5, 1)], ['a', 'b', 'c']],
  ])('sorting %s', (_name, items, ids) => {
    expect(sortOfflineItems(items).map((i) => i.id)).toEqual(ids);
  });

  test.each([
    ['the id when there is one', { id: 'q-1', createTime: 5 }, { name: 'N', code: 'C', event: 'E', sequence: 3 }, 'q-1'],
    ['otherwise name:code:event:sequence:createTime', { createTime: 5 }, { name: 'N', code: 'C', event: 'E', sequence: 3 }, 'N:C:E:3:5'],
    ['missing parts are empty', {}, { name: 'N', code: 'C', event: 'E' }, 'N:C:E::'],
  ])('de-duplication key: %s', (_name, queued, envelope, key) => {
    expect(offlineItemKey(queued, envelope)).toBe(key);
  });

  test.each([
    ['content kept, marked offline, time from the item', { name: 'N', code: 'C', event: 'E', tenantId: 't', content: { a: 1 } }, { createTime: 7, sequence: 9 },
      { name: 'N', code: 'C', event: 'E', tenantId: 't', content: { a: 1 }, isOff: true, eventTime: 7, sequence: 9 }],
    ['data stands in for a missing content; own sequence wins', { name: 'N', code: 'C', event: 'E', sequence: 2, data: 'x' }, { sequence: 9 },
      { name: 'N', code: 'C', event: 'E', content: 'x', isOff: true, sequence: 2 }],
    ['an empty event gives nothing', { name: 'N', code: 'C', event: '' }, {}, null],
  ])('envelope of an item: %s', (_name, data, extra, envelope) => {
    expect(envelopeOfItem({ ...extra, data: JSON.stringify(data) })).toEqual(envelope);
  });
});

/** A queue served from fixed pages; records what was cleaned and delivered. */
function scripted(pages: OfflineQueuePage[]) {
  const cleaned: number[] = [];
  const delivered: SocketEnvelope[] = [];
  const asked: number[] = [];
  const replayer = createOfflineReplayer({
    listOfflineMessages: async ({ refreshTime }) => {
      asked.push(refreshTime);
      return pages[asked.length - 1] ?? { items: [], hasNextPage: false };
    },
    cleanOfflineMessages: async ({ refreshTime }) => cleaned.push(refreshTime),
    dispatchEnvelope: async (envelope) => void delivered.push(envelope),
  });
  return { replayer, cleaned, delivered, asked };
}

describe('replay over pages', () => {
  it('delivers out-of-order items in order, once, and skips other tenants while still cleaning their page', async () => {
    const q = scripted([
      {
        items: [
          item(undefined, 20, 1, { name: 'N', code: 'C', event: 'E', content: 'second', tenantId: 't1' }),
          item(undefined, 10, 1, { name: 'N', code: 'C', event: 'E', content: 'first' }),
          item(undefined, 20, 1, { name: 'N', code: 'C', event: 'E', content: 'second again', tenantId: 't1' }),
          item('x', 30, 1, { name: 'N', code: 'C', event: 'E', content: 'other team', tenantId: 't2' }),
        ],
        hasNextPage: true,
        refreshTime: 30,
      },
      { items: [item('y', 40, 1, { name: 'N', code: 'C', event: 'E', content: 'next page' })], hasNextPage: false, refreshTime: 40 },
    ]);
    expect(await q.replayer.replay('online-1', 't1')).toEqual({ handledCount: 3, lastRefreshTime: 40 });
    expect(q.delivered.map((e) => e.content)).toEqual(['first', 'second', 'next page']);
    expect(q.asked).toEqual([0, 30]);
    expect(q.cleaned).toEqual([30, 40]);
  });

  it('ends when the mark does not advance, even when a next page is claimed', async () => {
    const q = scripted([
      { items: [item('a', 10)], hasNextPage: true, refreshTime: 10 },
      { items: [item('a', 10)], hasNextPage: true, refreshTime: 10 },
    ]);
    await q.replayer.replay('online-1', 't1');
    expect(q.asked).toEqual([0, 10]);
  });

  it('an item that is not JSON is skipped, the rest delivered', async () => {
    const q = scripted([{ items: [{ id: 'bad', createTime: 1, data: '{not json' }, item('ok', 2)], hasNextPage: false, refreshTime: 2 }]);
    expect((await q.replayer.replay('online-1', 't1')).handledCount).toBe(1);
  });

  it('cleans a page only after its envelopes were handled', async () => {
    const order: string[] = [];
    const replayer = createOfflineReplayer({
      listOfflineMessages: async () => ({ items: [item('a', 1), item('b', 2)], hasNextPage: false, refreshTime: 2 }),
      cleanOfflineMessages: async () => void order.push('clean'),
      dispatchEnvelope: async (envelope) => {
        await new Promise((r) => setTimeout(r, 5));
        order.push(`handled ${(envelope.content as { id: string }).id}`);
      },
    });
    await replayer.replay('online-1', 't1');
    expect(order).toEqual(['handled a', 'handled b', 'clean']);
  });
});

describe('pipelined pages', () => {
  /** Three pages of one item each; the handling of each envelope waits until the test lets it finish. */
  function gated(options: { failHandling?: string; failListing?: number } = {}) {
    const log: string[] = [];
    const gates = new Map<string, () => void>();
    const pages: OfflineQueuePage[] = [10, 20, 30].map((t, i) => ({ items: [item(`p${i + 1}`, t)], hasNextPage: i < 2, refreshTime: t }));
    const replayer = createOfflineReplayer({
      listOfflineMessages: async ({ refreshTime }) => {
        log.push(`list ${refreshTime}`);
        const index = [0, 10, 20].indexOf(refreshTime);
        if (index === options.failListing) throw new Error('listing failed');
        return pages[index];
      },
      cleanOfflineMessages: async ({ refreshTime }) => void log.push(`clean ${refreshTime}`),
      dispatchEnvelope: (envelope) => {
        const id = (envelope.content as { id: string }).id;
        log.push(`got ${id}`);
        return new Promise<void>((resolve, reject) =>
          gates.set(id, () => (id === options.failHandling ? reject(new Error('handling failed')) : (log.push(`handled ${id}`), resolve()))));
      },
    });
    const settle = async (id: string) => {
      await expect.poll(() => gates.has(id)).toBe(true);
      gates.get(id)!();
    };
    return { replayer, log, settle };
  }

  it('hands over the next pages while a page is handled, and cleans each page after its handling, in order', async () => {
    const q = gated();
    const done = q.replayer.replay('online-1', 't1');
    // Every page is asked for and handed over while the first is still being handled.
    await expect.poll(() => q.log).toEqual(['list 0', 'list 10', 'got p1', 'list 20', 'got p2', 'got p3']);
    for (const [id, mark] of [['p1', 10], ['p2', 20], ['p3', 30]] as const) {
      await q.settle(id);
      // A page is cleaned once handled, without waiting for the pages after it.
      await expect.poll(() => q.log.at(-1)).toBe(`clean ${mark}`);
      expect(q.log.at(-2)).toBe(`handled ${id}`);
    }
    expect(await done).toEqual({ handledCount: 3, lastRefreshTime: 30 });
    expect(q.log.filter((l) => l.startsWith('clean'))).toEqual(['clean 10', 'clean 20', 'clean 30']);
  });

  test.each([
    ['handled together: one clean, up to the newest mark', ['p2', 'p3', 'p1'], ['clean 30']],
    ['a later page handled first waits for the one before it', ['p3', 'p1', 'p2'], ['clean 10', 'clean 30']],
    ['the first alone, then the rest together', ['p1', 'p3', 'p2'], ['clean 10', 'clean 30']],
  ])('pages handled by the time a clean goes are cleaned by it: %s', async (_name, order, cleans) => {
    const q = gated();
    const done = q.replayer.replay('online-1', 't1');
    for (const id of order) {
      await q.settle(id);
      // Everything the handling set off has run before the next page is let through.
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    expect(await done).toEqual({ handledCount: 3, lastRefreshTime: 30 });
    expect(q.log.filter((l) => l.startsWith('clean'))).toEqual(cleans);
  });

  it('pages stored in one batch are cleaned by one request', async () => {
    const log: string[] = [];
    let store!: () => void;
    // As the chat handler does: every envelope handed over before the batch is stored waits on the one store.
    const stored = new Promise<void>((resolve) => (store = resolve));
    const replayer = createOfflineReplayer({
      listOfflineMessages: async ({ refreshTime }) => ({ items: [item(`at${refreshTime}`, refreshTime + 10)], hasNextPage: refreshTime < 20, refreshTime: refreshTime + 10 }),
      cleanOfflineMessages: async ({ refreshTime }) => void log.push(`clean ${refreshTime}`),
      dispatchEnvelope: () => (log.push('got'), stored),
    });
    const done = replayer.replay('online-1', 't1');
    await expect.poll(() => log.length).toBe(3);
    store();
    expect(await done).toEqual({ handledCount: 3, lastRefreshTime: 30 });
    expect(log.filter((l) => l.startsWith('clean'))).toEqual(['clean 30']);
  });

  test.each([
    ['a page whose handling fails is not cleaned, nor any after it', { failHandling: 'p2' }, /handling failed/, ['clean 10'], true],
    ['a next page that cannot be listed leaves the page before it cleaned', { failListing: 2 }, /listing failed/, ['clean 10', 'clean 20'], false],
  ])('%s', async (_name, options, error, cleans, thirdHandedOver) => {
    const q = gated(options);
    const done = q.replayer.replay('online-1', 't1');
    done.catch(() => undefined);
    await q.settle('p1');
    await q.settle('p2');
    await expect(done).rejects.toThrow(error);
    expect(q.log.filter((l) => l.startsWith('clean'))).toEqual(cleans);
    expect(q.log.includes('got p3')).toBe(thirdHandedOver);
  });
});

describe('against the development backend', () => {
  const api = withBackendSession();

  it('replays what was pushed while no socket was there, in order, and empties the queue', async () => {
    const { backend } = api();
    for (const id of ['m1', 'm2', 'm3']) {
      await backend.control('push', { accountId: DEMO_SEAT.accountId, envelope: { name: 'Kova.Notice', code: 'ToDo', event: 'Add', tenantId: DEMO_SEAT.tenantId, content: { id } } });
    }
    await backend.control('push', { accountId: DEMO_SEAT.accountId, envelope: { name: 'Kova.Notice', code: 'ToDo', event: 'Add', tenantId: 'tenant-demo-2', content: { id: 'elsewhere' } } });
    const delivered: unknown[] = [];
    const replayer = createOfflineReplayer({
      listOfflineMessages: (r) => authApi.offlineMessageList(r),
      cleanOfflineMessages: (r) => authApi.offlineMessageClean(r),
      dispatchEnvelope: async (e) => void delivered.push((e.content as { id: string }).id),
    });
    const result = await replayer.replay(DEMO_SEAT.accountId, DEMO_SEAT.tenantId);
    expect(delivered).toEqual(['m1', 'm2', 'm3']);
    expect(result.handledCount).toBe(3);
    expect(result.lastRefreshTime).toBeGreaterThan(0);
    expect(await backend.control(`offline?accountId=${DEMO_SEAT.accountId}`)).toEqual([]);
  });

  it('drains a queue longer than twenty pages in one replay, each item once and in order', async () => {
    const { backend } = api();
    const ids = Array.from({ length: 2_150 }, (_, i) => `m${i}`);
    for (const id of ids) {
      await backend.control('push', { accountId: DEMO_SEAT.accountId, envelope: { name: 'Kova.Notice', code: 'ToDo', event: 'Add', tenantId: DEMO_SEAT.tenantId, content: { id } } });
    }
    const delivered: string[] = [];
    let asked = 0;
    const replayer = createOfflineReplayer({
      listOfflineMessages: (r) => (asked++, authApi.offlineMessageList(r)),
      cleanOfflineMessages: (r) => authApi.offlineMessageClean(r),
      dispatchEnvelope: async (e) => void delivered.push((e.content as { id: string }).id),
    });
    expect((await replayer.replay(DEMO_SEAT.accountId, DEMO_SEAT.tenantId)).handledCount).toBe(ids.length);
    expect(delivered).toEqual(ids);
    expect(asked).toBeGreaterThan(20);
    expect(await backend.control(`offline?accountId=${DEMO_SEAT.accountId}`)).toEqual([]);
  }, 120_000);

  it('clean-only empties the queue up to the mark the server gave, delivering nothing', async () => {
    const { backend } = api();
    await backend.control('push', { accountId: DEMO_SEAT.accountId, envelope: { name: 'Kova.Notice', code: 'ToDo', event: 'Add', content: { id: 'm1' } } });
    const replayer = createOfflineReplayer({
      listOfflineMessages: (r) => authApi.offlineMessageList(r),
      cleanOfflineMessages: (r) => authApi.offlineMessageClean(r),
      dispatchEnvelope: async () => {
        throw new Error('nothing may be delivered');
      },
    });
    expect(await replayer.cleanOnly(DEMO_SEAT.accountId)).toBeGreaterThan(0);
    expect(await backend.control(`offline?accountId=${DEMO_SEAT.accountId}`)).toEqual([]);
  });
});
