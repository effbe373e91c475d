// Messages as they arrive: the all-rooms feed (room lists, unread, the alert decision), one message
// and one acknowledgement subscription per open window, and the reference count that keeps the feed
// alive while any screen wants it. The stored batches of one frame's worth of time are one store update,
// in the order they came through both feeds; a message id raises a room's unread count at most once.
import type { ChatMessage } from '@/data/records';
import { messageNotifier, type MessageNotifier } from '@/desktop/notify/message-notifier';
import type { Decision } from '@/desktop/notify/notification-decision';
import { chatData, type Unsubscribe } from './chat-data';
import { withEntry, type ChatStateData, type StoreApi } from './chat-state';
import { applyAck, mergeMessages, type MessageAck } from './message-merge';
import type { MessageActions } from './message-actions';
import type { WindowActions } from './window-actions';
import { applyMessageToLists } from './realtime-rules';
import { isServiceRoom } from '@/data/records/room-model';
import { findHeldRoom, previewFromNewest, targetRoomIdOf } from './session-rules';
import { currentEpoch, isOwnId } from './session-view';
import type { RoomListActions } from '../rooms/room-list-actions';
import { noteLiveChange } from '../rooms/live-room-changes';

const TAG = '[ChatStore]';
const COUNTED_LIMIT = 5000;

export interface RealtimeActions {
  startRealtimeSync(): void;
  stopRealtimeSync(): void;
  /** Subscribes the feed (and the alert listeners) unless already subscribed. */
  ensureRealtime(): void;
  /** Keeps exactly one message and one acknowledgement subscription per open window; the store calls it whenever `openWindows` changes. */
  reconcileRoomSubscriptions(openWindows: readonly string[]): void;
}

const live = {
  all: null as Unsubscribe | null,
  sends: null as Unsubscribe | null,
  rooms: new Map<string, Unsubscribe[]>(),
  refCount: 0,
  counted: new Set<string>(),
};

function stopRoomSubscriptions(): void {
  for (const stops of live.rooms.values()) for (const stop of stops) stop();
  live.rooms.clear();
}

/** Logout and session reset: every subscription and listener goes, counts return to 0. */
function stopFeeds(): void {
  live.all?.();
  live.all = null;
  live.sends?.();
  live.sends = null;
}

export function resetRealtime(notifier: MessageNotifier = messageNotifier): void {
  stopFeeds();
  stopRoomSubscriptions();
  live.refCount = 0;
  live.counted.clear();
  notifier.reset();
}

/** Whether this message id may still raise an unread count (and remembers that it did). */
function firstDelivery(id: string): boolean {
  if (live.counted.has(id)) return false;
  live.counted.add(id);
  if (live.counted.size > COUNTED_LIMIT) live.counted.delete(live.counted.values().next().value!);
  return true;
}

const ROOM_FALLBACK_NAMES = new Set(['未知客戶']);

/** One message of a batch: the room it lands in, and how it applies there. */
interface Applied {
  message: ChatMessage;
  targetId: string;
  /** Only its session change applies (its room's window applies it in full). */
  patchOnly: boolean;
  /** Its id is new to this session: it may raise the unread count. */
  countUnread: boolean;
}

