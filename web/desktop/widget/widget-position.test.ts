import { describe, expect, it } from 'vitest';
import { centreOfWorkArea, clampIntoWorkArea, readFloatPosition, readShellPosition } from './widget-position';

const area = { position: { x: 100, y: 20 }, size: { width: 1000, height: 700 } };
const widget = { width: 80, height: 80 };

describe('saved widget positions', () => {
  it.each([
    ['{"x":10,"y":20}', { x: 10, y: 20 }],
    ['{"x":"10","y":20}', null],
    ['{"x":10}', null],
    ['not json', null],
    [null, null],
  ])('the widget page reads %j', (raw, expected) => expect(readFloatPosition(raw)).toEqual(expected));

  it.each([
    ['{"x":"10","y":20}', { x: 0, y: 20 }],
    ['{}', { x: 0, y: 0 }],
    ['7', null],
  ])('the in-app widget reads %j', (raw, expected) => expect(readShellPosition(raw)).toEqual(expected));
});

describe('keeping the widget in the work area', () => {
  it.each([
    [{ x: 5000, y: -400 }, { x: 1020, y: 20 }],
    [{ x: 500, y: 300 }, { x: 500, y: 300 }],
    [{ x: -50, y: 9000 }, { x: 100, y: 640 }],
  ])('%j goes to %j', (point, expected) => expect(clampIntoWorkArea(point, widget, area)).toEqual(expected));

  it('leaves the point alone without a monitor, and pins a window larger than the area to its start', () => {
    expect(clampIntoWorkArea({ x: 5000, y: -1 }, widget, null)).toEqual({ x: 5000, y: -1 });
    expect(clampIntoWorkArea({ x: 300, y: 300 }, { width: 2000, height: 900 }, area)).toEqual({ x: 100, y: 20 });
  });

  it('centres in the work area, or at the origin without one', () => {
    expect(centreOfWorkArea(widget, area)).toEqual({ x: 560, y: 330 });
    expect(centreOfWorkArea(widget, null)).toEqual({ x: 0, y: 0 });
  });
});
