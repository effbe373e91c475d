// Which rooms have a chat window, which one has the focus and how the windows are laid out. Opening
// a window loads the room, checks and claims a waiting service room, and marks an ordinary room read
// once the agent has had it in front of them for a moment. The message and acknowledgement
// subscriptions are not managed here: the store reconciles them with `openWindows` after every change.
import type { ChatRoom } from '@/data/records';
import { sortRooms } from '../rooms/room-merge';
import type { RoomListActions } from '../rooms/room-list-actions';
import { chatData } from './chat-data';
import { withEntry, type ChatStateData, type StoreApi } from './chat-state';
import type { MessageActions } from './message-actions';
import { createPlaceholderRoom, isServiceRoom } from '@/data/records/room-model';
import { applyServiceCheck, findHeldRoom, type ServiceCheck } from './session-rules';
import { currentEpoch, currentUserId } from './session-view';

const TAG = '[ChatStore]';
export const MAX_OPEN_WINDOWS = 4;
export const MARK_READ_DELAY_MS = 2000;

export type LayoutMode = 'single' | 'multi';

export interface WindowActions {
  /** Opens the room's window and loads it; rejects when the service check or the claim failed. */
  openWindow(roomId: string): Promise<void>;
  closeWindow(roomId: string): void;
  /** Focuses an open window; a service room is checked (and claimed when waiting) when the focus moves to it. */
  activateWindow(roomId: string): Promise<void>;
  setActiveWindow(roomId: string | null): void;
  replaceWindows(roomIds: readonly string[]): void;
  setLayoutMode(mode: LayoutMode): void;
}

type Store = ChatStateData & WindowActions & MessageActions & Pick<RoomListActions, 'refreshRoom'>;

const readTimers = new Map<string, ReturnType<typeof setTimeout>>();

function cancelMarkRead(roomId: string): void {
  const timer = readTimers.get(roomId);
  if (timer !== undefined) clearTimeout(timer);
  readTimers.delete(roomId);
}

/** Session reset: no pending read marking outlives the session that scheduled it. */
export function resetWindowTimers(): void {
  for (const timer of readTimers.values()) clearTimeout(timer);
  readTimers.clear();
}

/** The room lists after a service check: a room a robot now serves belongs with the robot rooms, any other in the main list. */
export function withServiceCheck<S extends ChatStateData>(s: S, roomId: string, check: ServiceCheck): Partial<S> {
  const held = s.rooms.find((r) => r.id === roomId) ?? s.robotRooms.find((r) => r.id === roomId);
  if (!held) return {};
  const next = applyServiceCheck(held, check);
  const others = (list: ChatRoom[]) => list.filter((r) => r.id !== roomId);
  return (next.sessionStatus === 'RobotActive'
    ? { rooms: others(s.rooms), robotRooms: sortRooms([...others(s.robotRooms), next]) }
    : { rooms: sortRooms([...others(s.rooms), next]), robotRooms: others(s.robotRooms) }) as Partial<S>;
}

const since = (start: number) => Math.round(performance.now() - start);

