// The administration pages' calls: every one goes through the team administration functions of the data
// facade, and a refusal comes back as an error carrying the backend's message.
import { dataClient } from '@/data/data-client';

export function adminCall<T = unknown>(name: string, ...args: unknown[]): Promise<T> {
  return dataClient.tenant.call(name, ...args) as Promise<T>;
}

/** The backend's message of a failure, else the page's own text. */
export function failureText(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message.trim() : typeof error === 'string' ? error.trim() : '';
  return message || fallback;
}
