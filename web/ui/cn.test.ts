import { describe, expect, it } from 'vitest';
import { cn } from './cn';

describe('cn', () => {
  it.each([
    ['a later background beats an earlier one', ['rounded border bg-white px-2', 'bg-indigo-600 text-white'], 'rounded border px-2 bg-indigo-600 text-white'],
    ['a theme colour beats a palette colour', ['bg-white', 'bg-primary'], 'bg-primary'],
    ['padding on one axis overrides the same axis only', ['p-2', 'px-4'], 'p-2 px-4'],
    ['a later stacking layer wins', ['z-10', 'z-[60]'], 'z-[60]'],
    ['conditions and empty values are dropped', ['h-5', false, null, undefined, { 'bg-sky-500': true, 'bg-slate-300': false }], 'h-5 bg-sky-500'],
    ['text size and text colour do not collide', ['text-sm text-slate-500', 'text-white'], 'text-sm text-white'],
  ] as const)('%s', (_, input, expected) => {
    expect(cn(...input)).toBe(expected);
  });
});
