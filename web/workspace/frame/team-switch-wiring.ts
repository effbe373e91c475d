// The team switch as the workspace runs it: the backend through the data client, the session into the
// auth store, and in the background the data layer, the socket and the chat lists of the new team.
import { toast } from 'sonner';
import { useAuthStore } from '@/auth/auth-store';
import { dataClient } from '@/data/data-client';
import { prepareSessionDataLayer } from '@/data/session-data-layer';
import { reloadNuboCatalogForTeam } from '@/nubo/nubo-catalog-store';
import { connectSocket } from '@/transport/socket/connect-socket';
import { useChatStore } from '@/workspace/chat/chat-store';
import { useSidebarStore } from './sidebar-store';
import type { TeamSwitchDeps } from './team-switch';

const TAG = '[AppShell]';
const logged = (what: string) => (error: unknown) => console.warn(TAG, `${what} failed after team switch`, error);

export function workspaceTeamSwitchDeps(text: (key: string) => string): TeamSwitchDeps {
  const sidebar = useSidebarStore.getState();
  return {
    online: () => navigator.onLine,
    currentTeamId: () => useAuthStore.getState().tenantContext?.currentTenantId ?? null,
    switchTenant: (teamId) => dataClient.auth.switchTenant(teamId),
    storeSession: (session) => useAuthStore.getState().setSession(session),
    sidebar: {
      setSwitching: sidebar.setSwitching,
      setError: sidebar.setError,
      unsubscribe: sidebar.unsubscribe,
      clearBadges: sidebar.clearBadges,
      load: sidebar.load,
    },
    setChatReinitializeSuppressed: (suppressed) => useChatStore.getState().setTenantSwitchReinitializeSuppressed(suppressed),
    startBackground: (session) => {
      void prepareSessionDataLayer(session).catch(logged('data layer'));
      void connectSocket().catch(logged('socket'));
      void useChatStore.getState().reinitializeForScopeChange({ source: 'sidebar-tenant-switch' }).catch(logged('chat lists'));
      void reloadNuboCatalogForTeam();
    },
    text,
    toastError: (message) => toast.error(message),
  };
}
