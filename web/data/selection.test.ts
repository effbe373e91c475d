import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DbClient } from '@/transport/db-client';
import type { InvokeCommand } from './native-db-client';
import { createDbSelection, type DbSelectionDeps } from './selection';

interface Deferred {
  promise: Promise<void>;
  resolve: () => void;
  reject: (error: unknown) => void;
}

function deferred(): Deferred {
  let resolve!: () => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/**
 * The native side as the page sees it: one active database that db_init moves; statements run
 * against whatever database is active when they arrive. Calls can be held back to interleave.
 */
function fakeShell() {
  let active = 'kova';
  const log: string[] = [];
  const holds = new Map<string, Deferred>();
  const failures = new Map<string, string>();
  const hold = (key: string): Deferred => {
    const d = deferred();
    holds.set(key, d);
    return d;
  };
  const invoke = (async <T>(command: string, args?: Record<string, unknown>): Promise<T> => {
    const key = command === 'db_init' ? `db_init:${String(args?.accountId)}` : `${command}:${String(args?.sql)}`;
    log.push(key);
    await holds.get(key)?.promise;
    if (failures.has(key)) throw failures.get(key);
    if (command === 'db_init') {
      active = args?.accountId ? `kova-${String(args.accountId)}` : 'kova';
      return null as T;
    }
    const ran = `${String(args?.sql)}@${active}`;
    log.push(ran);
    if (command === 'db_query') return { columns: ['db'], rows: [[active]] } as T;
    if (command === 'db_execute' && String(args?.sql).startsWith('FAIL')) throw 'Execute failed: boom';
    return 1 as T;
  }) as InvokeCommand;
  return { invoke, log, hold, failures, activeDb: () => active };
}

function desktopSelection(shell: ReturnType<typeof fakeShell>, account: { id: string | null }) {
  const deps: DbSelectionDeps = {
    isDesktopShell: () => true,
    invoke: shell.invoke,
    createWasmClient: () => Promise.reject(new Error('not in a browser')),
    readCurrentAccount: () => account.id,
  };
  return createDbSelection(deps);
}

const inits = (log: string[]) => log.filter((l) => l.startsWith('db_init'));

afterEach(() => vi.restoreAllMocks());

describe('database selection in the desktop shell', () => {
  it('selects the sanitised account on setActiveAccountDb', async () => {
    const shell = fakeShell();
    const selection = desktopSelection(shell, { id: null });
    await selection.setActiveAccountDb(' a b ');
    expect(inits(shell.log)).toEqual(['db_init:a_b']);
    expect(await selection.activeClient.query('S')).toEqual([{ db: 'kova-a_b' }]);
  });

  it.each([
    ['no argument, no account', [], 'db_init:null'],
    ['explicit null', [null], 'db_init:null'],
    ['explicit id', ['x'], 'db_init:x'],
  ])('getDbClient with %s', async (_name, args, init) => {
    const shell = fakeShell();
    const selection = desktopSelection(shell, { id: null });
    await selection.getDbClient(...(args as [string | null]));
    expect(inits(shell.log)).toEqual([init]);
  });

  it('prefers the signed-in account to the selected one', async () => {
    const shell = fakeShell();
    const account = { id: null as string | null };
    const selection = desktopSelection(shell, account);
    await selection.setActiveAccountDb('picked');
    expect(await selection.activeClient.query('S')).toEqual([{ db: 'kova-picked' }]);
    account.id = ' signed ';
    expect(await selection.activeClient.query('S')).toEqual([{ db: 'kova-signed' }]);
    account.id = null;
    expect(await selection.activeClient.query('S')).toEqual([{ db: 'kova-picked' }]);
  });

  it('two requests during one switch cause one db_init', async () => {
    const shell = fakeShell();
    const held = shell.hold('db_init:a');
    const selection = desktopSelection(shell, { id: 'a' });
    const first = selection.getDbClient();
    const second = selection.getDbClient();
    held.resolve();
    await Promise.all([first, second]);
    expect(inits(shell.log)).toEqual(['db_init:a']);
  });

  it('a request made during a switch runs against the account it was made for', async () => {
    const shell = fakeShell();
    const account = { id: 'a' as string | null };
    const held = shell.hold('db_init:a');
    const selection = desktopSelection(shell, account);
    const forA = selection.activeClient.query('QA');
    await Promise.resolve();
    account.id = 'b';
    const forB = selection.activeClient.query('QB');
    held.resolve();
    expect(await forA).toEqual([{ db: 'kova-a' }]);
    expect(await forB).toEqual([{ db: 'kova-b' }]);
  });

  it('a switch waits for requests still running on the former database', async () => {
    const shell = fakeShell();
    const account = { id: 'a' as string | null };
    const selection = desktopSelection(shell, account);
    await selection.getDbClient();
    const slow = shell.hold('db_query:SLOW');
    const running = selection.activeClient.query('SLOW');
    await vi.waitFor(() => expect(shell.log).toContain('db_query:SLOW'));
    account.id = 'b';
    const after = selection.activeClient.query('AFTER');
    await Promise.resolve();
    expect(inits(shell.log)).toEqual(['db_init:a']);
    slow.resolve();
    expect(await running).toEqual([{ db: 'kova-a' }]);
    expect(await after).toEqual([{ db: 'kova-b' }]);
    expect(shell.log).toEqual(['db_init:a', 'db_query:SLOW', 'SLOW@kova-a', 'db_init:b', 'db_query:AFTER', 'AFTER@kova-b']);
  });

  it('A → B → A switches each time and runs each request on its own database', async () => {
    const shell = fakeShell();
    const account = { id: 'a' as string | null };
    const selection = desktopSelection(shell, account);
    const seen: unknown[] = [];
    for (const id of ['a', 'b', 'a']) {
      account.id = id;
      seen.push(await selection.activeClient.query('S'));
    }
    expect(seen).toEqual([[{ db: 'kova-a' }], [{ db: 'kova-b' }], [{ db: 'kova-a' }]]);
    expect(inits(shell.log)).toEqual(['db_init:a', 'db_init:b', 'db_init:a']);
  });

  it('a failed switch keeps the former database and rejects the request', async () => {
    const shell = fakeShell();
    const account = { id: 'a' as string | null };
    const selection = desktopSelection(shell, account);
    await selection.getDbClient();
    shell.failures.set('db_init:bad', 'Failed to open database: disk');
    await expect(selection.getDbClient('bad')).rejects.toBe('Failed to open database: disk');
    expect(await selection.activeClient.query('S')).toEqual([{ db: 'kova-a' }]);
    expect(inits(shell.log)).toEqual(['db_init:a', 'db_init:bad']);
  });

  it('logs a failed write with the shape of its parameters, never their values', async () => {
    const shell = fakeShell();
    const selection = desktopSelection(shell, { id: 'a' });
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(selection.activeClient.execute('FAIL ?', ['secret\uD800', 7, null, true])).rejects.toBe('Execute failed: boom');
    expect(error).toHaveBeenCalledTimes(1);
    const [tag, text, entry] = error.mock.calls[0];
    expect([tag, text]).toEqual(['[DB]', '[write-failed]']);
    expect(entry).toEqual({
      operation: 'execute',
      dbName: 'kova-a',
      accountId: 'a',
      error: 'Execute failed: boom',
      sql: 'FAIL ?',
      params: [
        { index: 0, type: 'string', length: 7, hasInvalidUtf16: true, invalidUtf16Indexes: [6] },
        { index: 1, type: 'number' },
        { index: 2, type: 'null' },
        { index: 3, type: 'boolean' },
      ],
    });
    expect(JSON.stringify(entry)).not.toContain('secret');
  });

  it('does not log failed reads', async () => {
    const shell = fakeShell();
    const selection = desktopSelection(shell, { id: 'a' });
    shell.failures.set('db_query:BAD', 'Prepare failed: x');
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(selection.activeClient.query('BAD')).rejects.toBe('Prepare failed: x');
    expect(error).not.toHaveBeenCalled();
  });

  it('initDatabase runs once after success and again after a failure', async () => {
    const shell = fakeShell();
    const selection = desktopSelection(shell, { id: 'a' });
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    shell.failures.set('db_init:a', 'Failed to open database');
    await expect(selection.initDatabase({ dataProfile: 'real' })).rejects.toBe('Failed to open database');
    shell.failures.clear();
    await selection.initDatabase({ dataProfile: 'real' });
    await selection.initDatabase({ dataProfile: 'real' });
    expect(inits(shell.log)).toEqual(['db_init:a', 'db_init:a']);
    expect(shell.log.filter((l) => l.startsWith('db_query_one'))).toHaveLength(1);
  });
});

describe('database selection in a browser', () => {
  it('creates an in-page client per target and closes the former one', async () => {
    const made: { dbName: string; close: ReturnType<typeof vi.fn> }[] = [];
    const account = { id: 'a' as string | null };
    const selection = createDbSelection({
      isDesktopShell: () => false,
      invoke: () => Promise.reject(new Error('no shell')),
      createWasmClient: async (dbName) => {
        const client = {
          dbName,
          close: vi.fn(() => Promise.reject(new Error('ignored'))),
          query: async () => [{ dbName }],
        };
        made.push(client);
        return client as unknown as DbClient;
      },
      readCurrentAccount: () => account.id,
    });
    expect(await selection.activeClient.query('S')).toEqual([{ dbName: 'kova-a' }]);
    account.id = null;
    expect(await selection.activeClient.query('S')).toEqual([{ dbName: 'kova' }]);
    expect(made.map((m) => m.dbName)).toEqual(['kova-a', 'kova']);
    expect(made[0].close).toHaveBeenCalledTimes(1);
    expect(made[1].close).not.toHaveBeenCalled();
  });
});
