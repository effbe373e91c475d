// Everything a test can see or steer: the request log, tokens, injected faults, held operations, scenario,
// the login hand-shakes the phone takes part in, the offline queues and the socket log.
import { randomBytes } from 'node:crypto';
import { createWorkspace } from './workspace/index.mjs';

/** The code every one-time-code login accepts unless a test sets another through the control API. */
export const TEST_OTP_CODE = '246810';

/** The per-login parts of the state, fresh at start and after a reset. */
export function sessionState() {
  return {
    tokenAccounts: new Map(), // token -> account id (tokens without one belong to the demo account)
    onceTokens: new Map(), // once token -> { kind: 'qr'|'remember'|'otp', status, accountId, ... }
    lastOnceToken: {}, // kind -> the once token issued last
    otpCode: TEST_OTP_CODE,
    rememberMe: false,
    accountNames: new Map(), // account id -> name set by UpdateAccountName ('' for a new account)
    accountAvatars: new Map(), // account id -> avatar file id set by UpdateAccountAvatar
    scopes: [], // third-party bindings { id, accountId, channel, scopeId, name, createTime, updateTime }
    repairs: [], // issue reports filed through BaseRepair
    offline: new Map(), // account id -> offline queue items
    socketSeq: 0,
    socketLog: [],
  };
}

/**
 * Fields of the state that a restart starts afresh: the logs, and what tests steer (scenario, answers, faults,
 * holds). Every other field is kept in the state file when the backend runs with one.
 */
export const TRANSIENT_STATE_FIELDS = new Set([
  'seq', 'log', 'socketSeq', 'socketLog', 'acceptAnyToken', 'scenario', 'scenarioName', 'overrides', 'faults', 'holds',
  'revokedAnswer', 'stickerArchives',
]);

export function createState(scenario = { handlers: {} }, scenarioName = 'demo', { seed = 'demo' } = {}) {
  const state = {
    workspaceSeed: seed,
    workspace: createWorkspace(seed), // the teams' data: every write changes it, a reset restores the seed
    seq: 0,
    log: [],
    tokens: new Set(),
    revoked: new Set(),
    acceptAnyToken: false,
    scenario,
    scenarioName,
    overrides: new Map(), // operation name -> root field value
    faults: [], // { match: { operationName?, path? }, status?, body?, contentType?, envelope?, delayMs?, times? }
    holds: new Map(), // operation name or REST path -> { waiters: [] }
    files: new Map(), // file id -> { name, mimeType, data }
    stickerArchives: new Map(), // package id -> the out-of-bounds archive kind a test asked for
    ...sessionState(),
  };
  return state;
}

export function record(state, entry) {
  const item = { seq: ++state.seq, at: Date.now(), ...entry };
  state.log.push(item);
  return item;
}

/** Whether every field of `want` is in `have` with the same value (nested objects compared the same way). */
const contains = (have, want) =>
  Object.entries(want).every(([key, value]) => (value !== null && typeof value === 'object' ? have?.[key] !== null && typeof have?.[key] === 'object' && contains(have[key], value) : have?.[key] === value));

export function takeFault(state, { operationName, path, variables }) {
  const index = state.faults.findIndex(
    (f) => (f.match.operationName === undefined || f.match.operationName === operationName) &&
      (f.match.path === undefined || f.match.path === path) &&
      (f.match.variables === undefined || contains(variables ?? {}, f.match.variables)),
  );
  if (index < 0) return null;
  const fault = state.faults[index];
  if (fault.times !== undefined && --fault.times <= 0) state.faults.splice(index, 1);
  return fault;
}

/** Waits while the operation is held by the control API. */
export function waitIfHeld(state, operationName) {
  const hold = state.holds.get(operationName);
  if (!hold) return Promise.resolve();
  return new Promise((resolve) => hold.waiters.push(resolve));
}

export function release(state, operationName) {
  const hold = state.holds.get(operationName);
  state.holds.delete(operationName);
  record(state, { kind: 'control', event: 'release', operationName });
  hold?.waiters.forEach((resolve) => resolve());
}

/** The login token a request carries, from satoken or the bearer header. */
export function tokenOf(headers) {
  const sa = headers.satoken;
  if (sa) return sa;
  const auth = headers.authorization ?? '';
  return auth.startsWith('Bearer ') ? auth.slice(7) : '';
}

export function tokenStatus(state, token) {
  if (!token) return 'missing';
  if (state.revoked.has(token)) return 'revoked';
  if (state.acceptAnyToken || state.tokens.has(token)) return 'valid';
  return 'unknown';
}

export function issueToken(state, accountId) {
  const token = `tok-${Date.now().toString(36)}-${randomBytes(8).toString('hex')}`;
  state.tokens.add(token);
  if (accountId) state.tokenAccounts.set(token, accountId);
  return token;
}
