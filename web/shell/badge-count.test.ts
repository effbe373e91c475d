import { describe, expect, it } from 'vitest';
import { badgeCount, MAX_BADGE_COUNT } from './badge-count';

describe('the count sent to the launcher badge', () => {
  it.each([
    [0, 0], [12, 12], [4.7, 4], [4294967295, MAX_BADGE_COUNT], [4294967296, MAX_BADGE_COUNT], [2 ** 53, MAX_BADGE_COUNT],
    [Number.MAX_VALUE, MAX_BADGE_COUNT], [-1, 0], [Infinity, 0], [Number.NaN, 0], ['9', 0],
  ])('%j is sent as %j', (value, expected) => expect(badgeCount(value)).toBe(expected));
});
