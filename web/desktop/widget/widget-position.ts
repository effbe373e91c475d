// Where the widget goes: saved positions read back from storage and kept inside the work area of
// the monitor the widget is on (a monitor unplugged since, or a smaller screen, would otherwise
// leave it where nobody can reach it).
import type { Position, Rect, Size } from '@/framework';

const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

function parse(raw: string | null): Record<string, unknown> | null {
  if (raw === null) return null;
  try {
    const value: unknown = JSON.parse(raw);
    return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** The widget page's saved point: only when both coordinates are finite numbers. */
export function readFloatPosition(raw: string | null): Position | null {
  const value = parse(raw);
  return value && isFiniteNumber(value.x) && isFiniteNumber(value.y) ? { x: value.x, y: value.y } : null;
}

/** The in-app widget's saved point: a coordinate that is not a number counts as 0. */
export function readShellPosition(raw: string | null): Position | null {
  const value = parse(raw);
  if (!value) return null;
  return { x: typeof value.x === 'number' ? value.x : 0, y: typeof value.y === 'number' ? value.y : 0 };
}

function clampAxis(value: number, start: number, length: number, window: number): number {
  return Math.min(Math.max(value, start), start + Math.max(0, length - window));
}

/** The point moved the least so that the whole window lies in the work area (as is without one). */
export function clampIntoWorkArea(point: Position, window: Size, workArea: Rect | null): Position {
  if (!workArea) return point;
  return {
    x: clampAxis(point.x, workArea.position.x, workArea.size.width, window.width),
    y: clampAxis(point.y, workArea.position.y, workArea.size.height, window.height),
  };
}

/** The window centred in the work area, or the origin without one. */
export function centreOfWorkArea(window: Size, workArea: Rect | null): Position {
  if (!workArea) return { x: 0, y: 0 };
  const { position, size } = workArea;
  return clampIntoWorkArea(
    {
      x: position.x + Math.floor((size.width - window.width) / 2),
      y: position.y + Math.floor((size.height - window.height) / 2),
    },
    window,
    workArea,
  );
}

/** A rectangle in physical pixels (what the stores keep) from logical ones, and back. */
export const scalePoint = (point: Position, factor: number): Position => ({ x: point.x * factor, y: point.y * factor });
export const scaleRect = (rect: Rect, factor: number): Rect => ({
  position: scalePoint(rect.position, factor),
  size: { width: rect.size.width * factor, height: rect.size.height * factor },
});
