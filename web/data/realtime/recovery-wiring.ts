// The recovery coordinator's ties to the data layer: who is signed in, the offline queue of the backend,
// the four domain refreshes and the record rows in the account database.
import { authApi } from '@/auth/auth-api';
import { useAuthStore } from '@/auth/auth-store';
import { createOfflineReplayer } from '@/transport/socket/offline-replay';
import { installSocketRecovery, type RecoveryContext } from '@/transport/socket/recovery';
import type { SocketSessionApi } from '@/transport/socket/socket-session';
import { refreshChatRoomsFromBff, refreshCrmFromBff, refreshTasksFromBff, refreshTodosFromBff } from '../bff/refreshers';
import { activeDbClient } from '../database';
import { emitDataSyncComplete } from '../sync/events';
import { createChatRepositoryAsync } from '../local/chat/create-chat-repository';
import { recoveryRecords } from './recovery-records';
import { refreshRoomsWithMessages } from './recovery-messages';

export function recoveryContext(): RecoveryContext | null {
  const s = useAuthStore.getState();
  const account = s.authContext?.account;
  const onlineId = (account?.onlineId || account?.id || '').trim();
  const tenantId = s.tenantContext?.currentTenantId?.trim() ?? '';
  if (!s.isAuthenticated || !s.token?.trim() || !onlineId || !tenantId) return null;
  return { onlineId, tenantId };
}

export function installRecovery(session: SocketSessionApi): void {
  const db = activeDbClient;
  installSocketRecovery({
    getContext: recoveryContext,
    replayer: createOfflineReplayer({
      listOfflineMessages: (request) => authApi.offlineMessageList(request),
      cleanOfflineMessages: (request) => authApi.offlineMessageClean(request),
      dispatchEnvelope: (envelope) => session.replayEnvelope(envelope),
    }),
    refreshes: () => [
      {
        entity: 'chat-room-refresh',
        run: async () => {
          const chat = await createChatRepositoryAsync();
          await refreshRoomsWithMessages(db, () => refreshChatRoomsFromBff(db), (ids) => chat.prefetchRoomMessagesBatch(ids));
        },
      },
      { entity: 'task-refresh', run: () => refreshTasksFromBff(db) },
      { entity: 'todo-refresh', run: () => refreshTodosFromBff(db) },
      { entity: 'crm-refresh', run: () => refreshCrmFromBff(db) },
    ],
    openRecords: () => recoveryRecords(db),
    dispatchComplete: emitDataSyncComplete,
  });
}
