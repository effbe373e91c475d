// The page's one account badge and the entry points the session, the boot and the team list call.
// The socket's new-message envelopes carry the account's badge; after a reconnect the last total
// is pushed again, since the native surfaces may have been rebuilt meanwhile.
import { onSessionReset } from '@/auth/session-reset';
import type { AuthSession } from '@/auth/records';
import type { SocketEnvelope } from '@/transport/socket/envelope';
import { getSocketSession } from '@/transport/socket/connect-socket';
import { SOCKET_MESSAGE, type ConnectionStateChange } from '@/transport/socket/socket-session';
import { AccountBadgeUnread, type SyncOptions } from './account-badge-unread';
import { socketBadgeOf } from './unread-rules';

const TAG = '[AccountBadgeUnread]';

export const accountBadgeUnread = new AccountBadgeUnread();

let socketBound = false;
let reconnectBound = false;
let resetBound = false;

function onSocketMessage(envelope: SocketEnvelope): void {
  const badge = socketBadgeOf(envelope);
  if (badge === null) return;
  accountBadgeUnread.syncFromSocketBadge(badge).catch((error: unknown) => console.error(TAG, 'error syncFromSocketBadge', error));
}

function onConnectionState(change: ConnectionStateChange): void {
  if (change.current !== 'connected' || change.previous !== 'reconnecting') {
    console.info(TAG, 'socket connection state changed', change);
    return;
  }
  console.info(TAG, 'reapply unread after reconnect', { count: accountBadgeUnread.getUnreadCount() });
  accountBadgeUnread
    .syncUnreadCount(accountBadgeUnread.getUnreadCount(), { force: true })
    .catch((error: unknown) => console.error(TAG, 'error reapply unread after reconnect', error));
}

/** Each listener once per page; the socket ones as soon as the page has a socket session. */
function bindListeners(): void {
  if (!resetBound) {
    resetBound = true;
    onSessionReset(() => {
      accountBadgeUnread.syncUnreadCount(0, { force: true }).catch(() => undefined);
    });
  }
  const session = getSocketSession();
  if (!session) return;
  if (!socketBound) {
    socketBound = true;
    session.on(SOCKET_MESSAGE, (envelope) => onSocketMessage(envelope as SocketEnvelope));
  }
  if (!reconnectBound) {
    reconnectBound = true;
    session.subscribeConnectionState(onConnectionState);
  }
}

export function syncAccountBadgeUnreadFromTenantRelations(
  relations: readonly { unreadCount?: unknown }[],
  options: SyncOptions = {},
): Promise<number> {
  bindListeners();
  console.info(TAG, 'syncAccountBadgeUnreadFromTenantRelations', {
    counts: relations.map((relation) => relation.unreadCount),
    current: accountBadgeUnread.getUnreadCount(),
  });
  return accountBadgeUnread.syncFromTenantRelations(relations, options);
}

export function syncAccountBadgeUnreadFromSession(session: Pick<AuthSession, 'tenant'> | null | undefined): Promise<number> {
  const relations = session?.tenant?.tenants ?? [];
  console.info(TAG, 'syncAccountBadgeUnreadFromSession', { relations: relations.length });
  return syncAccountBadgeUnreadFromTenantRelations(relations);
}
