// The page's one chat repository, on the page's database client (which follows the signed-in account),
// with the backend repositories created on first use.
import { useAuthStore } from '@/auth/auth-store';
import { appConfig } from '@/transport/appConfig';
import { BffChatRepository } from '../../bff/chat-repository';
import { BffTenantRepository } from '../../bff/tenant-repository';
import { getDbClient } from '../../database';
import { SqliteChatRepository, type ChatRepositoryDeps } from './chat-repository';

let instance: Promise<SqliteChatRepository> | null = null;

function signedIn(): boolean {
  const state = useAuthStore.getState();
  return state.isAuthenticated && !!state.token?.trim();
}

export async function defaultChatRepositoryDeps(): Promise<ChatRepositoryDeps> {
  let backend: BffChatRepository | null = null;
  let tenant: BffTenantRepository | null = null;
  return {
    db: await getDbClient(),
    isSignedIn: signedIn,
    backend: () => (backend ??= new BffChatRepository()),
    directorySource: () => (signedIn() ? (tenant ??= new BffTenantRepository()) : null),
    dataMode: () => appConfig.dataMode,
    favoriteUser: () => {
      const state = useAuthStore.getState();
      return state.user?.id || state.authContext?.account?.id || '';
    },
  };
}

/** The page's chat repository (one per page; later calls answer the same one). */
export function createChatRepositoryAsync(overrides: Partial<ChatRepositoryDeps> = {}): Promise<SqliteChatRepository> {
  instance ??= defaultChatRepositoryDeps().then((deps) => new SqliteChatRepository({ ...deps, ...overrides }));
  instance.catch(() => (instance = null));
  return instance;
}
