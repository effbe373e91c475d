// Bringing stored handover cards up to date from the backend's card list, page after page: each card's
// state is merged into its stored message through the store's card rules, or kept as a pending patch
// until the message arrives.
import { MAX_PAGE_REQUESTS } from '../../backend-api/envelope';
import type { ProcessCardPage } from '../../backend-api/serviceActions';
import type { SqliteMessageStore } from './message-store';
import { normalizeCardStatus, type CardPatch } from './process-card';

export const PROCESS_CARD_TIME_KEY = 'chat-process-card-sync-refresh-time';

const DISPLAY: Record<string, string> = { Cancel: '已取消', Complete: '已接手' };

export type FetchCardPage = (options: { refreshTime: number; pageSize: number }) => Promise<ProcessCardPage>;

/** Applies a card change to the stored card, or keeps it for when the card's message arrives. */
export async function applyCardPatch(store: SqliteMessageStore, roomId: string | undefined, messageId: string, patch: CardPatch): Promise<boolean> {
  const applied = roomId
    ? await store.updateProcessCardMessageContent(roomId, messageId, patch)
    : await store.updateProcessCardMessageContentByMessageId(messageId, patch);
  if (!applied) store.stashPendingPatch(messageId, patch);
  return applied;
}

export interface CardSyncOptions {
  store: SqliteMessageStore;
  fetchPage: FetchCardPage;
  storage?: Pick<Storage, 'getItem' | 'setItem'>;
  forceResync?: boolean;
  /** Called after every backend answer, before anything is written (a changed session stops the run there). */
  beforeWrite?(): void;
}

/** Answers the number of cards applied to stored messages. */
export async function syncProcessCardPages(options: CardSyncOptions): Promise<number> {
  const stored = Number(options.storage?.getItem(PROCESS_CARD_TIME_KEY));
  let refreshTime = options.forceResync ? 0 : Number.isFinite(stored) && stored > 0 ? stored : 0;
  let applied = 0;
  for (let request = 0; request < MAX_PAGE_REQUESTS; request += 1) {
    const page = await options.fetchPage({ refreshTime, pageSize: 100 });
    options.beforeWrite?.();
    for (const card of page.items) {
      const messageId = card.messageId?.trim();
      if (!messageId) continue;
      const status = normalizeCardStatus(card.bizStatus) ?? 'Start';
      const patch: CardPatch = { status, processCardId: card.id, actionTime: card.updateTime ?? null };
      if (DISPLAY[status]) patch.displayStatus = DISPLAY[status];
      if (await applyCardPatch(options.store, card.roomId, messageId, patch)) applied += 1;
    }
    const next = typeof page.refreshTime === 'number' && Number.isFinite(page.refreshTime) ? page.refreshTime : null;
    if (next !== null) options.storage?.setItem(PROCESS_CARD_TIME_KEY, String(next));
    if (!page.hasNextPage || page.items.length === 0 || next === null || next <= refreshTime) break;
    refreshTime = next;
  }
  return applied;
}
