// After a (re)connection, a return to the foreground or the network coming back, one recovery brings the
// page up to date: the offline queue is replayed through the local delivery, then chat rooms, tasks, memos
// and customers are refreshed from the backend, what happened is recorded in the account database, and the
// screens are told. One run at a time; a trigger that arrives during a run is remembered and runs once
// more afterwards, and unforced triggers within a second of the last start are dropped.
import type { ConnectionStateChange } from './socket-session';
import type { OfflineReplayer } from './offline-replay';

const TAG = '[Realtime]';
export const RECOVERY_COOLDOWN_MS = 1000;

export type RecoveryReason = 'socket-connect' | 'socket-reconnect' | 'authenticated-startup' | 'foreground' | 'network-online' | 'disk-space-back';

export interface RecoveryContext {
  onlineId: string;
  tenantId: string;
}

export type RefreshEntity = 'chat-room-refresh' | 'task-refresh' | 'todo-refresh' | 'crm-refresh';

export interface RecoveryRefresh {
  entity: RefreshEntity;
  run(): Promise<unknown>;
}

/** Where a run records itself: the account database of the session the run started in. */
export interface RecoveryRecords {
  setMetadata(entity: string, lastSyncAt: number, version: string): Promise<void>;
  addQueueRow(entity: string, entityId: string, payload: Record<string, unknown>): Promise<void>;
}

export interface RecoveryDeps {
  getContext(): RecoveryContext | null;
  replayer: OfflineReplayer;
  /** The domain refreshes, chat rooms first. */
  refreshes(): RecoveryRefresh[];
  openRecords(): RecoveryRecords;
  dispatchComplete(): void;
  now?(): number;
}

/** Whether a trigger may start a run now: forced ones always, others only once the cooldown after the last start passed. */
export function outsideCooldown(force: boolean, lastStart: number, now: number): boolean {
  return force || lastStart === 0 || now - lastStart >= RECOVERY_COOLDOWN_MS;
}

const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));

interface Pending {
  reason: RecoveryReason;
  /** Asked for by a forced trigger: its reason stands, whatever unforced trigger comes after it. */
  forced: boolean;
  promise: Promise<void>;
}

