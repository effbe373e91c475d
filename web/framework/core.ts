// The page side of the command channel. The shell injects window.__KOVA_INTERNALS__ at document
// start into its own pages; calls wait until it is there.

export interface KovaEvent<T> {
  event: string;
  id: number;
  payload: T;
}

/**
 * How a command's answer travels back. By default as a response the page reads as a stream (large answers
 * come deflated); `message` brings it in one message, which the page's main thread takes in one turn
 * instead of several, each queued behind whatever else the page is doing.
 */
export interface InvokeOptions {
  channel?: 'message';
}

export interface KovaInternals {
  invoke(command: string, args?: Record<string, unknown>, options?: InvokeOptions): Promise<unknown>;
  label: string;
  addHandler(event: string, handler: (event: KovaEvent<unknown>) => void): number;
  removeHandler(event: string, id: number): void;
}

declare global {
  interface Window {
    __KOVA_INTERNALS__?: KovaInternals;
  }
}

const RETRY_MS = 10;

export function hasNativeBridge(): boolean {
  return typeof window !== 'undefined' && window.__KOVA_INTERNALS__ !== undefined;
}

export function internals(): Promise<KovaInternals> {
  return new Promise((resolve) => {
    const check = () => {
      const found = window.__KOVA_INTERNALS__;
      if (found) resolve(found);
      else setTimeout(check, RETRY_MS);
    };
    check();
  });
}

// Resolves with the command's JSON answer, or rejects with its error text unchanged.
export async function invoke<T>(command: string, args: Record<string, unknown> = {}, options: InvokeOptions = {}): Promise<T> {
  const bridge = await internals();
  return (await bridge.invoke(command, args, options)) as T;
}
