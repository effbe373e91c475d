import { describe, expect, it } from 'vitest';
import { transition } from './motion';

describe('transition', () => {
  it.each([
    [['opacity'], 'opacity 200ms cubic-bezier(0.4, 0, 0.2, 1)'],
    [['opacity', 'fast'], 'opacity 150ms cubic-bezier(0.4, 0, 0.2, 1)'],
    [[['opacity', 'transform'], 'slow', 'decelerate'], 'opacity 300ms cubic-bezier(0, 0, 0.2, 1), transform 300ms cubic-bezier(0, 0, 0.2, 1)'],
    [['width', 120], 'width 120ms cubic-bezier(0.4, 0, 0.2, 1)'],
  ] as [Parameters<typeof transition>, string][])('%j', (args, expected) => {
    expect(transition(...args)).toBe(expected);
  });
});
