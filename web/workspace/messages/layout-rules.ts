// The messages page's geometry: how many chat windows fit beside the room list, which rooms are
// shown, how wide each part is, and the smallest main window that still holds them.
import type { ChatRoom } from '@/data/records';
import type { LayoutMode } from '@/workspace/chat/window-actions';
import { isTaskRoom, isTeamRoom } from '@/data/records/room-model';

export const SIDEBAR_WIDTH = 60;
export const ROOM_LIST_WIDTH = 375;
export const ROOM_LIST_NARROW_WIDTH = 312;
export const CHAT_WINDOW_MIN_WIDTH = 520;
export const RIGHT_PANEL_MIN_WIDTH = 360;
export const RIGHT_PANEL_MAX_WIDTH = 520;
export const RIGHT_PANEL_GAP = 4;
export const MOST_WINDOWS = 4;
export const MAIN_WINDOW_MIN_HEIGHT = 800;
export const MAIN_WINDOW_MIN_WIDTH = SIDEBAR_WIDTH + ROOM_LIST_NARROW_WIDTH + CHAT_WINDOW_MIN_WIDTH;
export const MAIN_WINDOW_MIN_WIDTH_WITH_PANEL = MAIN_WINDOW_MIN_WIDTH + RIGHT_PANEL_MIN_WIDTH + RIGHT_PANEL_GAP;
export const COMPACT_FROM = 3;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** Windows that fit in a host of this width: 1 to 4, and 1 while the width is unknown. */
export function windowCapacity(hostWidth: number | null | undefined): number {
  if (!hostWidth || !Number.isFinite(hostWidth) || hostWidth <= 0) return 1;
  return clamp(Math.floor(hostWidth / CHAT_WINDOW_MIN_WIDTH), 1, MOST_WINDOWS);
}

export function visibleWindowCount(mode: LayoutMode, listLength: number, capacity: number): number {
  return mode === 'single' ? 1 : Math.max(1, Math.min(listLength, capacity));
}

export function hostMinWidth(visibleCount: number, rightPanelOpen: boolean): number {
  return visibleCount * CHAT_WINDOW_MIN_WIDTH + (rightPanelOpen ? RIGHT_PANEL_MIN_WIDTH + RIGHT_PANEL_GAP : 0);
}

/** The room list narrows when the windows would not fit beside its normal width. */
export function roomListPaneWidth(innerWidth: number, hostWidth: number | null, minHostWidth: number): number {
  const narrow = innerWidth - SIDEBAR_WIDTH < minHostWidth + ROOM_LIST_WIDTH || (hostWidth !== null && hostWidth < minHostWidth);
  return narrow ? ROOM_LIST_NARROW_WIDTH : ROOM_LIST_WIDTH;
}

export interface MainWindowSizeRequest {
  minWidth: number;
  minHeight: number;
  targetWidth: number;
  targetHeight: number;
}

export function mainWindowSizeFor(rightPanelOpen: boolean): MainWindowSizeRequest {
  return {
    minWidth: rightPanelOpen ? MAIN_WINDOW_MIN_WIDTH_WITH_PANEL : MAIN_WINDOW_MIN_WIDTH,
    minHeight: MAIN_WINDOW_MIN_HEIGHT,
    targetWidth: 0,
    targetHeight: 0,
  };
}

export interface ShownRooms {
  ids: string[];
  /** The single-mode active room is missing from the visible list. */
  activeMissing: boolean;
}

/** The rooms the window manager shows: the active one in single mode, else the first N visible ones. */
export function shownRooms(visibleIds: readonly string[], mode: LayoutMode, activeId: string | null, mostWindows = MOST_WINDOWS): ShownRooms {
  if (mode === 'single') {
    const active = activeId && visibleIds.includes(activeId) ? activeId : null;
    const first = active ?? visibleIds[0];
    return { ids: first ? [first] : [], activeMissing: !!activeId && !active };
  }
  return { ids: visibleIds.slice(0, clamp(Math.floor(mostWindows), 1, MOST_WINDOWS)), activeMissing: false };
}

/** Each shown window's share of the host, in per cent with two decimals. */
export const windowShare = (count: number): number => Math.round(10000 / Math.max(1, count)) / 100;

export const isCompactLayout = (count: number): boolean => count >= COMPACT_FROM;

/** After the capacity fell: the one room left when more rooms are visible than now fit, else null. */
export function collapseOnShrink(input: {
  previousCapacity: number; capacity: number; rightPanelOpen: boolean; layoutRemembered: boolean;
  visibleIds: readonly string[]; activeId: string | null;
}): string | null {
  const { previousCapacity, capacity, rightPanelOpen, layoutRemembered, visibleIds, activeId } = input;
  if (capacity >= previousCapacity || rightPanelOpen || layoutRemembered || visibleIds.length <= capacity) return null;
  return activeId && visibleIds.includes(activeId) ? activeId : visibleIds[0] ?? null;
}

/** Task rooms live in the task views; an id the store does not hold is judged by its form. */
export function isTaskRoomId(roomId: string, held: ChatRoom | undefined): boolean {
  return held ? isTaskRoom(held) : roomId.startsWith('task-room');
}

export const RIGHT_PANEL_SHARE_MIN = 0.3;
export const RIGHT_PANEL_SHARE_MAX = 0.7;

export function defaultRightPanelShare(room: Pick<ChatRoom, 'roomType'> | null | undefined): number {
  return room && isTeamRoom(room) ? RIGHT_PANEL_SHARE_MAX : RIGHT_PANEL_SHARE_MIN;
}

export const clampShare = (share: number): number =>
  clamp(Number.isFinite(share) ? share : RIGHT_PANEL_SHARE_MIN, RIGHT_PANEL_SHARE_MIN, RIGHT_PANEL_SHARE_MAX);

export interface SplitWidths {
  /** CSS widths of the messages part and of the right panel. */
  left: string;
  right: string;
}

/** Messages and right panel inside one window of width `width` (null while unmeasured). */
export function splitWidths(share: number, width: number | null): SplitWidths {
  const r = clampShare(share);
  if (width === null || !Number.isFinite(width) || width <= 0) {
    const percent = (value: number) => `${Math.round(value * 10000) / 100}%`;
    return { left: percent(1 - r), right: `clamp(${RIGHT_PANEL_MIN_WIDTH}px, ${percent(r)}, ${RIGHT_PANEL_MAX_WIDTH}px)` };
  }
  const spare = Math.max(0, width - CHAT_WINDOW_MIN_WIDTH);
  const rightMin = Math.min(RIGHT_PANEL_MIN_WIDTH, spare);
  const rightMax = Math.max(rightMin, spare);
  const right = Math.round(clamp(width * r, rightMin, rightMax));
  const left = Math.round(Math.max(CHAT_WINDOW_MIN_WIDTH, width - right));
  return { left: `${left}px`, right: `${right}px` };
}

/** The share after dragging the divider to `pointerX`. */
export function shareFromDrag(rightEdge: number, pointerX: number, width: number): number {
  return width > 0 ? clampShare((rightEdge - pointerX) / width) : RIGHT_PANEL_SHARE_MIN;
}
