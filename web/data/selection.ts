// Which database the page talks to. Callers hold one ActiveDbClient; every request re-derives the
// account it is for and runs against that account's database, switching when needed. Only one
// switch runs at a time.

import type { DbClient, DbParam, DbRow, DbStatement } from '@/transport/db-client';
import { ensureDataProfile, type DataProfile } from './data-profile';
import { dbTargetFor, normaliseAccountId, type DbTarget } from './db-target';
import { NativeDbClient, type InvokeCommand } from './native-db-client';
import { describeWriteFailure, type WriteFailure } from './write-failure-log';
import { noteDatabaseOpened } from './database-recovery';
import { createDiskFullRetry, isDiskFull } from './disk-full';

export interface DbSelectionDeps {
  /** True inside the desktop shell, where the native database commands exist. */
  isDesktopShell(): boolean;
  invoke: InvokeCommand;
  /** The in-page database of a plain browser. */
  createWasmClient(dbName: string): Promise<DbClient>;
  /** The signed-in account, from the auth store. */
  readCurrentAccount(): string | null | undefined;
  /** Writes are being refused for a full disk (they are kept and run again once there is space). */
  onDiskFull?(): void;
  /** Every write kept for a full disk went in. */
  onDiskSpaceBack?(): void;
}

interface Slot {
  target: DbTarget;
  client: DbClient;
  leases: number;
  onIdle: (() => void)[];
}

interface Switch {
  target: DbTarget;
  done: Promise<void>;
}

export interface InitDatabaseOptions {
  dataProfile?: DataProfile;
}

export interface DbSelection {
  activeClient: DbClient;
  getDbClient(accountId?: string | null): Promise<DbClient>;
  accountDbClient(accountId: string | null): DbClient;
  setActiveAccountDb(accountId: string | null): Promise<void>;
  initDatabase(options?: InitDatabaseOptions): Promise<void>;
}

interface Routes {
  read<T>(work: (client: DbClient) => Promise<T>): Promise<T>;
  write<T>(failure: WriteFailure, work: (client: DbClient) => Promise<T>): Promise<T>;
}

/** The client every caller holds: forwards each request to the database of its account. */
export class ActiveDbClient implements DbClient {
  constructor(private readonly routes: Routes) {}

  execute(sql: string, params: DbParam[] = []): Promise<number> {
    return this.routes.write({ operation: 'execute', sql, params }, (c) => c.execute(sql, params));
  }

  query<T extends DbRow = DbRow>(sql: string, params: DbParam[] = []): Promise<T[]> {
    return this.routes.read((c) => c.query<T>(sql, params));
  }

  queryOne<T extends DbRow = DbRow>(sql: string, params: DbParam[] = []): Promise<T | null> {
    return this.routes.read((c) => c.queryOne<T>(sql, params));
  }

  queryAll(statements: DbStatement[]): Promise<DbRow[][]> {
    return this.routes.read((c) => c.queryAll(statements));
  }

  executeBatch(statements: DbStatement[]): Promise<void> {
    return this.routes.write({ operation: 'executeBatch', statements }, (c) => c.executeBatch(statements));
  }
}

export function createDbSelection(deps: DbSelectionDeps): DbSelection {
  let current: Slot | null = null;
  let pending: Switch | null = null;
  let selectedAccount: string | null = null;
  let initialised = false;

  function defaultTarget(): DbTarget {
    return dbTargetFor(normaliseAccountId(deps.readCurrentAccount()) ?? selectedAccount);
  }

  async function openClient(target: DbTarget): Promise<DbClient> {
    if (deps.isDesktopShell()) {
      noteDatabaseOpened(await deps.invoke<unknown>('db_init', { accountId: target.accountId }));
      return new NativeDbClient(deps.invoke);
    }
    return deps.createWasmClient(target.dbName);
  }

  function whenIdle(slot: Slot): Promise<void> {
    if (slot.leases === 0) return Promise.resolve();
    return new Promise((resolve) => slot.onIdle.push(resolve));
  }

  function release(slot: Slot): void {
    slot.leases -= 1;
    if (slot.leases === 0) slot.onIdle.splice(0).forEach((resume) => resume());
  }

  async function switchTo(target: DbTarget): Promise<void> {
    const previous = current;
    // Requests already running on the former database finish there first: the native side has
    // one active database, and db_init moves every later statement to the new one.
    if (previous) await whenIdle(previous);
    const client = await openClient(target);
    current = { target, client, leases: 0, onIdle: [] };
    await previous?.client.close?.().catch(() => undefined);
  }

  function startSwitch(target: DbTarget): Switch {
    const started: Switch = { target, done: switchTo(target) };
    const clear = (): void => {
      if (pending === started) pending = null;
    };
    started.done.then(clear, clear);
    return started;
  }

  /**
   * The slot of the target's database, counted as in use until released. While a switch is under
   * way nothing new starts; afterwards the request checks its own target again.
   */
  async function acquire(target: DbTarget): Promise<Slot> {
    for (;;) {
      if (pending) {
        const waited = pending;
        try {
          await waited.done;
        } catch (error) {
          if (waited.target.dbName === target.dbName) throw error;
        }
      } else if (current && current.target.dbName === target.dbName) {
        current.leases += 1;
        return current;
      } else {
        pending = startSwitch(target);
      }
    }
  }

  async function withClient<T>(target: DbTarget, work: (client: DbClient, slot: Slot) => Promise<T>): Promise<T> {
    const slot = await acquire(target);
    try {
      return await work(slot.client, slot);
    } finally {
      release(slot);
    }
  }

  const diskFull = createDiskFullRetry({ onFull: () => deps.onDiskFull?.(), onBack: () => deps.onDiskSpaceBack?.() });

  function write<T>(target: DbTarget, failure: WriteFailure, work: (client: DbClient) => Promise<T>): Promise<T> {
    return withClient(target, async (client, slot) => {
      try {
        return await work(client);
      } catch (error) {
        console.error('[DB]', '[write-failed]', describeWriteFailure(failure, slot.target, error));
        // The caller hears of the failure as always; the write itself goes in once the disk has space again.
        if (isDiskFull(error)) diskFull.keep(() => withClient(target, (again) => work(again)));
        throw error;
      }
    });
  }

  const activeClient = new ActiveDbClient({
    read: (work) => withClient(defaultTarget(), work),
    write: (failure, work) => write(defaultTarget(), failure, work),
  });

  /** A client that stays on one account's database whatever account the stores name meanwhile. */
  function accountDbClient(accountId: string | null): DbClient {
    const target = dbTargetFor(accountId);
    return new ActiveDbClient({
      read: (work) => withClient(target, work),
      write: (failure, work) => write(target, failure, work),
    });
  }

  async function getDbClient(accountId?: string | null): Promise<DbClient> {
    const target = accountId === undefined ? defaultTarget() : dbTargetFor(accountId);
    release(await acquire(target));
    return activeClient;
  }

  async function setActiveAccountDb(accountId: string | null): Promise<void> {
    selectedAccount = normaliseAccountId(accountId);
    release(await acquire(dbTargetFor(selectedAccount)));
  }

  async function initDatabase(options: InitDatabaseOptions = {}): Promise<void> {
    if (initialised) return;
    console.info('[DB] Initializing database...');
    try {
      const client = await getDbClient();
      if (options.dataProfile) await ensureDataProfile(client, options.dataProfile);
    } catch (error) {
      console.error('[DB] Failed to initialize database:', error);
      throw error;
    }
    initialised = true;
    console.info('[DB] Database initialized');
  }

  return { activeClient, getDbClient, accountDbClient, setActiveAccountDb, initDatabase };
}
