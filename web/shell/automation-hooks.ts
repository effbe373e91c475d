// Hooks for the end-to-end tests, present only while WebDriver controls the page (the shell is
// started with --automation, which a release build refuses). They add ways in for the tests and
// change no policy: what a hook renders runs under the same page rules as everything else.

type Hook = (...args: never[]) => unknown;

declare global {
  interface Window {
    __kovaAutomation?: Record<string, Hook>;
  }
}

export function underAutomation(): boolean {
  return typeof navigator !== 'undefined' && navigator.webdriver === true;
}

export function registerAutomationHooks(hooks: Record<string, Hook>): void {
  if (!underAutomation()) return;
  window.__kovaAutomation = { ...window.__kovaAutomation, ...hooks };
}
