import { describe, expect, it } from 'vitest';
import { capCodePoints, codePointLength, labelColor, LABEL_PALETTE, tagSuggestions, tagToAdd } from './label-rules';

describe('labelColor', () => {
  it('gives "VIP" neighbouring palette colours at positions 0 and 1', () => {
    const at0 = LABEL_PALETTE.indexOf(labelColor('VIP', 0) as (typeof LABEL_PALETTE)[number]);
    const at1 = LABEL_PALETTE.indexOf(labelColor('VIP', 1) as (typeof LABEL_PALETTE)[number]);
    // "VIP" = 86 + 73 + 80 = 239 → 9, and one position on wraps to 0.
    expect([at0, at1]).toEqual([9, 0]);
  });

  it.each([
    ['', 0, LABEL_PALETTE[0]],
    ['a', 3, LABEL_PALETTE[0]],
    ['客戶', 0, LABEL_PALETTE[(0x5ba2 + 0x6236) % 10]],
  ])('%j at %i', (name, position, color) => {
    expect(labelColor(name, position)).toBe(color);
  });
});

describe('tag suggestions', () => {
  const tags = [
    { id: '1', name: 'VIP' },
    { id: '2', name: 'vip-old' },
    { id: '3', name: '回訪' },
  ];

  it.each([
    ['vip', [], ['VIP', 'vip-old'], 'VIP', false],
    [' Vip ', ['VIP'], ['VIP', 'vip-old'], 'vip-old', false],
    ['VIP-OLD', [], ['vip-old'], 'vip-old', false],
    ['新客', [], [], undefined, true],
    ['   ', [], [], undefined, false],
  ])('%j with %j selected', (input, selected, matches, first, canCreate) => {
    const got = tagSuggestions(tags, selected, input);
    expect(got.matches.map((t) => t.name)).toEqual(matches);
    expect(got.first?.name).toBe(first);
    expect(got.canCreate).toBe(canCreate);
  });

  it.each([
    [' 新客 ', [], undefined, '新客'],
    ['VIP', ['VIP'], undefined, null],
    ['  ', [], undefined, null],
    ['新客', ['a', 'b'], 2, null],
    ['新客', ['a'], 2, '新客'],
  ])('adding %j to %j (limit %j)', (name, selected, limit, expected) => {
    expect(tagToAdd(name, selected, limit)).toBe(expected);
  });
});

describe('code point caps', () => {
  it.each([
    ['一二三四五六七八九十', 10, '一二三四五六七八九十'],
    ['一二三四五六七八九十壹', 10, '一二三四五六七八九十'],
    ['😀😀😀😀😀😀😀😀😀😀😀', 10, '😀😀😀😀😀😀😀😀😀😀'],
  ])('%j', (text, max, capped) => {
    expect(capCodePoints(text, max)).toBe(capped);
    expect(codePointLength(capCodePoints(text, max))).toBeLessThanOrEqual(max);
  });
});
