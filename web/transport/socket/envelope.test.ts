import { describe, expect, it, vi } from 'vitest';
import { acknowledge, isForceOffline, malformedKind, parseEnvelope, pushedName } from './envelope';

describe('parseEnvelope', () => {
  it.each([
    ['padded JSON text', '  {"name":"Kova.Notice","code":"Favorite","event":"Add"}  ', { name: 'Kova.Notice', code: 'Favorite', event: 'Add' }],
    ['object with sequence and tenant', { name: 'Kova.Message', code: 'Message', event: 'Create', sequence: 7, tenantId: 't', content: { a: 1 } },
      { name: 'Kova.Message', code: 'Message', event: 'Create', sequence: 7, tenantId: 't', content: { a: 1 } }],
    ['sequence as text left out', { name: 'n', code: 'c', event: 'e', sequence: '7', tenantId: 5 }, { name: 'n', code: 'c', event: 'e' }],
  ])('%s', (_case, data, expected) => {
    expect(parseEnvelope(data)).toMatchObject(expected);
    const parsed = parseEnvelope(data)!;
    for (const key of ['sequence', 'tenantId'] as const)
      if (!(key in expected)) expect(parsed).not.toHaveProperty(key);
  });

  it.each([
    ['empty event', { name: 'n', code: 'c', event: '' }],
    ['missing code', { name: 'n', event: 'e' }],
    ['non-brace text', 'hello'],
    ['broken JSON', '{"name":'],
    ['array', [1, 2]],
    ['number', 5],
    ['null', null],
  ])('drops %s', (_case, data) => {
    expect(parseEnvelope(data)).toBeNull();
  });

  it('acknowledges with the envelope name', () => {
    const ack = vi.fn();
    const envelope = parseEnvelope({ name: 'Kova.Message', code: 'Message', event: 'Create' }, ack)!;
    acknowledge(envelope);
    acknowledge(envelope);
    expect(ack).toHaveBeenCalledTimes(1);
    expect(ack).toHaveBeenCalledWith({ name: 'Kova.Message', ack: true, action: 'received' });
  });

  it('recognises force-offline', () => {
    expect(isForceOffline(parseEnvelope({ name: 'Notice', code: 'SocketIO', event: 'ForceOffline' })!)).toBe(true);
    expect(isForceOffline(parseEnvelope({ name: 'Notice', code: 'SocketIO', event: 'Other' })!)).toBe(false);
  });
});

describe('a malformed push', () => {
  it.each([
    [42, 'number', ''],
    [null, 'null', ''],
    [['a'], 'array', ''],
    ['hello', 'text', ''],
    ['{ not json', 'text that is no JSON', ''],
    [{ name: 'Kova.Message', code: 'Message' }, 'object without event', 'Kova.Message'],
    ['{"name":"Kova.Notice","code":"","event":""}', 'object without code, event', 'Kova.Notice'],
    [{}, 'object without name, code, event', ''],
  ])('%j is %s, acknowledged as %j', (data, kind, name) => {
    expect(parseEnvelope(data)).toBeNull();
    expect(malformedKind(data)).toBe(kind);
    expect(pushedName(data)).toBe(name);
  });
});
