import { describe, expect, it } from 'vitest';
import {
  clickTask, closeTask, emptyTaskPage, restoredTaskPage, setPanel, toggleLock, visibleTaskIds, isCompactTaskLayout, type TaskPageState,
} from './tasks-page-rules';

const page = (fields: Partial<TaskPageState>): TaskPageState => ({ ...emptyTaskPage('multi'), ...fields });

describe('a click on the board', () => {
  const cases: { name: string; from: TaskPageState; click: string; open?: string[]; selected?: string; mode?: string; locked?: string[]; panels?: string[]; nothing?: true }[] = [
    { name: 'appends in multi mode', from: page({ openTaskIds: ['a'] }), click: 'b', open: ['a', 'b'], selected: 'b' },
    { name: 'only selects an open task', from: page({ openTaskIds: ['a', 'b'], selectedTaskId: 'b' }), click: 'a', open: ['a', 'b'], selected: 'a' },
    { name: 'an open task in single mode becomes the only lock', from: page({ mode: 'single', openTaskIds: ['a'], lockedTaskIds: [] }), click: 'a', open: ['a'], locked: ['a'] },
    { name: 'replaces the open task in single mode', from: page({ mode: 'single', openTaskIds: ['a'], lockedTaskIds: ['a'], selectedTaskId: 'a' }), click: 'b', open: ['b'], selected: 'b', mode: 'single', locked: ['b'] },
    { name: 'a fifth task replaces the first unlocked one', from: page({ openTaskIds: ['a', 'b', 'c', 'd'], lockedTaskIds: ['a'] }), click: 'e', open: ['a', 'c', 'd', 'e'], selected: 'e', locked: ['a'] },
    { name: 'four unlocked: the first goes', from: page({ openTaskIds: ['a', 'b', 'c', 'd'] }), click: 'e', open: ['b', 'c', 'd', 'e'] },
    { name: 'four locked: nothing happens', from: page({ openTaskIds: ['a', 'b', 'c', 'd'], lockedTaskIds: ['a', 'b', 'c', 'd'] }), click: 'e', nothing: true },
    { name: 'an open right panel lets go of locks and panels first', from: page({ openTaskIds: ['a'], lockedTaskIds: ['a'], panelTaskIds: ['a'] }), click: 'b', open: ['a', 'b'], locked: [], panels: [] },
  ];
  it.each(cases)('$name', ({ from, click, open, selected, mode, locked, panels, nothing }) => {
    const next = clickTask(from, click);
    if (nothing) {
      expect(next).toBeNull();
      return;
    }
    expect(next).not.toBeNull();
    if (open) expect(next!.openTaskIds).toEqual(open);
    if (selected) expect(next!.selectedTaskId).toBe(selected);
    if (mode) expect(next!.mode).toBe(mode);
    if (locked) expect(next!.lockedTaskIds).toEqual(locked);
    if (panels) expect(next!.panelTaskIds).toEqual(panels);
  });
});

describe('closing, locking and panels', () => {
  it('locking one of three windows leaves it alone in single mode; unlocking returns to multi without locks', () => {
    const locked = toggleLock(page({ openTaskIds: ['a', 'b', 'c'], selectedTaskId: 'c' }), 'b');
    expect(locked).toMatchObject({ openTaskIds: ['b'], selectedTaskId: 'b', mode: 'single', lockedTaskIds: ['b'] });
    expect(toggleLock(locked, 'b')).toMatchObject({ openTaskIds: ['b'], mode: 'multi', lockedTaskIds: [] });
  });

  it.each([
    { name: 'a locked window gives multi mode back', from: page({ mode: 'single', openTaskIds: ['a'], lockedTaskIds: ['a'], selectedTaskId: 'a' }), close: 'a', expected: { openTaskIds: [], selectedTaskId: null, mode: 'multi', lockedTaskIds: [] } },
    { name: 'the selection moves to the last open task', from: page({ openTaskIds: ['a', 'b', 'c'], selectedTaskId: 'b', panelTaskIds: ['b'] }), close: 'b', expected: { openTaskIds: ['a', 'c'], selectedTaskId: 'c', mode: 'multi', panelTaskIds: [] } },
  ])('close: $name', ({ from, close, expected }) => {
    expect(closeTask(from, close)).toMatchObject(expected);
  });

  it('opening a right panel keeps only that window; closing it keeps the windows', () => {
    const opened = setPanel(page({ openTaskIds: ['a', 'b', 'c'], lockedTaskIds: [], selectedTaskId: 'a' }), 'b', true);
    expect(opened).toMatchObject({ openTaskIds: ['b'], selectedTaskId: 'b', panelTaskIds: ['b'] });
    expect(setPanel(opened, 'b', false)).toMatchObject({ openTaskIds: ['b'], panelTaskIds: [] });
  });
});

