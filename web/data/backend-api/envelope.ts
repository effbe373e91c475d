// One backend operation call and the envelope checks every backend function shares.
import { bffRequest, buildBusinessError, type Variables } from '../../transport/bff';
import type { OperationRecord } from '../../transport/operations';
import { isObj, num, type Obj } from '@/utilities/values';

/** The answer of every root field: {success, msg, code, status, data} (some add timeCost). */
export interface Envelope {
  success?: unknown;
  msg?: unknown;
  code?: unknown;
  status?: unknown;
  data?: unknown;
  timeCost?: unknown;
}

export interface CallOptions {
  headers?: Record<string, string>;
  suppressForceOffline?: boolean;
  signal?: AbortSignal;
}

const rootField = (operationName: string) => operationName.charAt(0).toLowerCase() + operationName.slice(1);

/** Sends one operation and answers its root field's envelope (an empty one when the answer holds none). */
export async function callOperation(operation: OperationRecord, variables: Variables = {}, options: CallOptions = {}): Promise<Envelope> {
  const data = await bffRequest({ operationName: operation.operationName, query: operation.query, variables, ...options });
  const envelope = data[rootField(operation.operationName)];
  return isObj(envelope) ? envelope : {};
}

export const isEmptyData = (data: unknown): boolean =>
  data === null || data === undefined || data === '' || (isObj(data) && Object.keys(data).length === 0);

/**
 * Throws unless the envelope succeeded. A boolean `data` of false fails too, and with `needData` so does an empty
 * `data`. The message is the backend's `msg`, else `fallback`; a successful envelope without data never lends its
 * own "success" text to the error.
 */
export function requireSuccess(envelope: Envelope, fallback: string, options: { needData?: boolean } = {}): void {
  const succeeded = envelope.success === true;
  if (succeeded && envelope.data !== false && !(options.needData && isEmptyData(envelope.data))) return;
  throw buildBusinessError(succeeded ? { ...envelope, msg: undefined } : envelope, fallback);
}

/** `success` and a `data` that is not false: the answer of mutations whose data is a flag. */
export const accepted = (envelope: Envelope): boolean => envelope.success === true && envelope.data !== false && envelope.data !== null && envelope.data !== undefined;

export const dataObject = (envelope: Envelope): Obj => (isObj(envelope.data) ? envelope.data : {});

export const itemsOf = (data: Obj): unknown[] => (Array.isArray(data.items) ? data.items.filter((i) => i !== null && i !== undefined) : []);

/** A cursor value from the answer when it is a finite number. */
export const finiteNumber = (value: unknown): number | undefined => (typeof value === 'number' && Number.isFinite(value) ? value : undefined);

export const nonNegative = (value: unknown, fallback = 0): number => Math.max(0, num(value) ?? fallback);

/** Paged loops stop after this many requests even when the backend keeps saying there is more. */
export const MAX_PAGE_REQUESTS = 20;
