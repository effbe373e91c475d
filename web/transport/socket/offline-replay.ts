// What the backend kept while the client was offline: its per-account queue is read page by page, each
// item rebuilt into an envelope and delivered as if it had been pushed now, in the order the items were
// created. A page is dropped from the queue only after its envelopes were handled, and only up to the
// mark the server gave for it, so nothing that arrived meanwhile is dropped unseen.
import type { SocketEnvelope } from './envelope';

export interface OfflineQueueItem {
  id?: unknown;
  createTime?: unknown;
  sequence?: unknown;
  data?: unknown;
}

export interface OfflineQueuePage {
  items?: OfflineQueueItem[];
  hasNextPage?: boolean;
  refreshTime?: unknown;
}

export interface OfflineReplayDeps {
  listOfflineMessages(request: { key: string; refreshTime: number }): Promise<OfflineQueuePage>;
  cleanOfflineMessages(request: { key: string; refreshTime: number }): Promise<unknown>;
  /**
   * Delivers one envelope; resolves once its handlers finished. A page's envelopes are all handed over
   * before the first is awaited, so the handlers may take the page as one batch (each keeps their order).
   */
  dispatchEnvelope(envelope: SocketEnvelope): Promise<void>;
}

export interface ReplayResult {
  handledCount: number;
  lastRefreshTime: number;
}

const finite = (value: unknown): number | undefined => (typeof value === 'number' && Number.isFinite(value) ? value : undefined);
const nonEmptyText = (value: unknown): value is string => typeof value === 'string' && value !== '';

/** Oldest first; items created at the same time in sequence order. Missing values count as 0. */
export function sortOfflineItems<T extends OfflineQueueItem>(items: readonly T[]): T[] {
  return [...items].sort(
    (a, b) => (finite(a.createTime) ?? 0) - (finite(b.createTime) ?? 0) || (finite(a.sequence) ?? 0) - (finite(b.sequence) ?? 0),
  );
}

/** The item's id, or what identifies the same push delivered twice without one. */
export function offlineItemKey(item: OfflineQueueItem, envelope: Pick<SocketEnvelope, 'name' | 'code' | 'event' | 'sequence'>): string {
  if (nonEmptyText(item.id)) return item.id;
  const part = (value: unknown) => (value === undefined || value === null ? '' : String(value));
  return [envelope.name, envelope.code, envelope.event, part(envelope.sequence), part(finite(item.createTime))].join(':');
}

/** The envelope an item holds; null when its data names no family, subject or action. Throws on data that is not JSON. */
export function envelopeOfItem(item: OfflineQueueItem): SocketEnvelope | null {
  const parsed: unknown = typeof item.data === 'string' ? JSON.parse(item.data) : item.data;
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return null;
  const data = parsed as Record<string, unknown>;
  if (!nonEmptyText(data.name) || !nonEmptyText(data.code) || !nonEmptyText(data.event)) return null;
  const envelope: SocketEnvelope = {
    name: data.name,
    code: data.code,
    event: data.event,
    content: 'content' in data ? data.content : data.data,
    isOff: true,
  };
  const sequence = finite(data.sequence) ?? finite(item.sequence);
  if (sequence !== undefined) envelope.sequence = sequence;
  if (typeof data.tenantId === 'string') envelope.tenantId = data.tenantId;
  const eventTime = finite(item.createTime);
  if (eventTime !== undefined) envelope.eventTime = eventTime;
  return envelope;
}

/** Pages handed over to the handlers at most while the first of them is still being handled. */
const PAGES_AHEAD = 10;

