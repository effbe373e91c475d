// The one way the screens reach data: `dataClient`, a facade over one repository per domain, created once
// per page lifetime on the active database (which follows the signed-in account). The socket domain
// handlers and the recovery after reconnects are wired to the page's socket session here.
import { authRepository, installSessionLayer } from '@/data/session-install';
import type { SqliteAuthRepository } from '@/auth/auth-repository';
import { useAuthStore } from '@/auth/auth-store';
import { completeLogin } from '@/auth/complete-login';
import { forceLogout, setForceLogoutHooks } from '@/auth/force-logout';
import { setSocketRecoveryStarter } from '@/auth/SessionLifecycleWatcher';
import { appConfig } from '@/transport/appConfig';
import { getSocketSession, setSocketSessionHooks } from '@/transport/socket/connect-socket';
import {
  resetSocketRecoveryCoordinator,
  subscribeRecoveryToConnection,
  triggerSocketRecovery,
  type RecoveryReason,
} from '@/transport/socket/recovery';
import type { SocketSessionApi } from '@/transport/socket/socket-session';
import { BffTenantRepository } from './bff/tenant-repository';
import { BffTodoRepository } from './bff/task-todo-repositories';
import { refreshCrmFromBff, refreshTenantFromBff } from './bff/refreshers';
import { activeDbClient, initDatabase, type DbClient } from './database';
import { createTaskBackend, crmBackend, todoBackend } from './local/backend-bindings';
import { SqliteCrmRepository } from './local/crm-repository';
import { emptyNuboCatalog, NuboRuntimeRepository, type NuboCatalog } from './local/nubo-runtime-repository';
import { SearchHistoryRepository } from './local/search-history-repository';
import { SqliteTaskRepository } from './local/task-repository';
import { SqliteTenantRepository, type TenantBackend } from './local/tenant-repository';
import { SqliteTodoRepository, SyncedTodoRepository } from './local/todo-repository';
import type { SqliteChatRepository } from './local/chat/chat-repository';
import { createChatRepositoryAsync } from './local/chat/create-chat-repository';
import { createCrmHandler } from './realtime/crm-handler';
import { installRecovery } from './realtime/recovery-wiring';
import { createTenantHandler } from './realtime/tenant-handler';
import { createTodoHandler } from './realtime/todo-handler';
import { runBackgroundDataSync } from './sync/background';
import { sessionSyncKey, startSessionSync } from './session-data-layer';
import { startSyncRun, type SyncRun } from './sync/sync-run';
import { syncLabelBindingsToSqlite, syncLabelCatalogToSqlite, syncVipContactsToSqlite } from './sync/crm-sync';
import { stopQuietlyOnSessionChange } from './sync/session-pin';

export interface DataClient {
  auth: SqliteAuthRepository;
  chat: SqliteChatRepository;
  tasks: SqliteTaskRepository;
  todos: SqliteTodoRepository | SyncedTodoRepository;
  crm: SqliteCrmRepository;
  tenant: SqliteTenantRepository;
  search: SearchHistoryRepository;
  nubo: NuboCatalog;
}

interface Parts {
  members: DataClient;
  localTodos: SqliteTodoRepository;
  tenantBackend: BffTenantRepository | null;
}

const isReal = (): boolean => appConfig.dataMode === 'real';

let created: Parts | null = null;
let creating: Promise<DataClient> | null = null;

function crmRepository(db: DbClient): SqliteCrmRepository {
  const step = (work: (run: SyncRun) => Promise<void>) => async () => {
    await stopQuietlyOnSessionChange('[CRM]', () => work(startSyncRun(db)));
  };
  return new SqliteCrmRepository({
    db,
    backend: crmBackend,
    isRealMode: isReal,
    resyncVip: step((run) => syncVipContactsToSqlite(run, { forceResync: true })),
    syncLabels: step(async (run) => {
      await syncLabelCatalogToSqlite(run);
      await syncLabelBindingsToSqlite(run);
    }),
    refreshCrm: () => refreshCrmFromBff(db),
  });
}

/** Each repository once, in the order the members are listed. */
async function createParts(): Promise<Parts> {
  const db = activeDbClient;
  const real = isReal();
  const tenantBackend = real ? new BffTenantRepository() : null;
  const auth = installSessionLayer();
  const chat = await createChatRepositoryAsync();
  const tasks = new SqliteTaskRepository({ db, isRealMode: isReal, backend: createTaskBackend(tenantBackend ?? new BffTenantRepository()) });
  const localTodos = new SqliteTodoRepository(db);
  const todos = real ? new SyncedTodoRepository(localTodos, todoBackend) : localTodos;
  const crm = crmRepository(db);
  // The administration calls are looked up by name on the backend repository.
  const tenant = new SqliteTenantRepository(db, tenantBackend as unknown as TenantBackend | null, () => appConfig.dataMode);
  const search = new SearchHistoryRepository(db);
  const nubo = real ? new NuboRuntimeRepository() : emptyNuboCatalog;
  return { members: { auth, chat, tasks, todos, crm, tenant, search, nubo }, localTodos, tenantBackend };
}

