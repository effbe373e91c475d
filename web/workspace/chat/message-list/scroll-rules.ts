// The numbers and small rules of the list's scrolling, kept apart so they can be checked alone.
import type { Range } from '@tanstack/react-virtual';

export const AT_BOTTOM_PX = 32;
export const LOAD_OLDER_PX = 24;
export const DIVIDER_TOP_PX = 100;
export const HIGHLIGHT_MS = 3000;
export const WINDOWING_MIN_ROWS = 40;
export const DEFAULT_OVERSCAN_PX = 600;

/** A message row and how far its top stood below the viewport's top (negative: partly above). */
export interface ScrollAnchor {
  key: string;
  offset: number;
}

export interface ScrollSnapshot {
  scrollTop: number;
  scrollHeight: number;
  /** The first message the reader saw; kept in place while older rows are measured above it. */
  anchor?: ScrollAnchor | null;
}

export interface ScrollMetrics extends ScrollSnapshot {
  clientHeight: number;
  atBottom: boolean;
}

export function metricsOf(el: { scrollTop: number; scrollHeight: number; clientHeight: number }): ScrollMetrics {
  const { scrollTop, scrollHeight, clientHeight } = el;
  return { scrollTop, scrollHeight, clientHeight, atBottom: scrollHeight - scrollTop - clientHeight <= AT_BOTTOM_PX };
}

/** After older rows were put on top: the same content stays under the reader's eyes. */
export function topAfterPrepend(before: ScrollSnapshot, newHeight: number): number {
  return Math.max(0, before.scrollTop + newHeight - before.scrollHeight);
}

interface Span {
  start: number;
  end: number;
}

/**
 * The first message row that reaches into the viewport, `top` being the viewport's top in the rows'
 * own coordinates. Date and divider rows are no anchor: the same day's date row moves up with a prepend.
 */
export function anchorAt(rows: readonly { key: string; type: string }[], spans: readonly Span[], top: number): ScrollAnchor | null {
  const count = Math.min(rows.length, spans.length);
  // Rows lie in order: the first one reaching below `top` is found by halving (this runs on every scroll).
  let lo = 0;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (spans[mid]!.end <= top) lo = mid + 1;
    else hi = mid;
  }
  for (let i = lo; i < count; i++) if (rows[i]!.type === 'bubble') return { key: rows[i]!.key, offset: spans[i]!.start - top };
  return null;
}

/** Where the viewport's top must be, in the rows' coordinates, for the anchor row to stand where the reader saw it; null when the row is gone. */
export function topForAnchor(anchor: ScrollAnchor, rows: readonly { key: string }[], spans: readonly Span[]): number | null {
  const i = rows.findIndex((r) => r.key === anchor.key);
  const span = i >= 0 ? spans[i] : undefined;
  return span ? span.start - anchor.offset : null;
}

/**
 * The rows to render: every row of a short list; of a long one the rows that overlap the viewport
 * widened by `overscan` pixels above and below. `range` is the visible range.
 */
export function rowsToRender(range: Range | null, rows: readonly Span[], viewport: { top: number; height: number } | null, overscan: number): number[] {
  const all = () => rows.map((_, i) => i);
  if (rows.length <= WINDOWING_MIN_ROWS) return all();
  if (!range || !viewport || viewport.height <= 0 || rows.length === 0) return [];
  const top = viewport.top - overscan;
  const bottom = viewport.top + viewport.height + overscan;
  let start = Math.min(range.startIndex, rows.length - 1);
  let end = Math.min(range.endIndex, rows.length - 1);
  while (start > 0 && rows[start - 1]!.end > top) start--;
  while (end < rows.length - 1 && rows[end + 1]!.start < bottom) end++;
  const out: number[] = [];
  for (let i = start; i <= end; i++) out.push(i);
  return out;
}
