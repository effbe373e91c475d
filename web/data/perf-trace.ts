// Durations of the session preparation steps, for diagnosing a slow sign-in. Off by default; with the
// local-storage key "kova-perf-trace" set to "1", each step logs one "[PerfTrace]" line with its label
// and whole milliseconds.
const TRACE_KEY = 'kova-perf-trace';

function enabled(): boolean {
  try {
    return typeof localStorage !== 'undefined' && localStorage.getItem(TRACE_KEY) === '1';
  } catch {
    return false;
  }
}

export async function traced<T>(label: string, work: () => Promise<T>): Promise<T> {
  const started = performance.now();
  try {
    return await work();
  } finally {
    if (enabled()) console.info('[PerfTrace]', label, `${Math.round(performance.now() - started)}ms`);
  }
}