export function createWindowActions<S extends Store>(api: StoreApi<S>): WindowActions {
  /** Asks the backend who serves the room, applies the answer, and claims a waiting room for the user. */
  async function checkAndClaim(roomId: string): Promise<{ checkMs: number; claimMs: number }> {
    const epoch = currentEpoch();
    let start = performance.now();
    const check = ((await chatData().chat.checkServiceRoom(roomId)) ?? {}) as ServiceCheck;
    api.write(epoch, (s) => withServiceCheck(s, roomId, check));
    const checkMs = since(start);
    const status = findHeldRoom(api.get(), roomId)?.sessionStatus;
    const me = currentUserId();
    start = performance.now();
    if (status === 'DistributeActive' && me && epoch === currentEpoch()) await api.get().claimRoom(roomId, me, null);
    return { checkMs, claimMs: since(start) };
  }

  function scheduleMarkRead(roomId: string, epoch: number): void {
    cancelMarkRead(roomId);
    readTimers.set(roomId, setTimeout(() => {
      readTimers.delete(roomId);
      const s = api.get();
      const room = s.rooms.find((r) => r.id === roomId);
      // Service rooms are read only by the agent's own action; a window closed meanwhile was not read.
      if (epoch !== currentEpoch() || !room || isServiceRoom(room) || !s.openWindows.includes(roomId) || !((room.unreadCount ?? 0) > 0)) return;
      s.markRoomAsRead(roomId).catch((error: unknown) => console.warn(TAG, 'mark room read after open failed', { roomId, error }));
    }, MARK_READ_DELAY_MS));
  }

  const actions: WindowActions = {
    async openWindow(roomId) {
      const started = performance.now();
      const epoch = currentEpoch();
      const before = api.get();
      const layoutMode = before.layoutMode;
      const wasHeld = !!findHeldRoom(before, roomId);
      api.write(epoch, (s) => ({
        openWindows: s.layoutMode === 'single' ? [roomId] : [roomId, ...s.openWindows.filter((id) => id !== roomId)].slice(0, MAX_OPEN_WINDOWS),
        activeWindowId: roomId,
        ...(findHeldRoom(s, roomId) ? {} : { rooms: sortRooms([...s.rooms, createPlaceholderRoom(roomId)]) }),
      }) as Partial<S>);
      if (!wasHeld) void api.get().refreshRoom(roomId);
      scheduleMarkRead(roomId, epoch);

      const timings = { messagesMs: 0, refreshMs: 0, checkMs: 0, claimMs: 0 };
      try {
        await Promise.all([
          api.get().loadRoomMessages(roomId).then(() => { timings.messagesMs = since(started); }),
          (async () => {
            const start = performance.now();
            await api.get().refreshRoom(roomId);
            timings.refreshMs = since(start);
            const room = findHeldRoom(api.get(), roomId);
            if (room && isServiceRoom(room) && epoch === currentEpoch()) Object.assign(timings, await checkAndClaim(roomId));
          })(),
        ]);
      } catch (error) {
        console.warn(TAG, 'open window failed', { roomId, error });
        throw error;
      }
      const s = api.get();
      const room = findHeldRoom(s, roomId);
      console.info(TAG, 'open window performance', {
        roomId, layoutMode, wasHeld, roomType: room?.roomType, name: room?.name, tenantId: room?.tenantId,
        contactId: room?.contactId, customerId: room?.customerId,
        messageCount: s.messages[roomId]?.length ?? 0, messageStatus: s.messageLoadStatus[roomId],
        ...timings, totalMs: since(started),
      });
    },

    closeWindow(roomId) {
      cancelMarkRead(roomId);
      api.write(currentEpoch(), (s) => {
        const openWindows = s.openWindows.filter((id) => id !== roomId);
        return {
          openWindows,
          activeWindowId: s.activeWindowId === roomId ? openWindows[0] ?? null : s.activeWindowId,
          highlightedMessageByRoom: withEntry(s.highlightedMessageByRoom, roomId, null),
        } as Partial<S>;
      });
    },

    async activateWindow(roomId) {
      const s = api.get();
      if (!s.openWindows.includes(roomId) || s.activeWindowId === roomId) return;
      api.write(currentEpoch(), { activeWindowId: roomId } as Partial<S>);
      const held = s.rooms.find((r) => r.id === roomId) ?? s.roomSnapshotsById[roomId];
      if (held && isServiceRoom(held)) await checkAndClaim(roomId);
    },

    setActiveWindow(roomId) {
      api.write(currentEpoch(), (s) => ({
        activeWindowId: roomId,
        ...(roomId && !s.openWindows.includes(roomId) ? { openWindows: [roomId, ...s.openWindows].slice(0, MAX_OPEN_WINDOWS) } : {}),
      }) as Partial<S>);
    },

    replaceWindows(roomIds) {
      const openWindows = [...new Set(roomIds.filter((id) => typeof id === 'string' && id))].slice(0, MAX_OPEN_WINDOWS);
      for (const id of readTimers.keys()) if (!openWindows.includes(id)) cancelMarkRead(id);
      api.write(currentEpoch(), { openWindows, activeWindowId: openWindows[0] ?? null } as Partial<S>);
    },

    setLayoutMode(mode) {
      api.write(currentEpoch(), { layoutMode: mode } as Partial<S>);
    },
  };
  return actions;
}
