// A session's data layer after boot and after every login: the account's database made active and its
// cached rows checked against the data mode, then (data mode real, signed in with a token) the backend
// data synchronised into it in the background, once per account and team at a time.
import type { AuthSession } from '@/auth/records';
import { appConfig } from '@/transport/appConfig';
import { readAuthSnapshot } from '@/transport/authSnapshot';
import { forceOfflineIfAuthExpired } from '@/transport/tokenGuard';
import { accountDbClient, ensureDataProfile, getDbClient, setActiveAccountDb, type DbClient } from './database';
import { traced } from './perf-trace';
import { emitDataSyncComplete } from './sync/events';
import { resyncProcessCards } from './sync/process-cards';
import { currentSessionScope, scopeKey } from './sync/session-pin';
import { requestSessionSync } from './sync/session-sync';

interface Running {
  sync: Promise<void>;
  /** The session scope the run is pinned to; a run of a scope that moved on stops without writing. */
  scope: string;
}

const running = new Map<string, Running>();

type BadgeSync = (session: AuthSession) => Promise<unknown>;

// The desktop's account badge sits above the data layer; the page's start-up installs its update here.
let syncAccountBadge: BadgeSync = async () => undefined;

export function installAccountBadgeSync(sync: BadgeSync): void {
  syncAccountBadge = sync;
}

const trimmed = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

/** "<account>:<tenant>", with "anonymous" and "no-tenant" for blanks. */
export function sessionSyncKey(session: Pick<AuthSession, 'auth' | 'user' | 'tenant'>): string {
  const account = trimmed(session.auth?.account.id) || trimmed(session.user?.id) || 'anonymous';
  const tenant = trimmed(session.tenant?.currentTenantId) || trimmed(session.user?.tenantId) || 'no-tenant';
  return `${account}:${tenant}`;
}

/** The process cards follow the synchronisation: their messages may have arrived with it. */
function resyncCards(db: DbClient): Promise<unknown> {
  return resyncProcessCards({ db, hasSession: () => Boolean(readAuthSnapshot().token) }, { forceResync: true }).catch((error: unknown) =>
    console.error('[DataClient] 登入後流程卡全量同步失敗:', error),
  );
}

/**
 * Starts the synchronisation of `key` unless one runs; answers the running one. The screens hear
 * "kova:data-sync-complete" after the task step and at the end.
 */
export function startSessionSync(key: string, db: DbClient): Promise<void> {
  const scope = scopeKey(currentSessionScope());
  const existing = running.get(key);
  if (existing && existing.scope === scope) return existing.sync;
  const sync = traced('prepareSessionDataLayer.syncBffToSqlite', () => requestSessionSync(db, { onTasksSynced: emitDataSyncComplete }))
    .then(async () => {
      await resyncCards(db);
      emitDataSyncComplete();
    })
    .catch((error: unknown) => {
      forceOfflineIfAuthExpired(error);
      console.error('[DataClient] 登入後背景同步失敗:', error);
    })
    .finally(() => {
      if (running.get(key)?.sync === sync) running.delete(key);
    });
  running.set(key, { sync, scope });
  return sync;
}

/** Resolves once the database is ready; rejects only when it cannot be made active, opened or profiled. */
export async function prepareSessionDataLayer(session: AuthSession): Promise<void> {
  await syncAccountBadge(session).catch((error: unknown) => console.warn('[DataClient] badge update failed', error));
  const accountId = trimmed(session.auth?.account.id) || trimmed(session.user?.id) || null;
  await traced('prepareSessionDataLayer.setActiveAccountDb', () => setActiveAccountDb(accountId));
  const db = await traced('prepareSessionDataLayer.getDbClient', () => getDbClient());
  await traced('prepareSessionDataLayer.ensureDataProfile', () => ensureDataProfile(accountDbClient(accountId), appConfig.dataMode));
  const token = trimmed(session.auth?.token) || trimmed(session.token);
  // A page load is never signed in: boot opens the remembered account's database, and its synchronisation
  // starts with the sign-in that follows (boot and sign-in would otherwise fetch the same data twice).
  if (appConfig.dataMode !== 'real' || !token || !readAuthSnapshot().isAuthenticated) return;
  void startSessionSync(sessionSyncKey(session), db);
}