describe('visible windows', () => {
  const four = ['a', 'b', 'c', 'd'];
  it.each([
    { width: null, mode: 'multi', expected: ['d'] },
    { width: 519, mode: 'multi', expected: ['d'] },
    { width: 1040, mode: 'multi', expected: ['c', 'd'] },
    { width: 1600, mode: 'multi', expected: ['b', 'c', 'd'] },
    { width: 5000, mode: 'multi', expected: four },
    { width: 400, mode: 'single', expected: four },
    // A selected task out of sight takes the place of the oldest one shown.
    { width: 519, mode: 'multi', selected: 'a', expected: ['a'] },
    { width: 1040, mode: 'multi', selected: 'b', expected: ['b', 'd'] },
    { width: 1040, mode: 'multi', selected: 'c', expected: ['c', 'd'] },
    { width: 1040, mode: 'multi', selected: 'gone', expected: ['c', 'd'] },
  ] as const)('$mode at $width px with $selected selected shows $expected', ({ width, mode, expected, ...rest }) => {
    const selected = ('selected' in rest ? rest.selected : undefined) ?? null;
    expect(visibleTaskIds({ openTaskIds: four, mode, selectedTaskId: selected }, width)).toEqual(expected);
  });

  it.each([[1, false], [2, false], [3, true], [4, true]])('%i windows compact: %s', (count, compact) => {
    expect(isCompactTaskLayout(count)).toBe(compact);
  });
});

describe('restoring the kept state', () => {
  const exists = (id: string) => id !== 'gone';
  it.each([
    { name: 'multi keeps every task that still exists, with its locks', kept: { openTaskIds: ['a', 'gone', 'b'], selectedTaskId: 'a', chatRoomMode: 'multi', lockedTaskIds: ['b', 'gone'] }, expected: { openTaskIds: ['a', 'b'], selectedTaskId: 'a', mode: 'multi', lockedTaskIds: ['b'] } },
    { name: 'single keeps only the selected one', kept: { openTaskIds: ['a', 'b'], selectedTaskId: 'b', chatRoomMode: 'single', lockedTaskIds: ['b'] }, expected: { openTaskIds: ['b'], selectedTaskId: 'b', mode: 'single', lockedTaskIds: ['b'] } },
    { name: 'single without a usable selection keeps the first', kept: { openTaskIds: ['gone', 'a', 'b'], selectedTaskId: 'gone', chatRoomMode: 'single', lockedTaskIds: [] }, expected: { openTaskIds: ['a'], selectedTaskId: 'a', mode: 'single' } },
    { name: 'a selection that went falls back to the last open', kept: { openTaskIds: ['a', 'b'], selectedTaskId: 'gone', chatRoomMode: 'multi', lockedTaskIds: [] }, expected: { openTaskIds: ['a', 'b'], selectedTaskId: 'b' } },
  ] as const)('$name', ({ kept, expected }) => {
    expect(restoredTaskPage({ ...kept, openTaskIds: [...kept.openTaskIds], lockedTaskIds: [...kept.lockedTaskIds] }, exists)).toMatchObject(expected);
  });
});
