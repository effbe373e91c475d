// Process cards (handover requests shown as cards in a conversation) change status on the backend; this brings
// the stored card messages up to date from the card list. A card whose message is not stored yet waits as a
// pending patch that the message store applies when the message arrives.
import { processCardList, type ProcessCardPage } from '../backend-api/serviceActions';
import type { DbClient } from '../db-client';
import { withDomainLock } from './domain-locks';
import { pinDbClient } from './session-pin';

export const PROCESS_CARD_TIME_KEY = 'chat-process-card-sync-refresh-time';
export const PROCESS_CARD_PENDING_KEY = 'chat-process-card-pending-patch';

export interface ProcessCardPatch {
  status: string;
  processCardId: string;
  actionTime: number | null;
  displayStatus?: string;
}

export interface ProcessCardDeps {
  db: DbClient;
  hasSession(): boolean;
  storage?: Pick<Storage, 'getItem' | 'setItem'>;
  fetchPage?(options: { refreshTime: number; pageSize: number }): Promise<ProcessCardPage>;
}

export function cardStatus(bizStatus: unknown): string {
  const status = typeof bizStatus === 'string' ? bizStatus.trim() : '';
  if (status === 'Make' || status === 'RobotMake') return 'Complete';
  return status || 'Start';
}

const DISPLAY: Record<string, string> = { Cancel: '已取消', Complete: '已接手' };

function readTime(storage: ProcessCardDeps['storage']): number {
  const n = Number(storage?.getItem(PROCESS_CARD_TIME_KEY));
  return Number.isFinite(n) && n > 0 ? n : 0;
}

function readPending(storage: ProcessCardDeps['storage']): Record<string, ProcessCardPatch> {
  try {
    const parsed: unknown = JSON.parse(storage?.getItem(PROCESS_CARD_PENDING_KEY) ?? '{}');
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as Record<string, ProcessCardPatch>) : {};
  } catch {
    return {};
  }
}

/** Merges the patch into the stored card message (of that room, else that id anywhere); false when none is stored. */
async function patchStoredCard(db: DbClient, roomId: string | undefined, messageId: string, patch: ProcessCardPatch): Promise<boolean> {
  const json = JSON.stringify(patch);
  if (roomId) {
    const changed = await db.execute('UPDATE messages SET content = json_patch(content, ?) WHERE id = ? AND room_id = ? AND json_valid(content)', [json, messageId, roomId]);
    if (changed > 0) return true;
  }
  return (await db.execute('UPDATE messages SET content = json_patch(content, ?) WHERE id = ? AND json_valid(content)', [json, messageId])) > 0;
}

export function resyncProcessCards(deps: ProcessCardDeps, options: { forceResync?: boolean } = {}): Promise<number> {
  return withDomainLock('processCards', async () => {
    if (!deps.hasSession()) return 0;
    const storage = deps.storage ?? (typeof localStorage === 'undefined' ? undefined : localStorage);
    const db = pinDbClient(deps.db);
    const fetchPage = deps.fetchPage ?? processCardList;
    const page = await fetchPage({ refreshTime: options.forceResync ? 0 : readTime(storage), pageSize: 100 });
    db.assertCurrent();
    const pending = readPending(storage);
    let patched = 0;
    for (const card of page.items) {
      if (!card.messageId) continue;
      const status = cardStatus(card.bizStatus);
      const patch: ProcessCardPatch = { status, processCardId: card.id, actionTime: typeof card.updateTime === 'number' ? card.updateTime : null };
      if (DISPLAY[status]) patch.displayStatus = DISPLAY[status];
      if (await patchStoredCard(db, card.roomId ?? undefined, card.messageId, patch)) patched += 1;
      else pending[card.messageId] = { ...pending[card.messageId], ...patch };
    }
    storage?.setItem(PROCESS_CARD_PENDING_KEY, JSON.stringify(pending));
    if (typeof page.refreshTime === 'number' && Number.isFinite(page.refreshTime)) storage?.setItem(PROCESS_CARD_TIME_KEY, String(page.refreshTime));
    return patched;
  });
}
