// DbClient of the desktop shell: every statement goes to the native database commands.

import type { DbClient, DbParam, DbRow, DbStatement } from './db-client';
import { isWellFormedText, wrapTextParam, type WrappedTextParam } from './text-params';

/** Calls one native command with its arguments and answers its JSON result. */
export type InvokeCommand = <T>(command: string, args?: Record<string, unknown>) => Promise<T>;

type WireParam = Exclude<DbParam, undefined> | WrappedTextParam;

/** Well-formed text travels as itself, text with a lone surrogate in the wrapper; undefined as null. */
export function toWireParams(params: DbParam[]): WireParam[] {
  return params.map((value) => {
    if (typeof value === 'string') return isWellFormedText(value) ? value : wrapTextParam(value);
    return value === undefined ? null : value;
  });
}

/**
 * A batch on the wire: each distinct statement text once in `sqlTexts`, each statement as the pair
 * of its text's index and its parameters. Sync batches repeat two or three texts thousands of
 * times, and the text was half of what the page had to encode and the shell to read.
 */
export function toWireBatch(statements: DbStatement[]): { sqlTexts: string[]; statements: [number, WireParam[]][] } {
  const sqlTexts: string[] = [];
  const indexOf = new Map<string, number>();
  const wire = statements.map((s): [number, WireParam[]] => {
    let index = indexOf.get(s.sql);
    if (index === undefined) {
      index = sqlTexts.push(s.sql) - 1;
      indexOf.set(s.sql, index);
    }
    return [index, toWireParams(s.params)];
  });
  return { sqlTexts, statements: wire };
}

const ignore = (): void => undefined;

export class NativeDbClient implements DbClient {
  // Natively, reads run beside the one writing lane. A read therefore waits here for the writes
  // this client sent before it, or it could overtake a write the caller did not await.
  private writesInFlight = 0;
  private writesSettled: Promise<void> = Promise.resolve();

  constructor(private readonly invoke: InvokeCommand) {}

  execute(sql: string, params: DbParam[] = []): Promise<number> {
    return this.write<number>('db_execute', { sql, params: toWireParams(params) });
  }

  query<T extends DbRow = DbRow>(sql: string, params: DbParam[] = []): Promise<T[]> {
    return this.read<T[]>('db_query', { sql, params: toWireParams(params) });
  }

  queryOne<T extends DbRow = DbRow>(sql: string, params: DbParam[] = []): Promise<T | null> {
    return this.read<T | null>('db_query_one', { sql, params: toWireParams(params) });
  }

  async executeBatch(statements: DbStatement[]): Promise<void> {
    await this.write<null>('db_execute_batch', toWireBatch(statements));
  }

  private write<T>(command: string, args: Record<string, unknown>): Promise<T> {
    const sent = this.invoke<T>(command, args);
    this.writesInFlight += 1;
    this.writesSettled = Promise.all([this.writesSettled, sent.then(ignore, ignore)]).then(() => {
      this.writesInFlight -= 1;
    });
    return sent;
  }

  private async read<T>(command: string, args: Record<string, unknown>): Promise<T> {
    if (this.writesInFlight > 0) await this.writesSettled;
    return this.invoke<T>(command, args);
  }
}