async function create(): Promise<DataClient> {
  const started = performance.now();
  try {
    await runBackgroundDataSync({
      dataMode: appConfig.dataMode,
      initDatabase: (options) => initDatabase(options),
      syncBffToSqlite: () => {
        const s = useAuthStore.getState();
        return startSessionSync(sessionSyncKey({ auth: s.authContext ?? undefined, user: s.user!, tenant: s.tenantContext ?? undefined }), activeDbClient);
      },
      shouldSyncBff: () => {
        const s = useAuthStore.getState();
        return s.isAuthenticated && Boolean(s.token);
      },
    });
    const parts = await createParts();
    created = parts;
    installRealtime();
    console.info(`[DataClient] 初始化完成 (耗時: ${Math.round(performance.now() - started)}ms)`);
    return parts.members;
  } catch (error) {
    console.error('[DataClient] 初始化失敗', error);
    creating = null;
    throw new Error(`數據客戶端初始化失敗: ${error instanceof Error ? error.message : String(error)}`);
  }
}

/** Creates the facade once; concurrent callers share the creation, a failed one can be retried. */
export function initializeDataClient(): Promise<DataClient> {
  if (created) {
    console.info('[DataClient] 已初始化，返回現有實例');
    return Promise.resolve(created.members);
  }
  if (creating) {
    console.info('[DataClient] 初始化進行中，等待完成');
    return creating;
  }
  console.info('[DataClient] 開始初始化數據源');
  creating = create();
  return creating;
}

export const dataClient: DataClient = new Proxy({} as DataClient, {
  get(_target, member) {
    // Symbols are how the runtime inspects an object (printing, iteration), never a member of the facade.
    if (typeof member === 'symbol') return undefined;
    if (!created) {
      throw new Error(`[DataClient] 未初始化。請確保在 main 中調用了 initializeDataClient()。\n嘗試訪問: dataClient.${String(member)}`);
    }
    return created.members[member as keyof DataClient];
  },
});

const startedHandlers = new Set<string>();

function startHandler(name: string, start: () => unknown): void {
  if (startedHandlers.has(name)) return;
  try {
    start();
    startedHandlers.add(name);
  } catch (error) {
    console.error('[DataClient] socket handler failed to start', name, error);
  }
}

/**
 * The CRM, tenant and memo socket handlers, each started at most once per page lifetime; and the chat
 * repository's handling of every room, so pushed and replayed messages are stored whichever screen is open.
 */
export function initDomainSync(session: SocketSessionApi | null = getSocketSession()): void {
  if (!session) return;
  const parts = created;
  startHandler('chat', () => {
    if (!parts) throw new Error('[DataClient] 未初始化');
    parts.members.chat.subscribeAllRoomMessages(() => undefined);
    parts.members.chat.settleInterruptedSendsOn(session);
  });
  startHandler('crm', () => createCrmHandler({ db: activeDbClient, session, repository: parts?.members.crm }).start());
  startHandler('tenant', () =>
    createTenantHandler({
      db: activeDbClient,
      session,
      auth: authRepository(),
      authView: () => {
        const s = useAuthStore.getState();
        const boss = s.tenantContext?.currentTenantInfo?.bossServiceNumber ?? null;
        return {
          currentTenantId: s.tenantContext?.currentTenantId ?? '',
          accountId: s.authContext?.account.id ?? '',
          bossServiceNumber: boss ? { id: boss.id, memberRoomId: boss.memberRoomId } : null,
        };
      },
      refreshTenant: () => refreshTenantFromBff(activeDbClient),
      members: parts?.tenantBackend ?? new BffTenantRepository(),
      completeLogin,
      endSession: () => forceLogout(),
    }).start(),
  );
  startHandler('todo', () => {
    if (!parts) throw new Error('[DataClient] 未初始化');
    createTodoHandler({ session, local: parts.localTodos, backend: new BffTodoRepository() }).start();
  });
}

let realtimeInstalled = false;

/** Hands the socket session its hooks and the lifecycle watcher its recovery trigger, once. */
function installRealtime(): void {
  if (realtimeInstalled) return;
  const session = getSocketSession();
  if (!session) return;
  realtimeInstalled = true;
  installRecovery(session);
  // The handlers listen from the start: a recovery may begin (the watcher's start-up trigger) before the
  // socket's first authenticated connect, and what it replays must find them.
  initDomainSync(session);
  setSocketSessionHooks({
    initDomainSync: () => initDomainSync(session),
    initRecoveryCoordinator: () => void subscribeRecoveryToConnection(session),
  });
  setForceLogoutHooks({ resetRecovery: resetSocketRecoveryCoordinator });
  setSocketRecoveryStarter((reason, { force }) => {
    triggerSocketRecovery(reason as RecoveryReason, force).catch((error: unknown) => console.error('[Realtime]', 'error socket recovery failed', { reason, error }));
  });
}
