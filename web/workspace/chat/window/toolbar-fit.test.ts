import { describe, expect, it } from 'vitest';
import { fittingButtons, freeToolbarWidth } from './toolbar-fit';

describe('the free width of the header for mini-app buttons', () => {
  it.each([
    // half 300, title half 100, less 12, 80 of fixed buttons and 8
    [600, 200, 80, 100],
    // a title wider than the header counts as half the header less 12
    [600, 2000, 80, -88],
    // floored, also below zero
    [601, 200, 0, 180],
    [401, 0, 0, 180],
    [100, 100, 40, -48],
  ])('header %d, title %d, fixed %d → %d', (header, title, fixed, free) => {
    expect(freeToolbarWidth(header, title, fixed)).toBe(free);
  });
});

describe('the mini-app buttons that fit', () => {
  it.each([
    ['nothing to show', 0, 500, undefined, 0],
    ['unmeasured: one per 28 px', 5, 84, undefined, 3],
    ['unmeasured: never more than there are', 2, 500, undefined, 2],
    ['unmeasured: the first even without room', 3, -20, undefined, 1],
    ['measured: while the widths fit', 4, 100, [40, 40, 30, 10], 2],
    ['measured: exactly filling', 3, 100, [40, 40, 20], 3],
    ['measured: the first always, even too wide', 3, 10, [60, 5, 5], 1],
    ['measured: a later narrow one after a wide one is not taken', 3, 70, [40, 50, 10], 1],
    ['some widths missing: counted as unmeasured', 3, 60, [20], 2],
    ['a width of 0 (not laid out yet): counted as unmeasured', 2, 28, [0, 10], 1],
  ])('%s', (_name, count, free, widths, shown) => {
    expect(fittingButtons(count, free, widths)).toBe(shown);
  });
});
