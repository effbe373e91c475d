// The chat store's state and how its actions write it. Every write names the epoch its work began
// under and is dropped when the session or scope has moved on since.
import type { ChatMessage, ChatRoom } from '@/data/records';
import { frameBatch } from '@/utilities/frame-batch';
import { currentEpoch } from './session-view';

export type LoadStatus = 'idle' | 'loading' | 'success' | 'error';

export interface ProcessingSnapshot {
  scope: 'all' | 'mine';
  roomIds: string[];
}

export interface RoomListState {
  rooms: ChatRoom[];
  robotRooms: ChatRoom[];
  lineGroupRooms: ChatRoom[];
  roomSnapshotsById: Record<string, ChatRoom>;
  status: LoadStatus;
  errorMessage: string | null;
  tenantSwitchReinitializeSuppressed: boolean;
  processingScopeKey: string | null;
  processingScopeSnapshot: ProcessingSnapshot | null;
  processingScopeSnapshots: Record<string, ProcessingSnapshot>;
  processingWeightCursor: number;
  processingWeightCursorByScope: Record<string, number>;
  processingHasMore: boolean;
  processingHasMoreByScope: Record<string, boolean>;
  processingTotalCount: number | null;
  robotScopeKey: string | null;
  robotRefreshTimeCursor: number;
  robotRefreshTimeCursorByScope: Record<string, number>;
  robotHasMore: boolean;
  robotHasMoreByScope: Record<string, boolean>;
  doneScopeKey: string | null;
  doneRefreshTimeCursor: number;
  doneRefreshTimeCursorByScope: Record<string, number>;
  doneHasMore: boolean;
  doneHasMoreByScope: Record<string, boolean>;
  lineGroupScopeKey: string | null;
  lineGroupHasMore: boolean;
  lineGroupHasMoreByScope: Record<string, boolean>;
  lineGroupTotalCount: number | null;
  lineGroupTotalCountByScope: Record<string, number>;
}

export interface MessageState {
  messages: Record<string, ChatMessage[]>;
  messageLoadStatus: Record<string, LoadStatus>;
  messageErrorByRoom: Record<string, string | null>;
  olderMessageLoadStatus: Record<string, LoadStatus>;
  olderMessageErrorByRoom: Record<string, string | null>;
  messageHasOlder: Record<string, boolean>;
  highlightedMessageByRoom: Record<string, string | null>;
}

/** The part of the window manager the store itself needs: which rooms are open and which is active. */
export interface WindowState {
  openWindows: string[];
  activeWindowId: string | null;
  layoutMode: 'single' | 'multi';
}

export type ChatStateData = RoomListState & MessageState & WindowState;

export function initialRoomListState(): RoomListState {
  return {
    rooms: [], robotRooms: [], lineGroupRooms: [], roomSnapshotsById: {}, status: 'idle', errorMessage: null,
    tenantSwitchReinitializeSuppressed: false,
    processingScopeKey: null, processingScopeSnapshot: null, processingScopeSnapshots: {},
    processingWeightCursor: 0, processingWeightCursorByScope: {}, processingHasMore: true, processingHasMoreByScope: {}, processingTotalCount: null,
    robotScopeKey: null, robotRefreshTimeCursor: 0, robotRefreshTimeCursorByScope: {}, robotHasMore: true, robotHasMoreByScope: {},
    doneScopeKey: null, doneRefreshTimeCursor: 0, doneRefreshTimeCursorByScope: {}, doneHasMore: true, doneHasMoreByScope: {},
    lineGroupScopeKey: null, lineGroupHasMore: true, lineGroupHasMoreByScope: {}, lineGroupTotalCount: null, lineGroupTotalCountByScope: {},
  };
}

export function initialMessageState(): MessageState {
  return {
    messages: {}, messageLoadStatus: {}, messageErrorByRoom: {}, olderMessageLoadStatus: {}, olderMessageErrorByRoom: {},
    messageHasOlder: {}, highlightedMessageByRoom: {},
  };
}

export const initialWindowState = (): WindowState => ({ openWindows: [], activeWindowId: null, layoutMode: 'multi' });

export const initialChatState = (): ChatStateData => ({ ...initialRoomListState(), ...initialMessageState(), ...initialWindowState() });

type Updater<S> = Partial<S> | ((state: S) => Partial<S>);

/** What each group of actions is given: the store's getter, and setters bound to an epoch. */
export interface StoreApi<S extends ChatStateData> {
  get(): S;
  /** Applies the update only while `epoch` is still current; answers whether it landed. */
  write(epoch: number, update: Updater<S>): boolean;
  /**
   * Applies the update together with the others gathered within one frame's worth of time, as one store
   * write (so the screens draw once for them all), spaced by what the last one cost (a burst renders a few
   * times a second on a slow machine, not once a batch); `then` runs once it landed. A `write` meanwhile
   * first applies what was gathered, so every write still lands in the order it was asked for.
   */
  gather(epoch: number, update: (state: S) => Partial<S>, then?: () => void): void;
}

type Gathered<S> = { epoch: number; update: (state: S) => Partial<S>; then?: () => void };

export function makeStoreApi<S extends ChatStateData>(get: () => S, set: (update: Updater<S>) => void): StoreApi<S> {
  const gathered = frameBatch<Gathered<S>>((items) => {
    // Updates of a session or scope that has moved on are dropped, as a write of theirs would be.
    const due = items.filter((g) => g.epoch === currentEpoch());
    if (due.length === 0) return;
    set((state) => {
      let next = state;
      for (const { update } of due) {
        try {
          next = { ...next, ...update(next) };
        } catch (error) {
          console.error('[ChatStore] gathered update failed', error);
        }
      }
      return next;
    });
    for (const { then } of due) {
      try {
        then?.();
      } catch (error) {
        console.error('[ChatStore] after a gathered update', error);
      }
    }
  }, { paced: true });
  return {
    get,
    write(epoch, update) {
      gathered.flush();
      if (epoch !== currentEpoch()) return false;
      set(update);
      return true;
    },
    gather(epoch, update, then) {
      gathered.add({ epoch, update, then });
    },
  };
}

/** A room-keyed map with one entry replaced. */
export const withEntry = <V>(map: Record<string, V>, key: string, value: V): Record<string, V> => ({ ...map, [key]: value });

export const errorText = (error: unknown, fallback: string): string =>
  (error instanceof Error ? error.message : typeof error === 'string' ? error : '') || fallback;
