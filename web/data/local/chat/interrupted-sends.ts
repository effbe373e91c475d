// Sends an earlier run left on their way (the program ended before the backend answered). Each is asked of the
// backend by its client id: the backend's copy makes it sent; a message the backend does not have, or cannot
// be asked about, becomes failed, so the agent sees it and can send it again (the resend reuses the client id).
import type { DbClient } from '@/transport/db-client';
import type { ChatMessage } from '../../records/types';
import type { SqliteMessageStore } from './message-store';

export interface SettledSend {
  roomId: string;
  clientMsgId: string;
  serverMsgId?: string;
  status: 'sent' | 'failed';
}

export interface InterruptedSendsDeps {
  db: DbClient;
  store: SqliteMessageStore;
  /** The backend's copy of a message by its id, or null when it has none. */
  find(messageId: string, roomId: string): Promise<ChatMessage | null>;
  /** Ids this run is sending itself; they are left alone. */
  inFlight: ReadonlySet<string>;
}

const TAG = '[SqliteChatRepository]';

/** Settles every row still `sending` that was created before `startedAt`; answers what became of each. */
export async function settleInterruptedSends(deps: InterruptedSendsDeps, startedAt: number): Promise<SettledSend[]> {
  const rows = await deps.db.query(
    "SELECT id, room_id FROM messages WHERE status = 'sending' AND is_deleted = 0 AND created_at < ? ORDER BY created_at",
    [startedAt],
  );
  const settled: SettledSend[] = [];
  for (const row of rows) {
    const id = String(row.id);
    const roomId = String(row.room_id);
    if (deps.inFlight.has(id)) continue;
    let found: ChatMessage | null = null;
    try {
      found = await deps.find(id, roomId);
    } catch (error) {
      console.warn(TAG, 'error look up interrupted send', { messageId: id, roomId, error });
    }
    if (found) {
      await deps.store.saveIncomingMessage({ ...found, roomId: found.roomId || roomId, sender: 'me', status: found.status === 'sending' || !found.status ? 'sent' : found.status });
      if (found.id === id) await deps.store.acknowledgeMessage(id, 'sent');
      else await deps.store.deleteMessageLocally(roomId, id);
      settled.push({ roomId, clientMsgId: id, serverMsgId: found.id, status: 'sent' });
    } else {
      await deps.store.updateMessageStatus(id, 'failed');
      settled.push({ roomId, clientMsgId: id, status: 'failed' });
    }
  }
  if (settled.length) console.info(TAG, 'interrupted sends settled', { sent: settled.filter((s) => s.status === 'sent').length, failed: settled.filter((s) => s.status === 'failed').length });
  return settled;
}
