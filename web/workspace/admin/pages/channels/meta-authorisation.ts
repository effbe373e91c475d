// One run of the Meta authorisation for Facebook or Instagram: a session is created at the backend, its
// page opened in the system's browser, and the session polled every second until the user has chosen an
// account there, for at most three minutes. Cancelling stops every wait and step.
export type MetaChannel = 'facebook' | 'instagram';

export interface MetaAccount {
  id: string;
  accessToken: string;
  name: string;
  pictureUrl: string;
  groupCode?: string;
  groupName?: string;
}

export type MetaFailureReason = 'missingServiceNumber' | 'noAccounts' | 'failed' | 'expired' | 'timeout' | 'open';

/** A run that ended without accounts; `detail` is the backend's own message when it gave one. */
export class MetaFailure extends Error {
  constructor(readonly reason: MetaFailureReason, readonly detail = '') {
    super(detail || reason);
  }
}

/** The run was cancelled by the user: never shown. */
export class MetaCancelled extends Error {
  constructor() {
    super('Meta 授權已取消');
  }
}

export interface MetaSteps {
  create(request: { channel: MetaChannel; serviceNumberId: string }): Promise<Record<string, unknown>>;
  poll(request: { state: string }): Promise<Record<string, unknown>>;
  open(url: string): Promise<{ ok: boolean; error?: string }>;
  sleep(ms: number): Promise<void>;
  now(): number;
}

export const POLL_EVERY_MS = 1000;
export const GIVE_UP_AFTER_MS = 180_000;

const textOf = (value: unknown) => (typeof value === 'string' ? value : '');

function accountsOf(value: unknown): MetaAccount[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((a): a is Record<string, unknown> => !!a && typeof a === 'object' && textOf((a as Record<string, unknown>).id) !== '')
    .map((a) => ({
      id: textOf(a.id), accessToken: textOf(a.accessToken), name: textOf(a.name), pictureUrl: textOf(a.pictureUrl),
      ...(a.groupCode !== undefined ? { groupCode: textOf(a.groupCode), groupName: textOf(a.groupName) } : {}),
    }));
}

export async function runMetaAuthorisation(channel: MetaChannel, serviceNumberId: string, signal: AbortSignal, steps: MetaSteps): Promise<MetaAccount[]> {
  const check = () => {
    if (signal.aborted) throw new MetaCancelled();
  };
  check();
  if (!serviceNumberId.trim()) throw new MetaFailure('missingServiceNumber');
  const session = await steps.create({ channel, serviceNumberId });
  check();
  const opened = await steps.open(textOf(session.authorizeUrl));
  check();
  if (!opened.ok) throw new MetaFailure('open', opened.error ?? '');
  const state = textOf(session.state);
  const started = steps.now();
  while (steps.now() - started < GIVE_UP_AFTER_MS) {
    await steps.sleep(POLL_EVERY_MS);
    check();
    const answer = await steps.poll({ state });
    check();
    const status = textOf(answer.status);
    if (status === 'Completed') {
      const accounts = accountsOf(answer.accounts);
      if (accounts.length === 0) throw new MetaFailure('noAccounts');
      return accounts;
    }
    if (status === 'Failed') throw new MetaFailure('failed', textOf(answer.errorMessage).trim());
    if (status === 'Expired') throw new MetaFailure('expired');
  }
  throw new MetaFailure('timeout');
}

/** A wait that ends early (with a cancellation) when the signal aborts. */
export function abortableSleep(signal: AbortSignal): (ms: number) => Promise<void> {
  return (ms) =>
    new Promise((resolve, reject) => {
      if (signal.aborted) return reject(new MetaCancelled());
      const timer = setTimeout(() => {
        signal.removeEventListener('abort', stop);
        resolve();
      }, ms);
      const stop = () => {
        clearTimeout(timer);
        reject(new MetaCancelled());
      };
      signal.addEventListener('abort', stop, { once: true });
    });
}
