// A synchronisation run or a repository call belongs to the session it started in: the account whose
// database it writes, the tenant whose rows it fetched and the data profile they were written under.
// A pinned client refuses every statement once the session moved on, so a late run never writes the
// previous team's rows into the new team's tables (or into another account's database).

import type { DbClient, DbParam, DbRow, DbStatement } from '@/transport/db-client';
import { isTeamChanged } from '@/transport/team-pin';

export interface SessionScope {
  accountId: string | null;
  tenantId: string | null;
  dataProfile: string;
}

const EMPTY_SCOPE: SessionScope = { accountId: null, tenantId: null, dataProfile: 'real' };

let readScope: () => SessionScope = () => EMPTY_SCOPE;

/** The session layer names the signed-in account, the current tenant and the data mode through this reader. */
export function installSessionScopeSource(reader: (() => SessionScope) | null): void {
  readScope = reader ?? (() => EMPTY_SCOPE);
}

const blankless = (value: string | null | undefined): string | null => (typeof value === 'string' && value.trim() ? value.trim() : null);

export function currentSessionScope(): SessionScope {
  try {
    const scope = readScope();
    return { accountId: blankless(scope.accountId), tenantId: blankless(scope.tenantId), dataProfile: scope.dataProfile || 'real' };
  } catch {
    return EMPTY_SCOPE;
  }
}

export function sameScope(a: SessionScope, b: SessionScope): boolean {
  return a.accountId === b.accountId && a.tenantId === b.tenantId && a.dataProfile === b.dataProfile;
}

/** The text key of a scope, for single-flight and cache keys. */
export function scopeKey(scope: SessionScope): string {
  return JSON.stringify([scope.accountId, scope.tenantId, scope.dataProfile]);
}

/** Raised by a pinned client once the session changed; runs treat it as a quiet stop. */
export class SessionChangedError extends Error {
  constructor() {
    super('session changed; the run stopped without writing');
    this.name = 'SessionChangedError';
  }
}

/** A session change seen by the database pin, or by the transport (a request of the previous team dropped). */
export function isSessionChanged(error: unknown): boolean {
  return error instanceof SessionChangedError || isTeamChanged(error);
}

export interface PinnedDb extends DbClient {
  readonly scope: SessionScope;
  /** True while the session is still the one the client was pinned to. */
  isCurrent(): boolean;
  /** Throws SessionChangedError when the session moved on (call after a backend answer, before using it). */
  assertCurrent(): void;
}

/**
 * Pins `base` to `scope` (the current session by default). The check runs in the same tick as the
 * forwarded call, and the database selection reads the account in that tick too, so a statement that
 * passes the check goes to the pinned account's database.
 */
export function pinDbClient(base: DbClient, scope: SessionScope = currentSessionScope()): PinnedDb {
  const isCurrent = (): boolean => sameScope(scope, currentSessionScope());
  const assertCurrent = (): void => {
    if (!isCurrent()) throw new SessionChangedError();
  };
  return {
    scope,
    isCurrent,
    assertCurrent,
    async execute(sql: string, params?: DbParam[]) {
      assertCurrent();
      return base.execute(sql, params);
    },
    async query<T extends DbRow = DbRow>(sql: string, params?: DbParam[]) {
      assertCurrent();
      return base.query<T>(sql, params);
    },
    async queryOne<T extends DbRow = DbRow>(sql: string, params?: DbParam[]) {
      assertCurrent();
      return base.queryOne<T>(sql, params);
    },
    async executeBatch(statements: DbStatement[]) {
      assertCurrent();
      return base.executeBatch(statements);
    },
    async queryAll(statements: DbStatement[]) {
      assertCurrent();
      return base.queryAll(statements);
    },
  };
}

/** Runs `work`; a session change ends it quietly with `undefined`, every other failure passes through. */
export async function stopQuietlyOnSessionChange<T>(tag: string, work: () => Promise<T>): Promise<T | undefined> {
  try {
    return await work();
  } catch (error) {
    if (!isSessionChanged(error)) throw error;
    console.info(tag, 'session changed; stopped without writing');
    return undefined;
  }
}