export function createRecoveryCoordinator(deps: RecoveryDeps) {
  const now = deps.now ?? Date.now;
  let inFlight: Promise<void> | null = null;
  let pending: Pending | null = null;
  let lastStart = 0;
  let cleanOnly = false;
  // A reset makes runs of the former session forget that they were the run in flight.
  let generation = 0;

  async function run(reason: RecoveryReason, context: RecoveryContext, startedAt: number): Promise<void> {
    const clean = cleanOnly;
    cleanOnly = false;
    console.info(TAG, 'start socket recovery', {
      runId: `socket-recovery-${startedAt}`,
      reason,
      onlineId: context.onlineId,
      tenantId: context.tenantId,
      cleanOnly: clean,
    });
    const records = deps.openRecords();
    await records.setMetadata('socket.recovery.lastConnectAt', startedAt, reason);
    if (clean) {
      await deps.replayer.cleanOnly(context.onlineId);
      await records.setMetadata('socket.recovery.lastRunAt', now(), `${reason}:clean-only`);
      return;
    }
    const queueRow = (entity: string, entityId: string, payload: Record<string, unknown>) =>
      records.addQueueRow(entity, entityId, payload).catch((error: unknown) => console.error(TAG, 'error record sync queue row', { entity, error }));

    let mark = 0;
    try {
      mark = (await deps.replayer.replay(context.onlineId, context.tenantId)).lastRefreshTime;
    } catch (error) {
      console.error(TAG, 'error offline replay failed', error);
      await queueRow('offline-replay', context.onlineId, { reason, tenantId: context.tenantId });
    }
    if (mark > 0) await records.setMetadata(`socket.recovery.lastOfflineRefreshTime.${context.onlineId}`, mark, reason);

    const refreshes = deps.refreshes().filter((r) => !(reason === 'authenticated-startup' && r.entity === 'chat-room-refresh'));
    await Promise.all(
      refreshes.map((refresh) =>
        refresh.run().catch(async (error: unknown) => {
          console.error(TAG, 'error recovery domain refresh failed', { entity: refresh.entity, error });
          await queueRow(refresh.entity, context.tenantId, { reason, onlineId: context.onlineId, error: errorText(error) });
        }),
      ),
    );
    await records.setMetadata('socket.recovery.lastRunAt', now(), reason);
    deps.dispatchComplete();
  }

  function start(reason: RecoveryReason): Promise<void> {
    const context = deps.getContext();
    if (!context) return Promise.resolve();
    const startedAt = now();
    lastStart = startedAt;
    const own = generation;
    const current = run(reason, context, startedAt);
    inFlight = current;
    const settle = () => {
      if (own !== generation || inFlight !== current) return;
      inFlight = null;
    };
    current.then(settle, settle);
    return current;
  }

  /**
   * The run that serves a trigger arriving while one is under way: one more run after it, shared by every such
   * trigger. It runs for the newest reason, unless a forced trigger asked for it: the reconnect a forced
   * trigger itself causes does not take its reason away.
   */
  function remember(reason: RecoveryReason, force: boolean, running: Promise<void>): Promise<void> {
    if (pending) {
      if (force || !pending.forced) pending.reason = reason;
      pending.forced ||= force;
      return pending.promise;
    }
    const own = generation;
    const entry: Pending = { reason, forced: force, promise: Promise.resolve() };
    entry.promise = running
      .catch(() => undefined)
      .then(() => {
        if (pending === entry) pending = null;
        return own === generation ? start(entry.reason) : undefined;
      });
    pending = entry;
    return entry.promise;
  }

  return {
    trigger(reason: RecoveryReason, force = false): Promise<void> {
      if (!deps.getContext()) return Promise.resolve();
      const allowed = outsideCooldown(force, lastStart, now());
      if (inFlight) return allowed ? remember(reason, force, inFlight) : inFlight;
      return allowed ? start(reason) : Promise.resolve();
    },
    armCleanOnly(): void {
      cleanOnly = true;
    },
    reset(): void {
      generation += 1;
      inFlight = null;
      pending = null;
      lastStart = 0;
      cleanOnly = false;
    },
  };
}

export type RecoveryCoordinator = ReturnType<typeof createRecoveryCoordinator>;

let coordinator: RecoveryCoordinator | null = null;

/** Installed by the data layer at start-up; triggers before that do nothing. */
export function installSocketRecovery(deps: RecoveryDeps): RecoveryCoordinator {
  coordinator = createRecoveryCoordinator(deps);
  return coordinator;
}

export function triggerSocketRecovery(reason: RecoveryReason, force = false): Promise<void> {
  return coordinator?.trigger(reason, force) ?? Promise.resolve();
}

/** The next run only empties the offline queue (a fresh login has just synchronised everything). */
export function armNextSocketRecoveryAsCleanOnly(): void {
  coordinator?.armCleanOnly();
}

export function resetSocketRecoveryCoordinator(): void {
  coordinator?.reset();
}

/** The connection-state trigger: every change to "connected" starts a recovery (unforced). */
export function recoveryTriggerOf(change: ConnectionStateChange): RecoveryReason | null {
  if (change.current !== 'connected') return null;
  return change.previous === 'reconnecting' ? 'socket-reconnect' : 'socket-connect';
}

export function subscribeRecoveryToConnection(session: { subscribeConnectionState(listener: (change: ConnectionStateChange) => void): () => void }): () => void {
  return session.subscribeConnectionState((change) => {
    const reason = recoveryTriggerOf(change);
    if (!reason) return;
    triggerSocketRecovery(reason).catch((error: unknown) => console.error(TAG, 'error socket recovery failed', { reason, error }));
  });
}
