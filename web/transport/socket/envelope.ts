// One pushed message of the real-time session, as the domain handlers receive it.

export interface EnvelopeAck {
  name: string;
  ack: true;
  action: 'received';
}

export interface SocketEnvelope {
  name: string;
  code: string;
  event: string;
  sequence?: number;
  tenantId?: string;
  content: unknown;
  callback?: (ack: EnvelopeAck) => void;
  /** Set on envelopes rebuilt by offline replay. */
  isOff?: boolean;
  eventTime?: number;
}

const nonEmptyText = (v: unknown): v is string => typeof v === 'string' && v !== '';

/** Parses a pushed "message" into an envelope; null for anything malformed. */
export function parseEnvelope(data: unknown, ack?: (ack: EnvelopeAck) => void): SocketEnvelope | null {
  let value = data;
  if (typeof value === 'string') {
    const trimmed = value.trim();
    if (!trimmed.startsWith('{')) return null;
    try {
      value = JSON.parse(trimmed);
    } catch {
      return null;
    }
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const raw = value as Record<string, unknown>;
  if (!nonEmptyText(raw.name) || !nonEmptyText(raw.code) || !nonEmptyText(raw.event)) return null;
  const envelope: SocketEnvelope = { name: raw.name, code: raw.code, event: raw.event, content: raw.content };
  if (typeof raw.sequence === 'number') envelope.sequence = raw.sequence;
  if (typeof raw.tenantId === 'string') envelope.tenantId = raw.tenantId;
  if (ack) envelope.callback = ack;
  return envelope;
}

/**
 * What kind of malformed push `data` is, for the one log line that records it being dropped: the type of a
 * push that is no object, or the fields an object lacks.
 */
export function malformedKind(data: unknown): string {
  let value = data;
  if (typeof value === 'string') {
    const trimmed = value.trim();
    if (!trimmed.startsWith('{')) return 'text';
    try {
      value = JSON.parse(trimmed);
    } catch {
      return 'text that is no JSON';
    }
  }
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'array';
  if (typeof value !== 'object') return typeof value;
  const raw = value as Record<string, unknown>;
  const missing = (['name', 'code', 'event'] as const).filter((key) => !nonEmptyText(raw[key]));
  return `object without ${missing.join(', ')}`;
}

/** The name to acknowledge a malformed push under: its own when it has one. */
export function pushedName(data: unknown): string {
  let value = data;
  if (typeof value === 'string') {
    try {
      value = JSON.parse(value);
    } catch {
      return '';
    }
  }
  const name = typeof value === 'object' && value !== null ? (value as Record<string, unknown>).name : undefined;
  return typeof name === 'string' ? name : '';
}

export const isForceOffline = (envelope: SocketEnvelope) =>
  envelope.code === 'SocketIO' && envelope.event === 'ForceOffline';

const acknowledged = new WeakSet<SocketEnvelope>();

/** The acknowledgement a consumer sends as soon as it takes an envelope; sent once per envelope. */
export function acknowledge(envelope: SocketEnvelope): void {
  if (!envelope.callback || acknowledged.has(envelope)) return;
  acknowledged.add(envelope);
  envelope.callback({ name: envelope.name, ack: true, action: 'received' });
}
