import { describe, expect, it } from 'vitest';
import { activeAloneWhenCramped, fallbackCapacity, fittingCapacity, recentAfterActivate, recentAfterClose, recentWithSeed, stripLayout, type StripTabs } from './adaptive-tab-rules';

const tab = (id: string) => ({ id });
const tabs: StripTabs<{ id: string }> = { native: [tab('details'), tab('tasks')], dynamic: [tab('nubo:a'), tab('nubo:b'), tab('nubo:c')], trailing: [tab('extra:x')] };
const ids = (list: Array<{ id: string }>) => list.map((t) => t.id);

describe('strip layout', () => {
  it.each([
    ['room for all: recent dynamic tabs only', null, ['nubo:b'], 10, ['details', 'nubo:b', 'tasks', 'extra:x'], []],
    ['capacity 2: the recent one, the rest overflow', null, ['nubo:b'], 2, ['details', 'nubo:b'], ['tasks', 'extra:x']],
    ['the active tab comes second even at capacity 1', 'extra:x', [], 1, ['details', 'extra:x'], ['tasks']],
    ['an active dynamic tab is a candidate without being recent', 'nubo:c', [], 2, ['details', 'nubo:c'], ['tasks', 'extra:x']],
  ])('%s', (_name, active, recent, capacity, visible, overflow) => {
    const layout = stripLayout(tabs, active, recent, capacity);
    expect(ids(layout.visible)).toEqual(visible);
    expect(ids(layout.overflow)).toEqual(overflow);
  });

  it('fits the widest layout the container takes, counting the overflow button and the gaps', () => {
    const widths = { container: 250, overflowButton: 40, gap: 4, tabs: new Map([['details', 60], ['tasks', 60], ['nubo:a', 60], ['nubo:b', 60], ['nubo:c', 60], ['extra:x', 60]]) };
    // Three tabs and the overflow button: 180 + 40 + 3 gaps = 232 ≤ 250; four tabs (240 + 12) do not fit.
    expect(fittingCapacity(tabs, null, ['nubo:b'], widths)).toBe(3);
    expect(fittingCapacity(tabs, null, [], { ...widths, tabs: new Map([['details', 60]]) })).toBeUndefined();
  });

  it.each([
    ['the first and the active tab fit: both stay', 60, ['details', 'extra:x'], ['tasks']],
    ['they do not fit beside the overflow button: the active one shows alone, the first tab joins the overflow', 61, ['extra:x'], ['details', 'tasks']],
  ])('%s', (_name, activeWidth, visible, overflow) => {
    // The first tab (60), the active one, the overflow button (40) and two gaps of 2 against 164.
    const widths = { container: 164, overflowButton: 40, gap: 2, tabs: new Map([['details', 60], ['tasks', 60], ['extra:x', activeWidth]]) };
    const layout = activeAloneWhenCramped(stripLayout(tabs, 'extra:x', [], 1), 'extra:x', widths);
    expect(ids(layout.visible)).toEqual(visible);
    expect(ids(layout.overflow)).toEqual(overflow);
  });

  it.each([
    [{ containerWidth: 0, overflowButtonWidth: 0, tabMinWidth: 78 }, 4],
    [{ containerWidth: 400, overflowButtonWidth: 80, tabMinWidth: 78 }, 4],
    [{ containerWidth: 100, overflowButtonWidth: 80, tabMinWidth: 78 }, 1],
    [{ fallbackVisibleCapacity: 2, containerWidth: 900, overflowButtonWidth: 80, tabMinWidth: 78 }, 2],
  ])('fallback capacity %j is %i', (options, capacity) => expect(fallbackCapacity(options)).toBe(capacity));
});

describe('recent ids', () => {
  it('activating moves a tab to the front and drops the anchor; no change keeps the list', () => {
    const recent = ['a', 'b'];
    expect(recentAfterActivate(recent, 'b', 'details')).toEqual(['b', 'a']);
    expect(recentAfterActivate(['details', 'a'], 'details', 'details')).toEqual(['a']);
    expect(recentAfterActivate(recent, 'a', 'details')).toBe(recent);
    expect(recentAfterClose(recent, 'z')).toBe(recent);
    expect(recentAfterClose(recent, 'a')).toEqual(['b']);
  });

  it('a seed puts its ids (non-blank, once, not the anchor) in front', () => {
    expect(recentWithSeed(['a', 'b'], ['c', ' ', 'details', 'c', 'b'], 'details')).toEqual(['c', 'b', 'a']);
  });
});
