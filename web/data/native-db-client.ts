// DbClient of the desktop shell: every statement goes to the native database commands.

import type { DbClient, DbParam, DbRow, DbStatement } from './db-client';
import { wrapTextParam, type WrappedTextParam } from './text-params';

/** Calls one native command with its arguments and answers its JSON result. */
export type InvokeCommand = <T>(command: string, args?: Record<string, unknown>) => Promise<T>;

type WireParam = Exclude<DbParam, string | undefined> | WrappedTextParam;

/** Text is wrapped; undefined travels as null; everything else passes unchanged. */
export function toWireParams(params: DbParam[]): WireParam[] {
  return params.map((value) => {
    if (typeof value === 'string') return wrapTextParam(value);
    return value === undefined ? null : value;
  });
}

export class NativeDbClient implements DbClient {
  constructor(private readonly invoke: InvokeCommand) {}

  execute(sql: string, params: DbParam[] = []): Promise<number> {
    return this.invoke<number>('db_execute', { sql, params: toWireParams(params) });
  }

  query<T extends DbRow = DbRow>(sql: string, params: DbParam[] = []): Promise<T[]> {
    return this.invoke<T[]>('db_query', { sql, params: toWireParams(params) });
  }

  queryOne<T extends DbRow = DbRow>(sql: string, params: DbParam[] = []): Promise<T | null> {
    return this.invoke<T | null>('db_query_one', { sql, params: toWireParams(params) });
  }

  async executeBatch(statements: DbStatement[]): Promise<void> {
    await this.invoke<null>('db_execute_batch', {
      statements: statements.map((s) => ({ sql: s.sql, params: toWireParams(s.params) })),
    });
  }
}
