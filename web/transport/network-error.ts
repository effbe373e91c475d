// A request that got no answer at all (no connection, a time-out, a broken transfer). The agent reads one short
// sentence in the interface language; the technical text of the failure goes to the log and stays on the error.
import { getTranslationInstance } from '@/i18n';

export class NetworkError extends Error {
  readonly detail: string;
  constructor(cause: unknown) {
    super(getTranslationInstance().t('common:errors.network'), { cause });
    this.name = 'NetworkError';
    this.detail = cause instanceof Error ? cause.message : String(cause);
  }
}

// The proxy's texts for a request that got no (whole) answer; the webview's fetch fails with a TypeError.
const NO_ANSWER = /^HTTP (request|response read) failed\b/;

/** Whether a transport failure means the backend gave no answer (as opposed to a refusal such as a host not allowed). */
export function isNoAnswer(error: unknown): boolean {
  if (error instanceof TypeError) return true;
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return NO_ANSWER.test(text);
}

/** The transport's failure as the network error, logged once with its technical text. */
export function networkFailure(cause: unknown, url: string): NetworkError {
  const error = new NetworkError(cause);
  console.warn('[http] request failed without an answer', { url, detail: error.detail });
  return error;
}
