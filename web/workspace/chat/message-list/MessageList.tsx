// The message list of one chat window: a virtualised column of rows with its scrolling rules
// (initial position, highlight, unread divider, following new messages) and the handle the window
// uses around older pages.
import { forwardRef, useCallback, useEffect, useImperativeHandle, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useVirtualizer, type Range, type Virtualizer } from '@tanstack/react-virtual';
import { estimateRowHeight, type ListRow } from './list-items';
import { RowTextsProvider } from './list-texts';
import { MessageRow, type RowContext } from './MessageRow';
import {
  DEFAULT_OVERSCAN_PX, DIVIDER_TOP_PX, HIGHLIGHT_MS, LOAD_OLDER_PX, WINDOWING_MIN_ROWS, anchorAt, metricsOf, rowsToRender, topAfterPrepend,
  topForAnchor, type ScrollAnchor, type ScrollMetrics, type ScrollSnapshot,
} from './scroll-rules';

export interface MessageListHandle {
  scrollToBottom(behavior?: ScrollBehavior): void;
  captureSnapshot(): ScrollSnapshot;
  restoreAfterPrepend(snapshot: ScrollSnapshot): void;
  getMetrics(): ScrollMetrics;
}

export interface MessageListProps extends RowContext {
  /** The room: a new key starts over (position and measurements). */
  listKey: string;
  rows: readonly ListRow[];
  topSlot?: ReactNode;
  /** Whether the window is the active one: only then does the list follow new messages. */
  active?: boolean;
  overscan?: number;
  highlightedMessageId?: string | null;
  highlightKey?: number;
  onHighlightEnd?(): void;
  onScrollChange?(metrics: ScrollMetrics): void;
  onTopReached?(): void;
}

const ANCHOR_STILL_FRAMES = 3;
const ANCHOR_MAX_FRAMES = 60;

/** Runs `step` now and on the next two frames: pictures and measured rows may still grow the list. */
function repeatForFrames(step: () => void): () => void {
  step();
  let second = 0;
  const first = requestAnimationFrame(() => {
    step();
    second = requestAnimationFrame(step);
  });
  return () => {
    cancelAnimationFrame(first);
    cancelAnimationFrame(second);
  };
}