export function createRealtimeActions<S extends ChatStateData & RealtimeActions & MessageActions & RoomListActions & WindowActions>(
  api: StoreApi<S>,
  notifier: MessageNotifier = messageNotifier,
): RealtimeActions {
  function needsRefresh(roomId: string): boolean {
    const room = findHeldRoom(api.get(), roomId);
    if (!room) return true;
    const name = room.name?.trim() ?? '';
    return room.hydrationStatus === 'loading' || room.hydrationStatus === 'failed' || !name || name === room.id ||
      ROOM_FALLBACK_NAMES.has(name) || (!room.avatar && !room.contactId && !room.customerId);
  }

  /**
   * Messages applied in one store update: each message in turn to the room lists (preview, unread, session
   * change), and the held messages of a room merged once with all of its new ones. The update is gathered
   * with the other stored batches of the same frame's worth of time, so a burst renders once a frame rather
   * than once a batch. `hold` says which target rooms keep the messages themselves; `then` runs once applied.
   */
  function applyAll(applied: readonly Applied[], hold: (s: S, targetId: string) => boolean, then?: () => void): void {
    if (applied.length === 0) {
      then?.();
      return;
    }
    api.gather(currentEpoch(), (s) => {
      for (const { targetId } of applied) noteLiveChange(targetId);
      let lists: Pick<S, 'rooms' | 'robotRooms'> = { rooms: s.rooms, robotRooms: s.robotRooms };
      const held = new Map<string, ChatMessage[]>();
      for (const { message, targetId, patchOnly, countUnread } of applied) {
        const target = { ...message, roomId: targetId };
        const rooms = { ...lists, lineGroupRooms: s.lineGroupRooms, roomSnapshotsById: s.roomSnapshotsById };
        lists = applyMessageToLists(rooms, targetId, target, { active: s.activeWindowId === targetId, countUnread, isMe: isOwnId }, { patchOnly }) as typeof lists;
        if (!patchOnly && hold(s, targetId)) held.set(targetId, [...(held.get(targetId) ?? []), target]);
      }
      let messages = s.messages;
      for (const [roomId, list] of held) messages = withEntry(messages, roomId, mergeMessages(messages[roomId] ?? [], list));
      return { ...lists, ...(held.size > 0 ? { messages } : {}) } as Partial<S>;
    }, () => {
      readInActiveWindow(applied);
      then?.();
    });
  }

  /** Someone else's message in the active window of a room that is not a customer's reads that room, on the backend too. */
  function readInActiveWindow(applied: readonly Applied[]): void {
    const s = api.get();
    const read = applied.some(({ message, targetId, patchOnly }) =>
      !patchOnly && targetId === s.activeWindowId && message.sender !== 'me' && message.sender !== 'system' && !isOwnId(message.senderId));
    const room = read && s.activeWindowId ? findHeldRoom(s, s.activeWindowId) : undefined;
    if (!room || isServiceRoom(room)) return;
    s.markRoomAsRead(room.id).catch((error: unknown) => console.warn(TAG, 'mark active room read failed', { roomId: room.id, error }));
  }

  /**
   * A recall is no new message: the message it recalls reads as recalled where it stands (when held), and the
   * room's preview follows its newest held message; nothing counts as unread.
   */
  function recallInPlace(message: ChatMessage): void {
    // Gathered like the messages, so it finds a message still waiting to be applied.
    api.gather(currentEpoch(), (s) => {
      const targetId = targetRoomIdOf(message.roomId, s, s.openWindows);
      const list = s.messages[targetId];
      if (!list?.some((m) => m.id === message.id)) return {};
      noteLiveChange(targetId);
      const next = list.map((m) => (m.id === message.id ? { ...message, roomId: targetId } : m));
      return { messages: withEntry(s.messages, targetId, next), rooms: s.rooms.map(previewFromNewest(targetId, next)) } as Partial<S>;
    });
  }

  /** The alerts of a batch: each message notifies as decided, the sound rings once. */
  function alert(alerts: ReadonlyArray<[ChatMessage, Decision]>): void {
    let rang = false;
    for (const [message, decision] of alerts) {
      void notifier.deliver(message, rang ? { ...decision, sound: false } : decision);
      rang ||= decision.sound;
    }
  }

  /**
   * The all-rooms feed. A message for a room whose window is open only brings its session change here (the
   * window's own subscription applies it in full); the others raise their room's unread count and preview. A
   * room the lists do not hold well is fetched once per batch.
   */
  function onAnyMessages(messages: readonly ChatMessage[]): void {
    try {
      const before = api.get();
      const applied: Applied[] = [];
      const alerts: Array<[ChatMessage, Decision]> = [];
      const refresh = new Set<string>();
      for (const message of messages) {
        if (message.type === 'recall') {
          recallInPlace(message);
          continue;
        }
        alerts.push([message, notifier.decide(message, before.activeWindowId)]);
        const patchOnly = before.openWindows.includes(message.roomId);
        const targetId = targetRoomIdOf(message.roomId, before, before.openWindows);
        if (needsRefresh(targetId)) refresh.add(targetId);
        // Only a full application may raise the unread count; a session-only pass leaves the id for it.
        applied.push({ message, targetId, patchOnly, countUnread: !patchOnly && firstDelivery(message.id) });
      }
      // Messages held for a room stay current, open window or not: opening it later shows what it holds. The
      // alerts and the room reads follow once the messages are in the store.
      applyAll(applied, (s, targetId) => s.openWindows.includes(targetId) || !!s.messages[targetId], () => {
        alert(alerts);
        for (const roomId of refresh) void api.get().refreshRoom(roomId);
      });
    } catch (error) {
      console.warn(TAG, 'error handle realtime messages', { messageIds: messages.map((m) => m?.id), error });
    }
  }

  /** An open window's own feed: its messages held and applied in full. */
  function onRoomMessages(messages: readonly ChatMessage[]): void {
    const s = api.get();
    const applied: Applied[] = [];
    for (const message of messages) {
      if (message.type === 'recall') recallInPlace(message);
      else applied.push({ message, targetId: targetRoomIdOf(message.roomId, s, s.openWindows), patchOnly: false, countUnread: firstDelivery(message.id) });
    }
    applyAll(applied, () => true);
  }

  function applyAckToRoom(roomId: string, ack: MessageAck): void {
    api.write(currentEpoch(), (s) => {
      const list = s.messages[roomId];
      if (!list?.some((m) => m.id === ack.clientMsgId)) return {};
      const next = applyAck(list, ack);
      const settled = next.every((m) => m.status !== 'failed');
      return {
        messages: withEntry(s.messages, roomId, next),
        ...(settled ? { rooms: s.rooms.map((r) => (r.id === roomId && r.hasFailed ? { ...r, hasFailed: false } : r)) } : {}),
      } as Partial<S>;
    });
  }

  function subscribeRoom(roomId: string): void {
    if (live.rooms.has(roomId)) return;
    const { chat } = chatData();
    const stops = [
      chat.subscribeRoomMessages(roomId, onRoomMessages),
      chat.subscribeRoomMessageAcks(roomId, (ack) => applyAckToRoom(roomId, ack)),
    ];
    live.rooms.set(roomId, stops);
  }

  function unsubscribeRoom(roomId: string): void {
    for (const stop of live.rooms.get(roomId) ?? []) stop();
    live.rooms.delete(roomId);
  }

  const actions: RealtimeActions = {
    ensureRealtime() {
      const { chat } = chatData();
      if (!live.all) live.all = chat.subscribeAllRoomMessages(onAnyMessages);
      // A send answered after it had timed out here turns its failed copy sent, open window or not.
      if (!live.sends && chat.onSendAcknowledged) live.sends = chat.onSendAcknowledged((ack) => applyAckToRoom(ack.roomId, ack));
      notifier.attach(async ({ roomId, messageId }) => {
        const store = api.get();
        // A room whose check failed still shows its window; the click must still bring its messages.
        await store.openWindow(roomId).catch(() => undefined);
        await store.loadRoomMessages(roomId, { force: true });
        store.setActiveWindow(roomId);
        if (messageId) store.setHighlightedMessage(roomId, messageId);
      });
    },

    startRealtimeSync() {
      live.refCount += 1;
      actions.ensureRealtime();
    },

    stopRealtimeSync() {
      live.refCount = Math.max(0, live.refCount - 1);
      if (live.refCount > 0) return;
      stopFeeds();
      notifier.detach();
    },

    reconcileRoomSubscriptions(openWindows) {
      const wanted = new Set(openWindows);
      for (const roomId of [...live.rooms.keys()]) if (!wanted.has(roomId)) unsubscribeRoom(roomId);
      for (const roomId of wanted) subscribeRoom(roomId);
    },
  };
  return actions;
}
