// @vitest-environment node
// The recovery coordinator over a real account database file: when a trigger runs, what a run records, and
// what a failing step leaves behind.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import { createRecoveryCoordinator, outsideCooldown, recoveryTriggerOf, type RecoveryRefresh } from '@/transport/socket/recovery';
import type { OfflineReplayer } from '@/transport/socket/offline-replay';
import { FileDbClient, sqliteRows } from '../testing/file-db-client';
import { installSessionScopeSource } from '../sync/session-pin';
import { recoveryRecords } from './recovery-records';

test.each([
  ['first trigger ever', false, 0, 5_000, true],
  ['500 ms after the last start', false, 4_500, 5_000, false],
  ['just at the cooldown', false, 4_000, 5_000, true],
  ['forced 500 ms after', true, 4_500, 5_000, true],
])('cooldown: %s', (_name, force, lastStart, now, runs) => {
  expect(outsideCooldown(force, lastStart, now)).toBe(runs);
});

test.each([
  [{ current: 'connected', previous: 'reconnecting' }, 'socket-reconnect'],
  [{ current: 'connected', previous: 'connecting' }, 'socket-connect'],
  [{ current: 'disconnected', previous: 'connected' }, null],
] as const)('connection change %o triggers %s', (change, reason) => {
  expect(recoveryTriggerOf(change)).toBe(reason);
});

describe('runs', () => {
  let db: FileDbClient;
  let clock: number;
  let events: number;
  let replays: number;
  let cleans: number;
  let gate: Promise<void> | null;
  let failing: Set<string>;
  let refreshed: string[];

  const replayer: OfflineReplayer = {
    replay: async () => {
      replays += 1;
      await gate;
      return { handledCount: 0, lastRefreshTime: 42 };
    },
    cleanOnly: async () => {
      cleans += 1;
      return 42;
    },
  };

  const refreshes = (): RecoveryRefresh[] =>
    (['chat-room-refresh', 'task-refresh', 'todo-refresh', 'crm-refresh'] as const).map((entity) => ({
      entity,
      run: async () => {
        refreshed.push(entity);
        if (failing.has(entity)) throw new Error(`${entity} is down`);
      },
    }));

  const coordinator = () =>
    createRecoveryCoordinator({
      getContext: () => ({ onlineId: 'online-1', tenantId: 'tenant-1' }),
      replayer,
      refreshes,
      openRecords: () => recoveryRecords(db),
      dispatchComplete: () => (events += 1),
      now: () => clock,
    });

  beforeEach(async () => {
    db = await FileDbClient.open(join(mkdtempSync(join(tmpdir(), 'kova-recovery-')), 'kova-acc.db'), { saveEachWrite: true });
    installSessionScopeSource(() => ({ accountId: 'acc-1', tenantId: 'tenant-1', dataProfile: 'real' }));
    clock = 10_000;
    events = replays = cleans = 0;
    gate = null;
    failing = new Set();
    refreshed = [];
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    installSessionScopeSource(null);
    vi.restoreAllMocks();
  });

  it('a reconnect 500 ms after a run started starts nothing; a forced trigger does', async () => {
    const c = coordinator();
    await c.trigger('socket-connect');
    clock += 500;
    await c.trigger('socket-reconnect');
    expect(replays).toBe(1);
    await c.trigger('network-online', true);
    expect(replays).toBe(2);
  });

  it('a trigger during a run is remembered and runs once more afterwards, however many arrive', async () => {
    const c = coordinator();
    let open!: () => void;
    gate = new Promise((resolve) => (open = resolve));
    const first = c.trigger('socket-connect');
    clock += 2_000;
    const second = c.trigger('foreground');
    const third = c.trigger('network-online', true);
    gate = null;
    open();
    await Promise.all([first, second, third]);
    expect(replays).toBe(2);
    expect(events).toBe(2);
  });

  it('the run a forced trigger asked for keeps its reason when the reconnect it caused comes before the run', async () => {
    const c = coordinator();
    let open!: () => void;
    gate = new Promise((resolve) => (open = resolve));
    const first = c.trigger('socket-connect');
    clock += 2_000;
    const forced = c.trigger('network-online', true);
    const reconnect = c.trigger('socket-reconnect');
    gate = null;
    open();
    await Promise.all([first, forced, reconnect]);
    expect(sqliteRows(db.file, "SELECT last_sync_version FROM sync_metadata WHERE entity = 'socket.recovery.lastRunAt'")).toEqual([{ last_sync_version: 'network-online' }]);
  });

  it('records the run in sync_metadata and ends with the event', async () => {
    await coordinator().trigger('socket-reconnect');
    expect(sqliteRows(db.file, 'SELECT entity, last_sync_at, last_sync_version FROM sync_metadata ORDER BY entity')).toEqual([
      { entity: 'socket.recovery.lastConnectAt', last_sync_at: 10_000, last_sync_version: 'socket-reconnect' },
      { entity: 'socket.recovery.lastOfflineRefreshTime.online-1', last_sync_at: 42, last_sync_version: 'socket-reconnect' },
      { entity: 'socket.recovery.lastRunAt', last_sync_at: 10_000, last_sync_version: 'socket-reconnect' },
    ]);
    expect(events).toBe(1);
    expect(refreshed.sort()).toEqual(['chat-room-refresh', 'crm-refresh', 'task-refresh', 'todo-refresh']);
  });

  it('a failing refresh leaves one sync_queue row and the run still ends with the event', async () => {
    failing.add('crm-refresh');
    await coordinator().trigger('foreground');
    expect(sqliteRows(db.file, 'SELECT entity, entity_id, operation, payload, synced_at, retry_count FROM sync_queue')).toEqual([
      {
        entity: 'crm-refresh',
        entity_id: 'tenant-1',
        operation: 'retry',
        payload: JSON.stringify({ reason: 'foreground', onlineId: 'online-1', error: 'crm-refresh is down' }),
        synced_at: null,
        retry_count: 0,
      },
    ]);
    expect(events).toBe(1);
  });

  it('an armed run only cleans, whatever triggered it, and announces nothing; the next one replays', async () => {
    const c = coordinator();
    c.armCleanOnly();
    await c.trigger('authenticated-startup', true);
    expect([cleans, replays, events, refreshed.length]).toEqual([1, 0, 0, 0]);
    expect(sqliteRows(db.file, "SELECT last_sync_version FROM sync_metadata WHERE entity = 'socket.recovery.lastRunAt'")).toEqual([
      { last_sync_version: 'authenticated-startup:clean-only' },
    ]);
    await c.trigger('authenticated-startup', true);
    expect(replays).toBe(1);
    expect(refreshed.sort()).toEqual(['crm-refresh', 'task-refresh', 'todo-refresh']);
  });

  it('a reset forgets the cooldown and the clean-only mark', async () => {
    const c = coordinator();
    await c.trigger('socket-connect');
    c.armCleanOnly();
    c.reset();
    await c.trigger('socket-connect');
    expect([replays, cleans]).toEqual([2, 0]);
  });
});
