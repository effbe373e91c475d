import type { ConnectionStateChange } from '@/transport/socket/socket-session';

/**
 * Whether the real-time socket is down: failing, trying again, or dropped after it had been connected. Before the
 * first connection (nothing known yet, or still connecting) it is not down.
 */
export function socketDown(change: Pick<ConnectionStateChange, 'current' | 'previous'> | null): boolean {
  if (!change) return false;
  if (change.current === 'error' || change.current === 'reconnecting') return true;
  return change.current === 'disconnected' && change.previous !== 'disconnected';
}
