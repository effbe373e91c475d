// Process cards (handover requests shown as cards in a conversation) change status on the backend; this brings
// the stored card messages up to date from the card list, under the cards' domain lock and pinned to the
// session it started in. The card rules and the pending patches are the message store's.
import { processCardList, type ProcessCardPage } from '../backend-api/serviceActions';
import type { DbClient } from '@/transport/db-client';
import { SqliteMessageStore } from '../local/chat/message-store';
import { normalizeCardStatus, PendingCardPatches, PENDING_PATCH_KEY } from '../local/chat/process-card';
import { PROCESS_CARD_TIME_KEY, syncProcessCardPages } from '../local/chat/process-card-sync';
import { withDomainLock } from './domain-locks';
import { pinDbClient } from './session-pin';

export { PROCESS_CARD_TIME_KEY };
export const PROCESS_CARD_PENDING_KEY = PENDING_PATCH_KEY;

export interface ProcessCardDeps {
  db: DbClient;
  hasSession(): boolean;
  storage?: Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;
  fetchPage?(options: { refreshTime: number; pageSize: number }): Promise<ProcessCardPage>;
}

export function cardStatus(bizStatus: unknown): string {
  return normalizeCardStatus(bizStatus) ?? 'Start';
}

export function resyncProcessCards(deps: ProcessCardDeps, options: { forceResync?: boolean } = {}): Promise<number> {
  return withDomainLock('processCards', async () => {
    if (!deps.hasSession()) return 0;
    const storage = deps.storage ?? (typeof localStorage === 'undefined' ? undefined : localStorage);
    const db = pinDbClient(deps.db);
    const store = new SqliteMessageStore(db, storage ? { pending: new PendingCardPatches(storage) } : {});
    return syncProcessCardPages({
      store,
      fetchPage: deps.fetchPage ?? processCardList,
      storage,
      forceResync: options.forceResync,
      beforeWrite: () => db.assertCurrent(),
    });
  });
}
