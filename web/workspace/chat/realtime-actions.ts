// Messages as they arrive: the all-rooms feed (room lists, unread, the alert decision), one message
// and one acknowledgement subscription per open window, and the reference count that keeps the feed
// alive while any screen wants it. A message id raises a room's unread count at most once.
import type { ChatMessage } from '@/data/records';
import { messageNotifier, type MessageNotifier } from '@/desktop/notify/message-notifier';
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

  function applyToLists(message: ChatMessage, targetId: string, options: { patchOnly?: boolean } = {}) {
    const epoch = currentEpoch();
    // Only a full application may raise the unread count; a session-only pass leaves the id for it.
    const countUnread = options.patchOnly ? false : firstDelivery(message.id);
    noteLiveChange(targetId);
    api.write(epoch, (s) => applyMessageToLists(s, targetId, { ...message, roomId: targetId }, {
      active: s.activeWindowId === targetId, countUnread, isMe: isOwnId,
    }, options) as Partial<S>);
    if (!options.patchOnly) readInActiveWindow(message, targetId);
  }

  /** A message someone else wrote into the active window of a room that is not a customer's is read, on the backend too. */
  function readInActiveWindow(message: ChatMessage, targetId: string): void {
    const s = api.get();
    if (s.activeWindowId !== targetId || message.sender === 'me' || message.sender === 'system' || isOwnId(message.senderId)) return;
    const room = findHeldRoom(s, targetId);
    if (!room || isServiceRoom(room)) return;
    s.markRoomAsRead(targetId).catch((error: unknown) => console.warn(TAG, 'mark active room read failed', { roomId: targetId, error }));
  }

  function mergeIntoRoom(targetId: string, message: ChatMessage) {
    api.write(currentEpoch(), (s) => ({ messages: withEntry(s.messages, targetId, mergeMessages(s.messages[targetId] ?? [], [{ ...message, roomId: targetId }])) }) as Partial<S>);
  }

  /**
   * A recall is no new message: the message it recalls reads as recalled where it stands (when held), and the
   * room's preview follows its newest held message; nothing counts as unread.
   */
  function recallInPlace(message: ChatMessage): void {
    api.write(currentEpoch(), (s) => {
      const targetId = targetRoomIdOf(message.roomId, s, s.openWindows);
      const list = s.messages[targetId];
      if (!list?.some((m) => m.id === message.id)) return {};
      noteLiveChange(targetId);
      const next = list.map((m) => (m.id === message.id ? { ...message, roomId: targetId } : m));
      return { messages: withEntry(s.messages, targetId, next), rooms: s.rooms.map(previewFromNewest(targetId, next)) } as Partial<S>;
    });
  }

  function onAnyMessage(message: ChatMessage): void {
    if (message.type === 'recall') {
      recallInPlace(message);
      return;
    }
    try {
      const before = api.get();
      const decision = notifier.decide(message, before.activeWindowId);
      const ownRoomOpen = before.openWindows.includes(message.roomId);
      const targetId = targetRoomIdOf(message.roomId, before, before.openWindows);
      const refresh = needsRefresh(targetId);
      if (ownRoomOpen) {
        applyToLists(message, targetId, { patchOnly: true });
      } else {
        applyToLists(message, targetId);
        // Messages held for a room stay current, open window or not: opening it later shows what it holds.
        if (before.openWindows.includes(targetId) || before.messages[targetId]) mergeIntoRoom(targetId, message);
      }
      void notifier.deliver(message, decision);
      if (refresh) void api.get().refreshRoom(targetId);
    } catch (error) {
      console.warn(TAG, 'error handle realtime message', { messageId: message?.id, error });
    }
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
      chat.subscribeRoomMessages(roomId, (message) => {
        if (message.type === 'recall') return recallInPlace(message);
        const s = api.get();
        const targetId = targetRoomIdOf(message.roomId, s, s.openWindows);
        mergeIntoRoom(targetId, message);
        applyToLists(message, targetId);
      }),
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
      if (!live.all) live.all = chat.subscribeAllRoomMessages(onAnyMessage);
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
