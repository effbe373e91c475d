// The page's one chat repository, on the page's database client (which follows the signed-in account),
// with the backend repositories created on first use and the page's socket session.
import { useAuthStore } from '@/auth/auth-store';
import type { TenantContext } from '@/auth/records';
import { useTenantContextStore } from '@/auth/tenant-context-store';
import { appConfig } from '@/transport/appConfig';
import { getSocketSession } from '@/transport/socket/connect-socket';
import { BffChatRepository } from '../../bff/chat-repository';
import { BffTenantRepository } from '../../bff/tenant-repository';
import { getDbClient } from '../../database';
import type { DbStatement } from '@/transport/db-client';
import { emitSidebarUnreadUpdated } from '../../sync/events';
import { SqliteChatRepository, type ChatRepositoryDeps } from './chat-repository';
import type { TenantUnread } from './realtime/chat-realtime';

let instance: Promise<SqliteChatRepository> | null = null;

function signedIn(): boolean {
  const state = useAuthStore.getState();
  return state.isAuthenticated && !!state.token?.trim();
}

function withTenantUnread(context: TenantContext, tenantId: string, count: number): TenantContext {
  const current = context.currentTenantId === tenantId && context.currentTenantInfo ? { ...context.currentTenantInfo, unreadCount: count } : context.currentTenantInfo;
  return { ...context, tenants: context.tenants.map((t) => (t.id === tenantId ? { ...t, unreadCount: count } : t)), currentTenantInfo: current };
}

/**
 * A tenant's unread total: the account's relation and session rows (written with the messages that brought
 * it), then both session stores and the sidebar.
 */
export function tenantUnreadSink(): TenantUnread {
  const session = () => {
    const auth = useAuthStore.getState();
    const context = useTenantContextStore.getState().context ?? auth.tenantContext;
    const accountId = auth.authContext?.account?.id ?? context?.accountId;
    return context && accountId ? { context, accountId } : null;
  };
  return {
    statements(tenantId, count) {
      const signedIn = session();
      if (!signedIn) return [];
      const { context, accountId } = signedIn;
      const statements: DbStatement[] = [{ sql: 'UPDATE tenant_relations SET unread_count = ? WHERE account_id = ? AND id = ?', params: [count, accountId, tenantId] }];
      const info = withTenantUnread(context, tenantId, count).currentTenantInfo;
      if (context.currentTenantId === tenantId && info) {
        statements.push({ sql: 'UPDATE auth_sessions SET current_tenant_info = ? WHERE account_id = ?', params: [JSON.stringify(info), accountId] });
      }
      return statements;
    },
    announce(tenantId, count) {
      if (!session()) return;
      const contextStore = useTenantContextStore.getState();
      const auth = useAuthStore.getState();
      if (contextStore.context) contextStore.setTenantContext(withTenantUnread(contextStore.context, tenantId, count));
      if (auth.tenantContext) useAuthStore.setState({ tenantContext: withTenantUnread(auth.tenantContext, tenantId, count) });
      emitSidebarUnreadUpdated({ tenantId, navId: 'messages', unreadCount: count });
    },
  };
}

export async function defaultChatRepositoryDeps(): Promise<ChatRepositoryDeps> {
  let backend: BffChatRepository | null = null;
  let tenant: BffTenantRepository | null = null;
  const db = await getDbClient();
  return {
    db,
    isSignedIn: signedIn,
    backend: () => (backend ??= new BffChatRepository()),
    directorySource: () => (signedIn() ? (tenant ??= new BffTenantRepository()) : null),
    dataMode: () => appConfig.dataMode,
    favoriteUser: () => {
      const state = useAuthStore.getState();
      return state.user?.id || state.authContext?.account?.id || '';
    },
    socket: getSocketSession,
    tenantUnread: tenantUnreadSink(),
  };
}

/** The page's chat repository (one per page; later calls answer the same one). */
export function createChatRepositoryAsync(overrides: Partial<ChatRepositoryDeps> = {}): Promise<SqliteChatRepository> {
  instance ??= defaultChatRepositoryDeps().then((deps) => new SqliteChatRepository({ ...deps, ...overrides }));
  instance.catch(() => (instance = null));
  return instance;
}