const ListBody = forwardRef<MessageListHandle, MessageListProps>(function ListBody(props, ref) {
  const { rows, topSlot, active = true, overscan = DEFAULT_OVERSCAN_PX, highlightedMessageId, highlightKey, onHighlightEnd, onScrollChange, onTopReached } = props;
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useRef<Virtualizer<HTMLDivElement, HTMLDivElement> | null>(null);
  const rangeExtractor = useCallback(
    (range: Range) => {
      const v = virtualizer.current;
      const viewport = v?.scrollRect ? { top: v.scrollOffset ?? 0, height: v.scrollRect.height } : null;
      return rowsToRender(range, v?.measurementsCache ?? [], viewport, overscan);
    },
    [overscan],
  );
  // A new key function makes the virtualiser lay out every row again: it changes only with the rows.
  const estimateSize = useCallback((i: number) => estimateRowHeight(rows[i]), [rows]);
  const keyOfRow = useCallback((i: number) => rows[i]?.key ?? i, [rows]);
  const list = useVirtualizer<HTMLDivElement, HTMLDivElement>({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize,
    getItemKey: keyOfRow,
    rangeExtractor,
  });
  virtualizer.current = list;

  // Keeping the reader's message in place after a prepend. The new rows above it start with estimated
  // heights and are measured only once drawn, a frame or more later; each measurement moves everything
  // below. So the first message the reader saw is held at its offset on every render until the sizes
  // stop changing, and the virtualiser's own correction stays off meanwhile (it reads a scroll offset
  // that lags behind our writes and would move the rows a second time).
  const rowsBox = useRef<HTMLDivElement>(null);
  const rowsNow = useRef(rows);
  rowsNow.current = rows;
  const holding = useRef<{ anchor: ScrollAnchor; last: string; still: number; frames: number; frame: number } | null>(null);
  const rowsTop = () => rowsBox.current?.offsetTop ?? 0;
  const anchorNow = useCallback((): ScrollAnchor | null => {
    const el = scroller.current;
    if (!el) return null;
    list.getTotalSize();
    return anchorAt(rowsNow.current, list.measurementsCache, el.scrollTop - rowsTop());
  }, [list]);
  const releaseAnchor = useCallback(() => {
    const held = holding.current;
    if (!held) return;
    cancelAnimationFrame(held.frame);
    holding.current = null;
    list.shouldAdjustScrollPositionOnItemSizeChange = undefined;
  }, [list]);
  /** Puts the anchor back where it was; answers where the layout stands, to tell when it settled. */
  const holdAnchor = useCallback((): string | null => {
    const held = holding.current;
    const el = scroller.current;
    if (!held || !el) return null;
    const total = list.getTotalSize();
    const top = topForAnchor(held.anchor, rowsNow.current, list.measurementsCache);
    if (top === null) {
      releaseAnchor();
      return null;
    }
    const target = Math.max(0, top + rowsTop());
    if (Math.abs(el.scrollTop - target) >= 1) el.scrollTop = target;
    return `${total}:${target}`;
  }, [list, releaseAnchor]);
  const watchAnchor = useCallback(() => {
    const held = holding.current;
    if (!held) return;
    const now = holdAnchor();
    if (now === null || !holding.current) return;
    held.still = now === held.last ? held.still + 1 : 0;
    held.last = now;
    held.frames += 1;
    // Three frames without a change, or about a second in all, and the layout is taken as settled.
    if (held.still >= ANCHOR_STILL_FRAMES || held.frames >= ANCHOR_MAX_FRAMES) releaseAnchor();
    else held.frame = requestAnimationFrame(watchAnchor);
  }, [holdAnchor, releaseAnchor]);
  useLayoutEffect(() => {
    holdAnchor();
  });
  useEffect(() => releaseAnchor, [releaseAnchor]);
  // The reader scrolling meanwhile moves the anchor with them instead of being pulled back, and
  // stops a scroll of ours still repeating (following the newest message, say).
  const readerMoved = useRef(false);
  const cancelRepeat = useRef<() => void>(() => undefined);
  const onReaderInput = useCallback(() => {
    if (holding.current) readerMoved.current = true;
    cancelRepeat.current();
  }, []);

  const indexOfMessage = useCallback((id: string | null | undefined) => (id ? rows.findIndex((r) => r.type === 'bubble' && r.item.id === id) : -1), [rows]);
  const repeat = useCallback((step: () => void) => {
    // A deliberate scroll (to the bottom, a highlight, the divider) ends any holding of the position.
    releaseAnchor();
    cancelRepeat.current();
    cancelRepeat.current = repeatForFrames(step);
  }, [releaseAnchor]);
  useEffect(() => () => cancelRepeat.current(), []);

  const scrollToBottom = useCallback(
    (behavior: ScrollBehavior = 'auto') => {
      const el = scroller.current;
      if (!el) return;
      if (behavior === 'smooth') {
        releaseAnchor();
        el.scrollTo({ top: el.scrollHeight, behavior });
      } else repeat(() => (el.scrollTop = el.scrollHeight));
    },
    [repeat, releaseAnchor],
  );
  const centre = useCallback((index: number) => repeat(() => list.scrollToIndex(index, { align: 'center' })), [list, repeat]);
  const dividerToTop = useCallback(
    (index: number) =>
      repeat(() => {
        const offset = list.getOffsetForIndex(index, 'start')?.[0];
        if (offset !== undefined && scroller.current) scroller.current.scrollTop = Math.max(0, offset - DIVIDER_TOP_PX);
      }),
    [list, repeat],
  );

  useImperativeHandle(
    ref,
    () => ({
      scrollToBottom,
      captureSnapshot() {
        const metrics = metricsOf(scroller.current ?? { scrollTop: 0, scrollHeight: 0, clientHeight: 0 });
        // A reader at the bottom keeps following the newest message instead.
        return { scrollTop: metrics.scrollTop, scrollHeight: metrics.scrollHeight, anchor: metrics.atBottom ? null : anchorNow() };
      },
      restoreAfterPrepend(snapshot) {
        const el = scroller.current;
        if (!el) return;
        releaseAnchor();
        if (!snapshot.anchor) {
          el.scrollTop = topAfterPrepend(snapshot, el.scrollHeight);
          return;
        }
        holding.current = { anchor: snapshot.anchor, last: '', still: 0, frames: 0, frame: 0 };
        list.shouldAdjustScrollPositionOnItemSizeChange = () => false;
        watchAnchor();
      },
      getMetrics: () => metricsOf(scroller.current ?? { scrollTop: 0, scrollHeight: 0, clientHeight: 0 }),
    }),
    [scrollToBottom, anchorNow, releaseAnchor, watchAnchor, list],
  );

  // Where the reader starts, once, when the first rows are there.
  const dividerIndex = rows.findIndex((r) => r.type === 'divider');
  const dividerKey = dividerIndex >= 0 ? rows[dividerIndex]!.key : null;
  const placed = useRef(false);
  const dividersShown = useRef(new Set<string>());
  useLayoutEffect(() => {
    if (placed.current || rows.length === 0) return;
    placed.current = true;
    const target = indexOfMessage(highlightedMessageId);
    if (target >= 0) return;
    if (dividerKey) {
      dividersShown.current.add(dividerKey);
      dividerToTop(dividerIndex);
    } else scrollToBottom();
  }, [rows.length, dividerKey, dividerIndex, highlightedMessageId, indexOfMessage, dividerToTop, scrollToBottom]);

  // A divider that appears later is brought 100 px below the top once.
  useLayoutEffect(() => {
    if (!placed.current || !dividerKey || dividersShown.current.has(dividerKey)) return;
    dividersShown.current.add(dividerKey);
    dividerToTop(dividerIndex);
  }, [dividerKey, dividerIndex, dividerToTop]);

  // The highlighted message is centred and marked for a while; a new key marks it again.
  const [marked, setMarked] = useState<string | null>(null);
  const endHighlight = useRef(onHighlightEnd);
  endHighlight.current = onHighlightEnd;
  const highlightIndex = indexOfMessage(highlightedMessageId);
  useLayoutEffect(() => {
    if (!highlightedMessageId || highlightIndex < 0) return;
    centre(highlightIndex);
    setMarked(highlightedMessageId);
    const timer = window.setTimeout(() => {
      setMarked(null);
      endHighlight.current?.();
    }, HIGHLIGHT_MS);
    return () => window.clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a new message or key starts a highlight; the index moving under it (a prepend) does not.
  }, [highlightedMessageId, highlightKey, highlightIndex >= 0]);

  // Later growth: an active window whose reader is at the bottom follows, unless a divider is up.
  const lastMetrics = useRef<ScrollMetrics | null>(null);
  const previousCount = useRef(rows.length);
  useLayoutEffect(() => {
    const grew = rows.length > previousCount.current;
    previousCount.current = rows.length;
    if (grew && active && !dividerKey && (lastMetrics.current?.atBottom ?? true)) scrollToBottom();
  }, [rows.length, active, dividerKey, scrollToBottom]);
  // A row near the bottom that grows (a send that failed gains its retry line, a picture arrives) keeps
  // a reader who was at the bottom there, whether or not the window is the active one: nothing new
  // arrived that the reader might want to catch up on first.
  const lastTotal = useRef(0);
  useLayoutEffect(() => {
    const total = list.getTotalSize();
    const grew = total > lastTotal.current;
    lastTotal.current = total;
    const el = scroller.current;
    if (!grew || !el || !placed.current || dividerKey || holding.current || !lastMetrics.current?.atBottom) return;
    el.scrollTop = el.scrollHeight;
  });

  const onScroll = () => {
    const el = scroller.current;
    if (!el) return;
    if (holding.current && readerMoved.current) {
      readerMoved.current = false;
      const moved = anchorNow();
      if (moved) holding.current.anchor = moved;
    }
    const metrics = metricsOf(el);
    lastMetrics.current = metrics;
    onScrollChange?.(metrics);
    if (metrics.scrollTop <= LOAD_OLDER_PX) onTopReached?.();
  };

  const { roomType, currentUserIds, members, memberCount, actions, searchWords, readCounts } = props;
  const ctx = useMemo<RowContext>(
    () => ({ roomType, currentUserIds, members, memberCount, actions, searchWords, readCounts }),
    [roomType, currentUserIds, members, memberCount, actions, searchWords, readCounts],
  );
  const total = list.getTotalSize();
  // A short list is drawn whole, also before the viewport has a size.
  const items = rows.length <= WINDOWING_MIN_ROWS ? list.measurementsCache.slice(0, rows.length) : list.getVirtualItems();
  return (
    <div
      ref={scroller}
      // The browser's own scroll anchoring would move the rows a second time.
      className="relative h-full overflow-y-auto overflow-x-hidden [overflow-anchor:none]"
      onScroll={onScroll}
      onWheel={onReaderInput}
      onTouchMove={onReaderInput}
      onKeyDown={onReaderInput}
      data-testid="message-list-scroller"
    >
      {topSlot}
      <RowTextsProvider>
        <div ref={rowsBox} className="relative w-full" style={{ height: total }} data-testid="message-list-rows">
          {items.map((item) => {
            const row = rows[item.index]!;
            return (
              <div
                key={item.key}
                ref={list.measureElement}
                data-index={item.index}
                data-row-key={row.key}
                className="absolute left-0 top-0 w-full"
                style={{ transform: `translateY(${item.start}px)` }}
              >
                <MessageRow row={row} ctx={ctx} highlighted={row.type === 'bubble' && row.item.id === marked} />
              </div>
            );
          })}
        </div>
      </RowTextsProvider>
    </div>
  );
});

/** A list per room: a new room key starts from a fresh position and fresh measurements. */
export const MessageList = forwardRef<MessageListHandle, MessageListProps>(function MessageList(props, ref) {
  return <ListBody key={props.listKey} ref={ref} {...props} />;
});
