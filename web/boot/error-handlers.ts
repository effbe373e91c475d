// Uncaught errors and unhandled rejections become error entries of the log (ring and native log),
// recorded directly rather than through the console.

import type { ConsoleMirror } from './console-mirror';

export function registerGlobalErrorHandlers(target: EventTarget, mirror: Pick<ConsoleMirror, 'record'>): void {
  target.addEventListener('error', (event) => {
    const { error, message } = event as ErrorEvent;
    mirror.record('error', [error ?? message]);
  });
  target.addEventListener('unhandledrejection', (event) => {
    mirror.record('error', [(event as PromiseRejectionEvent).reason]);
  });
}
