import { describe, expect, it } from 'vitest';
import { socketDown } from './connection-rules';

describe('whether the socket is down', () => {
  it.each([
    [null, null, false],
    ['connecting', 'disconnected', false],
    ['connected', 'connecting', false],
    ['connected', 'reconnecting', false],
    ['disconnected', 'connected', true],
    ['reconnecting', 'disconnected', true],
    ['error', 'connecting', true],
    ['error', 'reconnecting', true],
    ['connecting', 'error', false],
  ] as const)('%s after %s: %s', (current, previous, down) => {
    expect(socketDown(current && previous ? { current, previous } : null)).toBe(down);
  });
});
