import { describe, expect, it, vi } from 'vitest';
import { BATCH_PART_SIZE, NativeDbClient, PARTS_IN_FLIGHT, type InvokeCommand } from './native-db-client';

const NO_ROWS = { columns: [], rows: [] };

// Answers `answer`, or for db_query rows with their column names once, as the shell answers it.
function recordingInvoke(answer: unknown, rows: unknown = NO_ROWS): { invoke: InvokeCommand; calls: [string, unknown][] } {
  const calls: [string, unknown][] = [];
  const invoke = (<T>(command: string, args?: Record<string, unknown>): Promise<T> => {
    calls.push([command, args]);
    return Promise.resolve((command === 'db_query' ? rows : answer) as T);
  }) as InvokeCommand;
  return { invoke, calls };
}

const wrapped = (value: string) => ({ __kovaDbParam: 'string', encoding: 'base64', value });

describe('NativeDbClient', () => {
  it.each([
    ['execute', 'db_execute', (c: NativeDbClient) => c.execute('UPDATE t SET a = ?', ['é'])],
    ['query', 'db_query', (c: NativeDbClient) => c.query('SELECT ?', ['é'])],
    ['queryOne', 'db_query_one', (c: NativeDbClient) => c.queryOne('SELECT ?', ['é'])],
  ])('%s calls %s with sql and params', async (_op, command, run) => {
    const { invoke, calls } = recordingInvoke(null);
    await run(new NativeDbClient(invoke));
    expect(calls).toHaveLength(1);
    expect(calls[0][0]).toBe(command);
    expect((calls[0][1] as { params: unknown }).params).toEqual(['é']);
  });

  it.each([
    ['accent', 'é', 'é'],
    ['NUL and line breaks', 'a\u0000b\r\n', 'a\u0000b\r\n'],
    ['non-BMP', 'x\u{1F600}y', 'x\u{1F600}y'],
    ['a wrapper-shaped text', '{"__kovaDbParam":"string"}', '{"__kovaDbParam":"string"}'],
    ['lone high surrogate', 'a\uD800', wrapped('Ye+/vQ==')],
    ['lone low surrogate', '\uDE00', wrapped('77+9')],
  ])('%s: well-formed text travels as itself, a lone surrogate in the wrapper', async (_name, text, wire) => {
    const { invoke, calls } = recordingInvoke(1);
    await new NativeDbClient(invoke).execute('X', [text]);
    expect(calls[0][1]).toEqual({ sql: 'X', params: [wire] });
  });

  it('queryAll sends its reads as one command and answers each one\'s rows as objects', async () => {
    const { invoke, calls } = recordingInvoke([{ columns: ['id'], rows: [[1], [2]] }, { columns: ['n', 'v'], rows: [[3, 'x']] }]);
    const answers = await new NativeDbClient(invoke).queryAll([{ sql: 'SELECT id FROM t', params: [] }, { sql: 'SELECT ?', params: ['é', undefined] }]);
    expect(calls).toEqual([['db_query_all', { statements: [{ sql: 'SELECT id FROM t', params: [] }, { sql: 'SELECT ?', params: ['é', null] }] }]]);
    expect(answers).toEqual([[{ id: 1 }, { id: 2 }], [{ n: 3, v: 'x' }]]);
  });

  it('passes non-text parameters unchanged and sends undefined as null', async () => {
    const { invoke, calls } = recordingInvoke(1);
    await new NativeDbClient(invoke).execute('X', [1, 2.5, true, false, null, undefined]);
    expect(calls[0][1]).toEqual({ sql: 'X', params: [1, 2.5, true, false, null, null] });
  });

  it('sends each distinct text of a batch once, statements naming theirs by index', async () => {
    const { invoke, calls } = recordingInvoke(null);
    const client = new NativeDbClient(invoke);
    await client.executeBatch([
      { sql: 'A', params: ['x'] },
      { sql: 'B', params: [] },
      { sql: 'A', params: ['a\uD800', undefined] },
    ]);
    await client.query('C');
    expect(calls).toEqual([
      ['db_execute_batch', { sqlTexts: ['A', 'B'], statements: [[0, ['x']], [1, []], [0, [wrapped('Ye+/vQ=='), null]]] }],
      ['db_query', { sql: 'C', params: [], shape: 'columns' }],
    ]);
  });

  it('answers what the command answers and rejects with its error text', async () => {
    const rows = await new NativeDbClient(recordingInvoke(null, { columns: ['a', 'b'], rows: [[1, null], ['x', 'y']] }).invoke).query('S');
    expect(rows).toEqual([{ a: 1, b: null }, { a: 'x', b: 'y' }]);
    expect(rows.map((row) => Object.keys(row))).toEqual([['a', 'b'], ['a', 'b']]);
    expect(await new NativeDbClient(recordingInvoke({ a: 1 }).invoke).queryOne('S')).toEqual({ a: 1 });
    const failing = (() => Promise.reject('Prepare failed: no such table: x')) as InvokeCommand;
    await expect(new NativeDbClient(failing).query('S')).rejects.toBe('Prepare failed: no such table: x');
  });

  describe('order of reads and writes', () => {
    // An invoke whose answers the test releases by hand, one call at a time.
    function heldInvoke() {
      const sent: { command: string; settle: (fail?: boolean) => void }[] = [];
      const invoke = (<T>(command: string) =>
        new Promise<T>((resolve, reject) => {
          sent.push({ command, settle: (fail) => (fail ? reject('failed') : resolve((command === 'db_query' ? NO_ROWS : null) as T)) });
        })) as InvokeCommand;
      const flush = () => new Promise((r) => setTimeout(r, 0));
      return { invoke, sent, flush, commands: () => sent.map((c) => c.command) };
    }

    it.each([
      ['execute', (c: NativeDbClient) => c.execute('W')],
      ['executeBatch', (c: NativeDbClient) => c.executeBatch([{ sql: 'W', params: [] }])],
    ])('a read waits for an un-awaited %s sent before it, even a failing one', async (_op, write) => {
      for (const fail of [false, true]) {
        const { invoke, sent, flush, commands } = heldInvoke();
        const client = new NativeDbClient(invoke);
        write(client).catch(() => undefined);
        const read = client.query('R');
        await flush();
        expect(commands()).toHaveLength(1);
        sent[0].settle(fail);
        await flush();
        expect(commands()[1]).toBe('db_query');
        sent[1].settle();
        await read;
      }
    });

    it('reads go out at once beside each other, and a write is never held back', async () => {
      const { invoke, flush, commands } = heldInvoke();
      const client = new NativeDbClient(invoke);
      void client.query('R1');
      void client.queryOne('R2');
      void client.execute('W');
      await flush();
      expect(commands()).toEqual(['db_query', 'db_query_one', 'db_execute']);
    });

    it('a read waits for every earlier write, answered in any order', async () => {
      const { invoke, sent, flush, commands } = heldInvoke();
      const client = new NativeDbClient(invoke);
      void client.execute('W1');
      void client.execute('W2');
      void client.query('R');
      await flush();
      sent[1].settle();
      await flush();
      expect(commands()).toEqual(['db_execute', 'db_execute']);
      sent[0].settle();
      await flush();
      expect(commands()).toEqual(['db_execute', 'db_execute', 'db_query']);
    });
  });

  describe('a large batch in parts', () => {
    const statements = (n: number) => Array.from({ length: n }, (_, i) => ({ sql: i % 2 ? 'B' : 'A', params: [i] }));
    type Part = { sqlTexts: string[]; statements: [number, unknown[]][]; part: { id: string; index: number; count: number } };

    it('goes as parts of one id, in order, each with its own texts, carrying every statement once', async () => {
      const { invoke, calls } = recordingInvoke(null);
      const total = 2 * BATCH_PART_SIZE + 3;
      await new NativeDbClient(invoke).executeBatch(statements(total));
      const parts = calls.map(([, args]) => args as Part);
      expect(calls.every(([command]) => command === 'db_execute_batch')).toBe(true);
      expect(parts.map((p) => [p.part.index, p.part.count, p.statements.length])).toEqual([
        [0, 3, BATCH_PART_SIZE], [1, 3, BATCH_PART_SIZE], [2, 3, 3],
      ]);
      expect(new Set(parts.map((p) => p.part.id)).size).toBe(1);
      const sent = parts.flatMap((p) => p.statements.map(([index, params]) => [p.sqlTexts[index], params[0]]));
      expect(sent).toEqual(statements(total).map((s) => [s.sql, s.params[0]]));
    });

    it('a batch of one part goes as before, without a part', async () => {
      const { invoke, calls } = recordingInvoke(null);
      await new NativeDbClient(invoke).executeBatch(statements(BATCH_PART_SIZE));
      expect(calls).toHaveLength(1);
      expect(calls[0][1]).not.toHaveProperty('part');
    });

    it('keeps a few parts in flight, holds back a write issued meanwhile until the last part is sent, and a read until all are answered', async () => {
      const sent: string[] = [];
      const answers: (() => void)[] = [];
      const invoke = (<T>(command: string, args?: Record<string, unknown>) => {
        const part = (args as Partial<Part>).part;
        sent.push(part ? `part ${part.index}` : command);
        return new Promise<T>((resolve) => answers.push(() => resolve((command === 'db_query' ? NO_ROWS : null) as T)));
      }) as InvokeCommand;
      const client = new NativeDbClient(invoke);
      const batch = client.executeBatch(statements((PARTS_IN_FLIGHT + 1) * BATCH_PART_SIZE));
      void client.execute('W');
      const read = client.query('R');
      const first = Array.from({ length: PARTS_IN_FLIGHT }, (_, i) => `part ${i}`);
      await vi.waitFor(() => expect(sent).toEqual(first));
      answers[0]();
      await vi.waitFor(() => expect(sent).toEqual([...first, `part ${PARTS_IN_FLIGHT}`, 'db_execute']));
      answers.forEach((answer) => answer());
      await batch;
      await vi.waitFor(() => expect(sent.at(-1)).toBe('db_query'));
      answers.at(-1)!();
      await read;
    });

    it('fails with the first failing part once every part has answered', async () => {
      let calls = 0;
      const invoke = (<T>() => {
        calls += 1;
        return calls === 2 ? Promise.reject('invalid args `statements`') : calls === 3 ? Promise.reject('batch x is missing part 1') : Promise.resolve(null as T);
      }) as InvokeCommand;
      await expect(new NativeDbClient(invoke).executeBatch(statements(3 * BATCH_PART_SIZE))).rejects.toBe('invalid args `statements`');
      expect(calls).toBe(3);
    });
  });
});
