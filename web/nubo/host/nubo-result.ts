// What a mini-app gets back from its host: a code, an English message where something went wrong, the data.
export type NuboCode =
  | 'Nubo.OK'
  | 'Nubo.NotSupport'
  | 'Nubo.DomainContextMismatch'
  | 'Nubo.InvalidParams'
  | 'Nubo.NotExistUser'
  | 'Nubo.NotExist'
  | 'Nubo.RequestFailed';

export interface NuboResult {
  code: NuboCode;
  msg?: string;
  data?: unknown;
  [extra: string]: unknown;
}

/** Methods that only make sense for a mini-app opened from a chat room. */
const ROOM_METHODS = new Set(['sendMessage', 'selectMessage', 'getRoomStatus', 'shareTargetPicker']);

/** The answer for a method this host cannot carry out where the mini-app was opened. */
export function unavailable(method: string, openerScene: string | undefined): NuboResult {
  if (openerScene !== 'Room' && ROOM_METHODS.has(method)) return { code: 'Nubo.DomainContextMismatch', msg: `${method} requires chat room context` };
  return { code: 'Nubo.NotSupport', msg: `${method} is not supported by current host` };
}

export const ok = (data: unknown = true): NuboResult => ({ code: 'Nubo.OK', data });
