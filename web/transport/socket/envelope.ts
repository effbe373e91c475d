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

/** Parses a pushed "message" into an envelope; null for anything malformed (never acknowledged). */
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

export const isForceOffline = (envelope: SocketEnvelope) =>
  envelope.code === 'SocketIO' && envelope.event === 'ForceOffline';

/** The acknowledgement a consumer sends as soon as it takes an envelope. */
export function acknowledge(envelope: SocketEnvelope): void {
  envelope.callback?.({ name: envelope.name, ack: true, action: 'received' });
}
