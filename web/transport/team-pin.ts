// A request belongs to the team its work began in. A team switch stores the new session while work begun
// for the previous team is still running: read at sending time, the team header would send that work's
// questions (about the previous team's rooms and service numbers) into the new team, and its answers would
// land in the new team's stores. A pin carries the team from the work's beginning to each of its requests.
import { readAuthSnapshot } from './authSnapshot';

export interface TeamPin {
  /** The team the work began in; null for work outside any team (signing in), which is never stopped. */
  readonly tenantId: string | null;
  /** True while the session's current team is still the pinned one. */
  isCurrent(): boolean;
}

const blankless = (value: string | null | undefined): string | null => (typeof value === 'string' && value.trim() ? value.trim() : null);

const currentTeam = (): string | null => blankless(readAuthSnapshot().currentTenantId);

/** Pins `tenantId`, by default the session's current team. */
export function pinTeam(tenantId: string | null = currentTeam()): TeamPin {
  const team = blankless(tenantId);
  return { tenantId: team, isCurrent: () => team === null || currentTeam() === team };
}

/** Raised instead of sending (or instead of answering) once the team a request's work began in is no longer shown. */
export class TeamChangedError extends Error {
  constructor(readonly tenantId: string) {
    super(`team ${tenantId} is no longer the current team; the request was dropped`);
    this.name = 'TeamChangedError';
  }
}

export function isTeamChanged(error: unknown): error is TeamChangedError {
  return error instanceof TeamChangedError;
}

/** Throws TeamChangedError when the pinned team is no longer the current one. */
export function assertTeamCurrent(pin: TeamPin): void {
  if (pin.tenantId !== null && !pin.isCurrent()) throw new TeamChangedError(pin.tenantId);
}

let ambient: TeamPin | null = null;

/**
 * Runs `work` with `pin` as the team of every request it starts before its first pause. Work called through a
 * team-bound object (`bindToTeam`) is entered this way on each call, so a paged or stepwise run pins each call.
 */
export function withTeam<T>(pin: TeamPin, work: () => T): T {
  assertTeamCurrent(pin);
  const outer = ambient;
  ambient = pin;
  try {
    return work();
  } finally {
    ambient = outer;
  }
}

/** The pin of a request started now: the running work's pin, else the current team. */
export function pinForRequest(): TeamPin {
  return ambient ?? pinTeam();
}

/** Plain objects and our own class instances; the runtime's own kinds (maps, dates, promises) keep their receiver. */
function isWrappable(value: object): boolean {
  const proto: unknown = Object.getPrototypeOf(value);
  if (proto === null || proto === Object.prototype) return true;
  const ctor = (proto as { constructor?: unknown }).constructor;
  return typeof ctor === 'function' && !Function.prototype.toString.call(ctor).includes('[native code]');
}

/**
 * `api` with every method entered under `pin` on each call (see `withTeam`), the methods running on the bound
 * object so that the calls they make through `this` (and through nested plain objects or class instances) are
 * pinned too, also after a pause. A call once the team moved on fails with TeamChangedError without sending.
 * Made for the backend objects, whose methods answer promises.
 */
export function bindToTeam<T extends object>(api: T, pin: TeamPin): T {
  const wrappers = new WeakMap<object, unknown>();
  const proxy: T = new Proxy(api, {
    get(target, key) {
      const value: unknown = Reflect.get(target, key);
      if (typeof value !== 'function' && !(value && typeof value === 'object' && !Array.isArray(value) && isWrappable(value))) return value;
      const known = wrappers.get(value);
      if (known) return known;
      const wrapped =
        typeof value === 'function'
          ? (...args: unknown[]) => {
              try {
                return withTeam(pin, () => (value as (...a: unknown[]) => unknown).apply(proxy, args));
              } catch (error) {
                return Promise.reject(error);
              }
            }
          : bindToTeam(value, pin);
      wrappers.set(value, wrapped);
      return wrapped;
    },
  });
  return proxy;
}
