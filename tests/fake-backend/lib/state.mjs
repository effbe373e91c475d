// Everything a test can see or steer: the request log, tokens, injected faults, held operations, scenario.
import { demoScenario } from './demo.mjs';

export function createState() {
  const state = {
    seq: 0,
    log: [],
    tokens: new Set(),
    revoked: new Set(),
    acceptAnyToken: false,
    scenario: demoScenario(),
    scenarioName: 'demo',
    overrides: new Map(), // operation name -> root field value
    faults: [], // { match: { operationName?, path? }, status?, body?, contentType?, delayMs?, times? }
    holds: new Map(), // operation name -> { waiters: [] }
    files: new Map(), // file id -> { name, mimeType, data }
  };
  return state;
}

export function record(state, entry) {
  const item = { seq: ++state.seq, at: Date.now(), ...entry };
  state.log.push(item);
  return item;
}

export function takeFault(state, { operationName, path }) {
  const index = state.faults.findIndex(
    (f) => (f.match.operationName === undefined || f.match.operationName === operationName) &&
      (f.match.path === undefined || f.match.path === path),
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

export function issueToken(state) {
  const token = `tok-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
  state.tokens.add(token);
  return token;
}
