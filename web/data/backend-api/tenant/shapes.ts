// The five answer shapes of the team administration functions.
import { AUTH_EXPIRED_MESSAGE, isAuthExpiredError } from '../../../transport/authExpiry';
import { bffUpload, buildBusinessError, throwBusinessError, type Variables } from '../../../transport/bff';
import type { OperationRecord } from '../../../transport/operations';
import type { ProgressOptions } from '../../../transport/progress-post';
import { isObj, type Obj } from '@/utilities/values';
import { callOperation, type CallOptions, type Envelope } from '../envelope';

export type { Envelope };

export const EMPTY_LIST = Object.freeze({ items: [] as unknown[], totalCount: 0, count: 0, hasNextPage: false });

/** An envelope that says the login is gone. */
export const sessionExpired = (envelope: Envelope): boolean => envelope.success !== true && isAuthExpiredError(envelope);

/** Shape A: an expired session raises (and forces the user offline); otherwise `data`, else the default. */
export function readChecked<T>(envelope: Envelope, fallback: T): T {
  if (sessionExpired(envelope)) throwBusinessError(envelope, AUTH_EXPIRED_MESSAGE);
  return (envelope.data ?? fallback) as T;
}

export const readA = async <T>(operation: OperationRecord, variables: Variables, fallback: T, options?: CallOptions): Promise<T> =>
  readChecked(await callOperation(operation, variables, options), fallback);

export interface MembershipResult {
  success: unknown;
  msg: unknown;
  data: unknown;
  status: unknown;
  code: unknown;
}

/** Shape B: the envelope's parts, never a throw for a refusal. */
export async function membership(operation: OperationRecord, request: Obj): Promise<MembershipResult> {
  const e = await callOperation(operation, { request });
  return { success: e.success ?? null, msg: e.msg ?? null, data: e.data ?? null, status: e.status ?? null, code: e.code ?? null };
}

/** Shape C: `data`, else false. */
export async function plainMutation(operation: OperationRecord, variables: Variables): Promise<unknown> {
  return (await callOperation(operation, variables)).data ?? false;
}

/** Shape C with a flag answer: the truth of `data`. */
export const flagMutation = async (operation: OperationRecord, variables: Variables): Promise<boolean> => !!(await plainMutation(operation, variables));

/** Shape C for orders and payments: `data`, else an object that still says it failed and why. */
export async function orderMutation(operation: OperationRecord, request: Obj): Promise<Obj> {
  const e = await callOperation(operation, { request });
  if (isObj(e.data)) return e.data;
  const reason = e.success !== true && typeof e.msg === 'string' ? e.msg.trim() : '';
  return { success: false, msg: reason || `${operation.operationName} failed` };
}

/** Shape D: throws the backend's reason, else `failure`, when the envelope failed or `map` finds nothing. */
export function mustSucceed<T>(envelope: Envelope, failure: string, map: (data: unknown) => T | undefined | null): T {
  const mapped = envelope.success === true ? map(envelope.data) : undefined;
  if (mapped === undefined || mapped === null) throw buildBusinessError(envelope.success === true ? { ...envelope, msg: undefined } : envelope, failure);
  return mapped;
}

/**
 * Shape D for saves whose answer is only a flag: true when it took; a refusal (or a false answer) throws the
 * backend's message, or an empty one for the page to put its own text in.
 */
export async function confirmedMutation(operation: OperationRecord, variables: Variables): Promise<true> {
  return mustSucceed(await callOperation(operation, variables), '', (data) => (data === false ? null : true));
}

/** Shape E: `data`, else none. */
export async function plainRead<T = unknown>(operation: OperationRecord, variables: Variables): Promise<T | undefined> {
  return ((await callOperation(operation, variables)).data ?? undefined) as T | undefined;
}

const rootField = (name: string) => name.charAt(0).toLowerCase() + name.slice(1);

/**
 * A mutation that carries a file when one is given: the multipart request with the file in the form part
 * `request.<field>` and null in its place among the variables; without a file a plain request.
 */
export async function withOptionalFile(operation: OperationRecord, request: Obj, field: string, file: Blob | null | undefined, sending: ProgressOptions = {}): Promise<Envelope> {
  if (!file) return callOperation(operation, { request });
  const form = new FormData();
  form.append(`request.${field}`, file, (file as File).name ?? field);
  const data = await bffUpload({ operationName: operation.operationName, query: operation.query, variables: { request: { ...request, [field]: null } }, body: form, ...sending });
  const envelope = data[rootField(operation.operationName)];
  return isObj(envelope) ? envelope : {};
}
