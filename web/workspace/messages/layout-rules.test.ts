import { describe, expect, it } from 'vitest';
import {
  collapseOnShrink, hostMinWidth, isTaskRoomId, mainWindowSizeFor, roomListPaneWidth, shareFromDrag, shownRooms, splitWidths,
  visibleWindowCount, windowCapacity, windowShare,
} from './layout-rules';
import { roomOf } from '@/workspace/chat/testing/scripted-chat-data';

describe('capacity and visible windows', () => {
  it.each([
    [null, 1], [0, 1], [519, 1], [1000, 1], [1040, 2], [1100, 2], [1560, 3], [5000, 4], [Number.NaN, 1],
  ])('a host %s px wide holds %i windows', (width, capacity) => {
    expect(windowCapacity(width)).toBe(capacity);
  });

  it.each([
    ['single', 4, 4, 1], ['multi', 3, 2, 2], ['multi', 1, 4, 1], ['multi', 0, 4, 1],
  ] as const)('%s mode with %i rooms and capacity %i shows %i', (mode, rooms, capacity, shown) => {
    expect(visibleWindowCount(mode, rooms, capacity)).toBe(shown);
  });

  it('the host needs 520 px a window, plus the panel and its gap while one is open', () => {
    expect([hostMinWidth(2, false), hostMinWidth(1, true)]).toEqual([1040, 884]);
  });

  it.each([
    ['wide window', 1600, 1100, 1040, 375],
    ['the windows would not fit beside the normal list', 1400, 1000, 1040, 312],
    ['the host is narrower than its minimum', 2000, 500, 520, 312],
    ['unknown host width', 1000, null, 520, 375],
  ] as const)('room list: %s', (_, inner, host, min, pane) => {
    expect(roomListPaneWidth(inner, host, min)).toBe(pane);
  });

  it('asks for 1256 × 800 while a right panel is open, else 892 × 800', () => {
    expect(mainWindowSizeFor(true)).toEqual({ minWidth: 1256, minHeight: 800, targetWidth: 0, targetHeight: 0 });
    expect(mainWindowSizeFor(false)).toEqual({ minWidth: 892, minHeight: 800, targetWidth: 0, targetHeight: 0 });
  });
});

describe('shown rooms', () => {
  it.each([
    ['single: the active room', ['a', 'b'], 'single', 'b', 4, ['b'], false],
    ['single: active missing → the first, reported', ['a', 'b'], 'single', 'z', 4, ['a'], true],
    ['single: nothing visible', [], 'single', null, 4, [], false],
    ['multi: the first N', ['a', 'b', 'c', 'd', 'e'], 'multi', 'a', 4, ['a', 'b', 'c', 'd'], false],
    ['multi: most windows clamped to 1..4', ['a', 'b'], 'multi', 'a', 0, ['a'], false],
  ] as const)('%s', (_, visible, mode, active, most, ids, missing) => {
    expect(shownRooms(visible, mode, active, most)).toEqual({ ids, activeMissing: missing });
  });

  it.each([[1, 100], [2, 50], [3, 33.33], [4, 25]])('%i windows take %s %% each', (count, share) => {
    expect(windowShare(count)).toBe(share);
  });
});

describe('shrinking the host', () => {
  const base = { previousCapacity: 2, capacity: 1, rightPanelOpen: false, layoutRemembered: false, visibleIds: ['a', 'b'], activeId: 'b' };
  it.each([
    ['2 → 1 with two rooms keeps the active one', {}, 'b'],
    ['active not visible keeps the first', { activeId: 'z' }, 'a'],
    ['capacity grew', { previousCapacity: 1, capacity: 2 }, null],
    ['a right panel is open', { rightPanelOpen: true }, null],
    ['a layout is remembered', { layoutRemembered: true }, null],
    ['the rooms still fit', { visibleIds: ['a'] }, null],
  ] as const)('%s', (_, patch, kept) => {
    expect(collapseOnShrink({ ...base, ...patch })).toBe(kept);
  });
});

describe('right panel split', () => {
  it.each([
    [0.3, 1000, '640px', '360px'],
    [0.7, 1400, '520px', '880px'],
    [0.5, 2000, '1000px', '1000px'],
    [0.3, 600, '520px', '80px'],
    [0.9, 2000, '600px', '1400px'],
    [0.3, null, '70%', 'clamp(360px, 30%, 520px)'],
  ] as const)('share %s of %s px → %s | %s', (share, width, left, right) => {
    expect(splitWidths(share, width)).toEqual({ left, right });
  });

  it.each([[1000, 700, 1000, 0.3], [1000, 500, 1000, 0.5], [1000, 0, 1000, 0.7]])('dragging to %s', (edge, x, width, share) => {
    expect(shareFromDrag(edge, x, width)).toBeCloseTo(share);
  });
});

it.each([
  ['a held BUSINESS room', 'r1', roomOf('r1', { roomType: 'BUSINESS' }), true],
  ['a held customer room', 'task-room-1', roomOf('task-room-1'), false],
  ['an unknown id of task form', 'task-room-9', undefined, true],
  ['an unknown id', 'room-9', undefined, false],
] as const)('task room: %s', (_, id, held, task) => {
  expect(isTaskRoomId(id, held)).toBe(task);
});
