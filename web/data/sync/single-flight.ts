// One run at a time per key (an account and tenant). A trigger that arrives while a run is under way
// is remembered and starts one more run after it, so a change seen during the run is never lost;
// however many triggers arrive meanwhile, they share that one re-run.

interface Flight<T> {
  current: Promise<T>;
  next: Promise<T> | null;
  nextTask: (() => Promise<T>) | null;
}

export interface SingleFlight<T> {
  /** Starts `task` now, or once after the running one; answers the run that serves this trigger. */
  run(key: string, task: () => Promise<T>): Promise<T>;
  isRunning(key: string): boolean;
}

export function createSingleFlight<T>(): SingleFlight<T> {
  const flights = new Map<string, Flight<T>>();

  function start(key: string, flight: Flight<T> | null, task: () => Promise<T>): Promise<T> {
    const current = Promise.resolve().then(task);
    const own: Flight<T> = flight ?? { current, next: null, nextTask: null };
    own.current = current;
    flights.set(key, own);
    const settle = (): void => {
      if (flights.get(key) === own && own.current === current && own.next === null) flights.delete(key);
    };
    current.then(settle, settle);
    return current;
  }

  return {
    run(key, task) {
      const flight = flights.get(key);
      if (!flight) return start(key, null, task);
      flight.nextTask = task;
      if (!flight.next) {
        const after = flight.current.then(
          () => undefined,
          () => undefined,
        );
        flight.next = after.then(() => {
          const queued = flight.nextTask ?? task;
          flight.next = null;
          flight.nextTask = null;
          return start(key, flight, queued);
        });
      }
      return flight.next;
    },
    isRunning: (key) => flights.has(key),
  };
}