export function createOfflineReplayer(deps: OfflineReplayDeps) {
  /**
   * Walks the queue from the start. `deliver` gets each page's items in order and answers when they were
   * handled; the page is then cleaned up to its mark. The whole queue is drained while the server's mark
   * advances, however many pages that takes; a page whose mark does not advance ends the walk (asking again
   * would only repeat it).
   *
   * The backend's round trips overlap the page's handling, or they would add up page after page: the next
   * page is asked for as soon as a page's mark is known, and a page's clean runs while the next page is
   * handled (cleans go in page order). Pages are handed over while earlier ones are still being handled (up to
   * PAGES_AHEAD of them), so the handlers can store what came meanwhile as one batch instead of one batch a page.
   * Pages handled by the time a clean is sent are cleaned by it, up to the newest of their marks: everything
   * before that mark was handled, and one round trip does what one per page would.
   * A page whose handling failed is never cleaned, nor any after it; the walk ends when it sees the failure.
   */
  async function walk(onlineId: string, deliver: (items: OfflineQueueItem[]) => Promise<void>): Promise<number> {
    let mark = 0;
    let lastMark = 0;
    let cleaned: Promise<void> = Promise.resolve();
    let next = deps.listOfflineMessages({ key: onlineId, refreshTime: mark });
    /** The handling of the pages handed over and not yet seen through, oldest first. */
    const inHand: Promise<void>[] = [];
    /** Every page handed over, in order, with whether its handling has ended well. */
    const pages: { mark: number; handled: boolean }[] = [];
    /** The newest mark of the pages from `from` on that were all handled, one after another. */
    const handledUpTo = (from: number): number => {
      let newest = 0;
      for (let i = from; i < pages.length && pages[i].handled; i++) newest = Math.max(newest, pages[i].mark);
      return newest;
    };
    try {
      for (;;) {
        const page = await next;
        const pageMark = finite(page.refreshTime) ?? mark;
        const more = page.hasNextPage === true && pageMark > mark;
        if (more) {
          next = deps.listOfflineMessages({ key: onlineId, refreshTime: pageMark });
          // Read by the next turn; failing while this page is handled is not a failure nobody handles.
          next.catch(() => undefined);
        }
        const index = pages.push({ mark: pageMark, handled: false }) - 1;
        const handled = deliver(sortOfflineItems(page.items ?? []));
        // Told before the cleans look (it is asked first); a failure is seen through below or by the cleans,
        // not one nobody handles meanwhile.
        void handled.then(
          () => {
            pages[index].handled = true;
          },
          () => undefined,
        );
        inHand.push(handled);
        cleaned = cleaned.then(async () => {
          await handled;
          // The pages stored in the same batch end in the same turn, each a step behind the one before it: one
          // step more lets them say so before the mark is chosen.
          await null;
          const upTo = handledUpTo(index);
          if (upTo <= 0 || upTo <= lastMark) return;
          await deps.cleanOfflineMessages({ key: onlineId, refreshTime: upTo });
          lastMark = upTo;
        });
        if (!more) break;
        mark = pageMark;
        while (inHand.length >= PAGES_AHEAD) await inHand.shift();
      }
      for (const handled of inHand) await handled;
    } finally {
      // However the walk ends, the cleans of the pages handled so far are sent before it answers.
      await cleaned.catch(() => undefined);
    }
    await cleaned;
    return lastMark;
  }

  return {
    /** Delivers what the queue holds for this tenant (items of other tenants are skipped, and cleaned with their page). */
    async replay(onlineId: string, tenantId: string): Promise<ReplayResult> {
      const seen = new Set<string>();
      let handledCount = 0;
      const lastRefreshTime = await walk(onlineId, async (items) => {
        const handled: Promise<void>[] = [];
        for (const item of items) {
          let envelope: SocketEnvelope | null;
          try {
            envelope = envelopeOfItem(item);
          } catch (error) {
            console.error('[Realtime]', 'error parse offline replay item', { id: item.id, error });
            continue;
          }
          if (!envelope) continue;
          if (envelope.tenantId && envelope.tenantId !== tenantId) continue;
          const key = offlineItemKey(item, envelope);
          if (seen.has(key)) continue;
          seen.add(key);
          handled.push(deps.dispatchEnvelope(envelope));
          handledCount += 1;
        }
        await Promise.all(handled);
      });
      return { handledCount, lastRefreshTime };
    },
    /** Empties the queue up to the newest mark the server answers, delivering nothing. */
    cleanOnly(onlineId: string): Promise<number> {
      return walk(onlineId, async () => undefined);
    },
  };
}

export type OfflineReplayer = ReturnType<typeof createOfflineReplayer>;
