// Message status only rises: sending < sent < delivered < read. A re-delivery or a late list never lowers
// it; "failed" is left only by a resend (back to sending) or by the backend's acknowledgement of the same
// client id (to sent). Card messages keep their card status (Start, Complete, Cancel) in the same column.
import type { ChatMessage } from '../../records/types';

export const STATUS_RANK: Record<string, number> = { sending: 0, sent: 1, delivered: 2, read: 3 };

/** SQL rank of a status expression; unknown texts (card statuses, failed) rank below every delivery status. */
export const rankSql = (expr: string): string =>
  `(CASE ${expr} WHEN 'sending' THEN 0 WHEN 'sent' THEN 1 WHEN 'delivered' THEN 2 WHEN 'read' THEN 3 ELSE -1 END)`;

/** The status a delivery status moves a stored one to, by the rules above (without the resend and ack paths). */
export function risenStatus(stored: string | undefined, next: string): string {
  if (stored === undefined) return next;
  if (stored === 'failed') return stored;
  const before = STATUS_RANK[stored] ?? -1;
  const after = STATUS_RANK[next] ?? -1;
  return after >= before ? next : stored;
}

export type StoredStatus = ChatMessage['status'] | 'delivered' | 'read';
