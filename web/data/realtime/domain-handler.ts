// The shape every socket domain handler shares: it listens to the pushed and replayed envelopes, keeps the
// ones of its domain, and handles them one at a time in arrival order, so two notices about the same rows
// never interleave at their awaits. A failing envelope is logged and lost alone; the next one goes on.
import type { SocketEnvelope } from '@/transport/socket/envelope';
import { SOCKET_MESSAGE } from '@/transport/socket/socket-session';

export interface EnvelopeSource {
  on(event: string, handler: (...args: unknown[]) => unknown): void;
  off(event: string, handler: (...args: unknown[]) => unknown): void;
}

export interface DomainHandler {
  /** Subscribes; the answer unsubscribes. */
  start(): () => void;
  /** Queues one envelope; resolves once it was handled (or skipped). */
  handle(envelope: SocketEnvelope): Promise<void>;
}

export const NOTICE = 'Kova.Notice';

export function createDomainHandler(
  session: EnvelopeSource,
  tag: string,
  accepts: (envelope: SocketEnvelope) => boolean,
  work: (envelope: SocketEnvelope) => Promise<void>,
): DomainHandler {
  let tail: Promise<void> = Promise.resolve();
  const handle = (envelope: SocketEnvelope): Promise<void> => {
    if (envelope.name !== NOTICE || !accepts(envelope)) return Promise.resolve();
    const next = tail.then(() =>
      work(envelope).catch((error: unknown) => console.error(tag, 'socket envelope failed', { code: envelope.code, event: envelope.event, error })),
    );
    tail = next;
    return next;
  };
  return {
    handle,
    start() {
      const listener = (envelope: unknown) => handle(envelope as SocketEnvelope);
      session.on(SOCKET_MESSAGE, listener);
      return () => session.off(SOCKET_MESSAGE, listener);
    },
  };
}

type Obj = Record<string, unknown>;

export const objectOf = (value: unknown): Obj => (value && typeof value === 'object' && !Array.isArray(value) ? (value as Obj) : {});
/** A text field trimmed; anything that is not a text counts as empty. */
export const textOf = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');
export const finiteOf = (value: unknown): number | undefined => (typeof value === 'number' && Number.isFinite(value) ? value : undefined);

/** A notice of another tenant than the current one is not this session's business. */
export function ofCurrentTenant(envelope: SocketEnvelope, currentTenantId: string): boolean {
  const tenantId = textOf(envelope.tenantId);
  return !tenantId || !currentTenantId || tenantId === currentTenantId;
}
