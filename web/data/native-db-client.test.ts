import { describe, expect, it } from 'vitest';
import { NativeDbClient, type InvokeCommand } from './native-db-client';

function recordingInvoke(answer: unknown): { invoke: InvokeCommand; calls: [string, unknown][] } {
  const calls: [string, unknown][] = [];
  const invoke = (<T>(command: string, args?: Record<string, unknown>): Promise<T> => {
    calls.push([command, args]);
    return Promise.resolve(answer as T);
  }) as InvokeCommand;
  return { invoke, calls };
}

const wrapped = (value: string) => ({ __kovaDbParam: 'string', encoding: 'base64', value });

describe('NativeDbClient', () => {
  it.each([
    ['execute', 'db_execute', (c: NativeDbClient) => c.execute('UPDATE t SET a = ?', ['é'])],
    ['query', 'db_query', (c: NativeDbClient) => c.query('SELECT ?', ['é'])],
    ['queryOne', 'db_query_one', (c: NativeDbClient) => c.queryOne('SELECT ?', ['é'])],
  ])('%s calls %s with sql and wrapped params', async (_op, command, run) => {
    const { invoke, calls } = recordingInvoke(null);
    await run(new NativeDbClient(invoke));
    expect(calls).toHaveLength(1);
    expect(calls[0][0]).toBe(command);
    expect((calls[0][1] as { params: unknown }).params).toEqual([wrapped('w6k=')]);
  });

  it('passes non-text parameters unchanged and sends undefined as null', async () => {
    const { invoke, calls } = recordingInvoke(1);
    await new NativeDbClient(invoke).execute('X', [1, 2.5, true, false, null, undefined, 'a\uD800']);
    expect(calls[0][1]).toEqual({ sql: 'X', params: [1, 2.5, true, false, null, null, wrapped('Ye+/vQ==')] });
  });

  it('sends a batch as objects with sql and params, and defaults params to an empty list', async () => {
    const { invoke, calls } = recordingInvoke(null);
    const client = new NativeDbClient(invoke);
    await client.executeBatch([
      { sql: 'A', params: ['x'] },
      { sql: 'B', params: [] },
    ]);
    await client.query('C');
    expect(calls).toEqual([
      ['db_execute_batch', { statements: [{ sql: 'A', params: [wrapped('eA==')] }, { sql: 'B', params: [] }] }],
      ['db_query', { sql: 'C', params: [] }],
    ]);
  });

  it('answers what the command answers and rejects with its error text', async () => {
    expect(await new NativeDbClient(recordingInvoke([{ a: 1 }]).invoke).query('S')).toEqual([{ a: 1 }]);
    const failing = (() => Promise.reject('Prepare failed: no such table: x')) as InvokeCommand;
    await expect(new NativeDbClient(failing).query('S')).rejects.toBe('Prepare failed: no such table: x');
  });
});
