// What the log keeps of a failed write: the statements and the shape of their parameters —
// types and lengths, never the values, which may hold messages, tokens or personal data.

import type { DbParam, DbStatement } from '@/transport/db-client';
import type { DbTarget } from './db-target';
import { unpairedSurrogateIndexes } from './text-params';

export interface ParamDescription {
  index: number;
  type: string;
  length?: number;
  hasInvalidUtf16?: boolean;
  invalidUtf16Indexes?: number[];
}

export function describeParams(params: DbParam[]): ParamDescription[] {
  return params.map((value, index) => {
    if (value === null) return { index, type: 'null' };
    if (typeof value !== 'string') return { index, type: typeof value };
    const invalid = unpairedSurrogateIndexes(value);
    return {
      index,
      type: 'string',
      length: value.length,
      hasInvalidUtf16: invalid.length > 0,
      invalidUtf16Indexes: invalid,
    };
  });
}

export type WriteFailure =
  | { operation: 'execute'; sql: string; params: DbParam[] }
  | { operation: 'executeBatch'; statements: DbStatement[] };

export function describeWriteFailure(failure: WriteFailure, target: DbTarget | null, error: unknown): Record<string, unknown> {
  const base = { operation: failure.operation, dbName: target?.dbName ?? null, accountId: target?.accountId ?? null, error };
  if (failure.operation === 'execute') {
    return { ...base, sql: failure.sql, params: describeParams(failure.params) };
  }
  return {
    ...base,
    statementCount: failure.statements.length,
    statements: failure.statements.map((s, index) => ({ index, sql: s.sql, params: describeParams(s.params) })),
  };
}
