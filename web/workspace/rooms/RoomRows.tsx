// The rows of the room list, virtualised: only the rows in sight (and a few beside them) are in the
// page. Scrolling renders this component alone, not the list around it with its tabs, scope and menus:
// every scroll event renders at once, so whatever renders with it is paid for on every frame.
import { useVirtualizer } from '@tanstack/react-virtual';
import { memo, useCallback, useEffect, type RefObject } from 'react';
import type { TFunction } from 'i18next';
import type { ChatRoom } from '@/data/records';
import type { RoomRowAction } from './room-menu';
import { RoomRow, type OpenMenu, type RoomRowView } from './RoomRow';

export const ROOM_ROW_HEIGHT = 60;
const rowHeight = () => ROOM_ROW_HEIGHT;

/** Where the list stands after a scroll, in the virtualiser's own figures (no layout is forced to read them). */
export interface ScrollFigures {
  offset: number;
  viewHeight: number;
  totalHeight: number;
}

interface RoomRowsProps {
  scrollRef: RefObject<HTMLDivElement>;
  rooms: readonly ChatRoom[];
  viewOf(room: ChatRoom): RoomRowView;
  activeRoomId: string | null;
  menu: { roomId: string; kind: Exclude<OpenMenu, null> } | null;
  onMenuOpenChange(roomId: string, open: boolean): void;
  onSelect(roomId: string, expandRightPanel: boolean): void;
  onAction(room: ChatRoom, action: RoomRowAction): void;
  t: TFunction<'chat'>;
  /** The list was scrolled (the rows growing under the same position is no scroll). */
  onScrolled(figures: ScrollFigures): void;
}

export const RoomRows = memo(function RoomRows({ scrollRef, rooms, viewOf, activeRoomId, menu, onMenuOpenChange, onSelect, onAction, t, onScrolled }: RoomRowsProps) {
  // A new key function makes the virtualiser lay out every room again: it changes only with the rooms shown.
  const keyOfRow = useCallback((index: number) => rooms[index]!.id, [rooms]);
  const virtualizer = useVirtualizer({
    count: rooms.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: rowHeight,
    overscan: 8,
    getItemKey: keyOfRow,
  });

  const offset = virtualizer.scrollOffset ?? 0;
  const viewHeight = virtualizer.scrollRect?.height ?? 0;
  const totalHeight = virtualizer.getTotalSize();
  useEffect(() => {
    onScrolled({ offset, viewHeight, totalHeight });
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a scroll decides; the list growing under the same position does not.
  }, [offset]);

  return (
    <div className="relative w-full" style={{ height: totalHeight }}>
      {virtualizer.getVirtualItems().map((item) => {
        const room = rooms[item.index]!;
        return (
          <div key={item.key} className="absolute left-0 top-0 w-full" style={{ height: ROOM_ROW_HEIGHT, transform: `translateY(${item.start}px)` }}>
            <RoomRow
              view={viewOf(room)}
              active={room.id === activeRoomId}
              menuOpen={menu?.roomId === room.id ? menu.kind : null}
              onMenuOpenChange={onMenuOpenChange}
              onSelect={onSelect}
              onAction={onAction}
              t={t}
            />
          </div>
        );
      })}
    </div>
  );
});
