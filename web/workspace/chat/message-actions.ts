// The message half of the chat store: first and older pages, the load around one message, sending
// with its time-out and the takeover check, read marking, recall and delete, and the service claims.
import type { ChatMessage, ChatRoom } from '@/data/records';
import { emitRoomRead, emitSidebarUnreadUpdated } from '@/data/sync/events';
import { chatData, type MessageQuery } from './chat-data';
import { errorText, withEntry, type ChatStateData, type StoreApi } from './chat-state';
import {
  aroundHalfWidth, isSameAttachmentMessage, localMessageId, mergeMessages, mergeRemotePage, olderPageCursor, sortMessages,
  windowAroundSequence,
} from './message-merge';
import { buildMessagePreview } from './message-preview';
import { resendInput } from './resend-rules';
import type { SendInput } from './send-input';
import { createPlaceholderRoom, isServiceRoom, messageSourceOf } from '@/data/records/room-model';
import { applyServiceCheck, HANDOVER_EVENTS, previewFromNewest, type ServiceCheck } from './session-rules';
import { currentEpoch, currentRole, currentScopeSession, currentUserId } from './session-view';
import { sortRooms } from '../rooms/room-merge';
import { noteLiveChange } from '../rooms/live-room-changes';
import { afterNextPaint } from '@/utilities/after-paint';

const TAG = '[ChatStore]';
export const MESSAGE_PAGE_SIZE = 50;
export const FIRST_PAGE_SEQUENCE = 2147483647;
export const SEND_TIMEOUT_MS = 15000;
export const SEND_TIMEOUT_ERROR = 'SEND_MESSAGE_TIMEOUT';
export const SEND_FAILED_PREVIEW = '發送失敗';
// The first page's failure without a message of its own; the list shows it in the interface language.
export const MESSAGES_LOAD_FAILED = '載入聊天室消息失敗';

export class TakeoverConfirmationRequiredError extends Error {
  readonly kind: 'robot' | 'agent';
  constructor(kind: 'robot' | 'agent') {
    super('TAKEOVER_CONFIRMATION_REQUIRED');
    this.name = 'TakeoverConfirmationRequiredError';
    this.kind = kind;
  }
}

export interface EndServiceRequest {
  roomId: string;
  contactId?: string;
  contactDescription?: { description?: string };
  labelOperations?: { serviceNumberId?: string; currentBindLabels?: unknown; oldBindLabels?: unknown };
  todo?: { title?: string; remindTime?: unknown };
}

export interface MessageActions {
  loadRoomMessages(roomId: string, options?: { force?: boolean }): Promise<void>;
  loadMessagesAroundSequence(roomId: string, options: { sequence: number; messageId?: string; windowSize?: number }): Promise<void>;
  loadOlderRoomMessages(roomId: string): Promise<void>;
  sendMessage(input: SendInput): Promise<ChatMessage | undefined>;
  deleteMessage(roomId: string, messageId: string): Promise<void>;
  recallMessage(roomId: string, messageId: string): Promise<void>;
  markRoomAsRead(roomId: string): Promise<void>;
  getFirstUnreadMessageId(roomId: string): string | null;
  claimRoom(roomId: string, agentId: string, agentName?: string | null): Promise<void>;
  takeoverRoom(roomId: string, agentId: string, agentName?: string | null): Promise<void>;
  endService(request: EndServiceRequest): Promise<void>;
  setHighlightedMessage(roomId: string, messageId: string | null): void;
  /**
   * Sends a failed message again through `send` (the window's sending pipeline; else `sendMessage`).
   * `busy` while the same message is already being resent; `gone` when it is no longer a failed message.
   */
  resendMessage(roomId: string, messageId: string, send?: (input: SendInput) => Promise<unknown>): Promise<ResendOutcome>;
}

export type ResendOutcome = 'sent' | 'failed' | 'not-resendable' | 'busy' | 'gone';

const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const iso = (ms: number) => new Date(ms).toISOString();
const blank = (value: unknown) => typeof value !== 'string' || value.trim() === '';
const isRoomMerged = (error: unknown) =>
  [(error as { message?: unknown })?.message, (error as { code?: unknown })?.code, (error as { name?: unknown })?.name]
    .some((v) => typeof v === 'string' && v.trim().toUpperCase() === 'ROOM_MERGED');

/** What the message actions ask of the room lists: a room read again, and the processing list with its count read again. */
export interface RoomReaders {
  refreshRoom(roomId: string): Promise<void>;
  refreshProcessing(): Promise<void>;
}

export function createMessageActions<S extends ChatStateData & MessageActions>(api: StoreApi<S>, { refreshRoom, refreshProcessing }: RoomReaders): MessageActions {
  const held = (roomId: string) => api.get().messages[roomId] ?? [];
  const resending = new Set<string>();

  // Every copy of the room the store holds: the message list reads the room's snapshot before the lists,
  // so a snapshot left behind would bring back what the send or the check changed (an unread divider).
  const mapRooms = (s: S, roomId: string, patch: (room: ChatRoom) => ChatRoom) => {
    const snapshot = s.roomSnapshotsById[roomId];
    return {
      rooms: s.rooms.map((r) => (r.id === roomId ? patch(r) : r)),
      robotRooms: s.robotRooms.map((r) => (r.id === roomId ? patch(r) : r)),
      lineGroupRooms: s.lineGroupRooms.map((r) => (r.id === roomId ? patch(r) : r)),
      ...(snapshot ? { roomSnapshotsById: { ...s.roomSnapshotsById, [roomId]: patch(snapshot) } } : {}),
    };
  };

  /** The room's preview and read state after one of our own messages (a handover line keeps the preview). */
  const afterOwnMessage = (message: ChatMessage, handover: boolean) => (room: ChatRoom): ChatRoom => ({
    ...room,
    ...(handover ? {} : { lastMessage: buildMessagePreview(message), updateTime: iso(message.createdAt), time: iso(message.createdAt), messageSource: messageSourceOf('me') }),
    isRead: true,
    unreadCount: 0,
    lastReadMessageId: message.id,
  });

  async function takeoverCheck(roomId: string): Promise<void> {
    const s = api.get();
    const room = s.rooms.find((r) => r.id === roomId) ?? s.robotRooms.find((r) => r.id === roomId);
    const me = currentUserId();
    if (!room || !isServiceRoom(room) || !me) return;
    const needsCheck = !room.sessionStatus || room.sessionStatus === 'DistributeActive' || room.sessionStatus === 'RobotActive' ||
      room.status === 'new_case' || room.status === 'new_case_marked' || (room.sessionStatus === 'AgentActive' && room.agentId !== me);
    if (!needsCheck) return;
    const epoch = currentEpoch();
    const check = (await chatData().chat.checkServiceRoom(roomId)) ?? {};
    const checked = applyServiceCheck(room, check as ServiceCheck);
    api.write(epoch, (st) => mapRooms(st, roomId, (r) => applyServiceCheck(r, check as ServiceCheck)) as Partial<S>);
    const status = checked.sessionStatus;
    if (status === 'DistributeActive') {
      await actions.claimRoom(roomId, me, null);
    } else if (status === 'RobotActive') {
      throw new TakeoverConfirmationRequiredError('robot');
    } else if (status === 'AgentActive' && checked.agentId && checked.agentId !== me) {
      if (currentRole() === 'secretary' && checked.agentId === checked.ownerId) await actions.takeoverRoom(roomId, me, null);
      else if (currentRole() !== 'owner') throw new TakeoverConfirmationRequiredError('agent');
    }
  }

  async function claimWith(start: (roomId: string) => Promise<unknown>, roomId: string, agentId: string, agentName?: string | null) {
    const epoch = currentEpoch();
    await start(roomId);
    const now = Date.now();
    const patch = { status: 'my_serving', sessionStatus: 'AgentActive', agentId, agentName: agentName ?? null, serviceStartedAt: now } as const;
    await chatData().chat.updateRoomState(roomId, patch);
    api.write(epoch, (s) => {
      const room = s.rooms.find((r) => r.id === roomId) ?? s.robotRooms.find((r) => r.id === roomId) ?? s.roomSnapshotsById[roomId] ?? createPlaceholderRoom(roomId);
      const next: ChatRoom = { ...room, status: 'my_serving', sessionStatus: 'AgentActive', agentId, serviceStartedAt: now, handover: { status: 'idle' } };
      if (agentName) next.agentName = agentName;
      else delete next.agentName;
      return { rooms: sortRooms([...s.rooms.filter((r) => r.id !== roomId), next]), robotRooms: s.robotRooms.filter((r) => r.id !== roomId) } as Partial<S>;
    });
  }

  /** A send that failed: dropped when the same upload already arrived, else marked failed with the room showing it. */
  function failSend(epoch: number, roomId: string, local: ChatMessage) {
    api.write(epoch, (s) => {
      const list = s.messages[roomId] ?? [];
      const twin = list.find((m) => m.id !== local.id && m.status !== 'failed' && m.status !== 'sending' && isSameAttachmentMessage(local, m));
      if (twin) {
        const rest = list.filter((m) => m.id !== local.id);
        return {
          messages: withEntry(s.messages, roomId, rest),
          ...mapRooms(s, roomId, (r) => ({ ...afterOwnMessage(twin, false)(r), hasFailed: false })),
        } as Partial<S>;
      }
      const now = Date.now();
      const failed = list.map((m) => (m.id === local.id && m.status === 'sending' ? { ...m, status: 'failed' as const, createdAt: now } : m));
      return {
        messages: withEntry(s.messages, roomId, sortMessages(failed)),
        ...mapRooms(s, roomId, (r) => ({ ...r, lastMessage: SEND_FAILED_PREVIEW, updateTime: iso(now), time: iso(now), messageSource: 'me', hasFailed: true })),
      } as Partial<S>;
    });
  }

  /** The answer of a send laid over its local message; also for an answer that comes after the time-out. */
  function landSend(epoch: number, roomId: string, local: ChatMessage, answer: ChatMessage, handover: boolean): ChatMessage {
    const status = answer.status === 'sending' || !answer.status ? 'sent' : answer.status;
    let final: ChatMessage = { ...local, ...answer, roomId, status };
    if (local.type === 'sticker' && answer.type !== 'sticker') final = { ...final, type: 'sticker', text: local.text };
    api.write(epoch, (s) => {
      const list = s.messages[roomId] ?? [];
      const others = list.filter((m) => m.id !== local.id);
      const merged = mergeMessages(others, [final]);
      const settled = merged.map((m) => (m.id === final.id ? { ...m, status: final.status, attachment: m.attachment ?? final.attachment } : m));
      return {
        messages: withEntry(s.messages, roomId, settled),
        ...mapRooms(s, roomId, (r) => ({ ...afterOwnMessage(final, handover)(r), hasFailed: false })),
      } as Partial<S>;
    });
    return final;
  }

  const actions: MessageActions = {
    async loadRoomMessages(roomId, options = {}) {
      const s = api.get();
      if (s.messageLoadStatus[roomId] === 'loading') {
        console.info(TAG, 'load room messages skipped: already loading', { roomId });
        return;
      }
      if (!options.force && (s.messages[roomId]?.length ?? 0) > 0) {
        console.info(TAG, 'load room messages skipped: already loaded', { roomId });
        return;
      }
      const epoch = currentEpoch();
      const query: MessageQuery = { pageSize: MESSAGE_PAGE_SIZE, sequence: FIRST_PAGE_SEQUENCE };
      console.info(TAG, 'load room messages start', { roomId, force: !!options.force });
      const { chat } = chatData();
      // Marked at once: a second caller in the same moment (the window and its list) finds the load running.
      api.write(epoch, (st) => ({ messageLoadStatus: withEntry(st.messageLoadStatus, roomId, 'loading') }) as Partial<S>);
      try {
        const local = chat.listLocalRoomMessages ? await chat.listLocalRoomMessages(roomId, query) : [];
        if (local.length) {
          api.write(epoch, (st) => ({
            messages: withEntry(st.messages, roomId, mergeMessages(local, st.messages[roomId] ?? [])),
            messageLoadStatus: withEntry(st.messageLoadStatus, roomId, 'success'), messageErrorByRoom: withEntry(st.messageErrorByRoom, roomId, null),
            olderMessageLoadStatus: withEntry(st.olderMessageLoadStatus, roomId, 'idle'), messageHasOlder: withEntry(st.messageHasOlder, roomId, local.length >= MESSAGE_PAGE_SIZE),
          }) as Partial<S>);
          console.info(TAG, 'load room messages local result', { roomId, count: local.length, first: local[0]?.id, last: local.at(-1)?.id });
        }
        const remote = await chat.listRoomMessages(roomId, query);
        api.write(epoch, (st) => ({
          messages: withEntry(st.messages, roomId, mergeRemotePage(st.messages[roomId] ?? [], remote)),
          messageLoadStatus: withEntry(st.messageLoadStatus, roomId, 'success'), messageErrorByRoom: withEntry(st.messageErrorByRoom, roomId, null),
          olderMessageLoadStatus: withEntry(st.olderMessageLoadStatus, roomId, 'idle'), olderMessageErrorByRoom: withEntry(st.olderMessageErrorByRoom, roomId, null),
          messageHasOlder: withEntry(st.messageHasOlder, roomId, remote.length >= MESSAGE_PAGE_SIZE),
        }) as Partial<S>);
        console.info(TAG, 'load room messages remote result', { roomId, count: remote.length });
      } catch (error) {
        console.warn(TAG, 'error load room messages', { roomId, error });
        api.write(epoch, (st) => ((st.messages[roomId]?.length ?? 0) > 0
          ? (st.messageLoadStatus[roomId] === 'loading' ? { messageLoadStatus: withEntry(st.messageLoadStatus, roomId, 'success') } : {})
          : { messageLoadStatus: withEntry(st.messageLoadStatus, roomId, 'error'), messageErrorByRoom: withEntry(st.messageErrorByRoom, roomId, errorText(error, MESSAGES_LOAD_FAILED)) }) as Partial<S>);
      }
    },

    async loadMessagesAroundSequence(roomId, { sequence, messageId, windowSize }) {
      if (!finite(sequence)) {
        console.info(TAG, 'load messages around sequence skipped: invalid sequence', { roomId, sequence });
        return;
      }
      const epoch = currentEpoch();
      const r = aroundHalfWidth(windowSize);
      const query: MessageQuery = { pageSize: 2 * r + 1, sequence: sequence + r + 1 };
      console.info(TAG, 'load messages around sequence start', { roomId, sequence, messageId, r });
      const merge = (loaded: ChatMessage[]) => {
        if (!loaded.length) return;
        const kept = windowAroundSequence(loaded, sequence, r, messageId);
        api.write(epoch, (st) => ({
          messages: withEntry(st.messages, roomId, mergeMessages(st.messages[roomId] ?? [], kept)),
          messageLoadStatus: withEntry(st.messageLoadStatus, roomId, 'success'), messageErrorByRoom: withEntry(st.messageErrorByRoom, roomId, null),
        }) as Partial<S>);
        console.info(TAG, 'load messages around sequence merge', { roomId, loaded: loaded.length, kept: kept.length, from: sequence - r, to: sequence + r });
      };
      try {
        const { chat } = chatData();
        const local = chat.listLocalRoomMessages ? await chat.listLocalRoomMessages(roomId, { ...query, localOnly: true }) : [];
        merge(local);
        if (!messageId || local.some((m) => m.id === messageId)) return;
        merge(await chat.listRoomMessages(roomId, query));
      } catch (error) {
        console.warn(TAG, 'error load messages around sequence', { roomId, error });
      }
    },

    async loadOlderRoomMessages(roomId) {
      const s = api.get();
      if (s.messageLoadStatus[roomId] === 'loading' || s.olderMessageLoadStatus[roomId] === 'loading' || s.messageHasOlder[roomId] === false) return;
      if (!held(roomId).length) return actions.loadRoomMessages(roomId);
      const epoch = currentEpoch();
      const cursor = olderPageCursor(held(roomId));
      if (cursor === null) {
        api.write(epoch, (st) => ({ olderMessageLoadStatus: withEntry(st.olderMessageLoadStatus, roomId, 'success'), messageHasOlder: withEntry(st.messageHasOlder, roomId, false) }) as Partial<S>);
        return;
      }
      api.write(epoch, (st) => ({ olderMessageLoadStatus: withEntry(st.olderMessageLoadStatus, roomId, 'loading') }) as Partial<S>);
      try {
        const page = await chatData().chat.listRoomMessages(roomId, { pageSize: MESSAGE_PAGE_SIZE, sequence: cursor });
        api.write(epoch, (st) => ({
          messages: withEntry(st.messages, roomId, mergeRemotePage(st.messages[roomId] ?? [], page)),
          olderMessageLoadStatus: withEntry(st.olderMessageLoadStatus, roomId, 'success'), olderMessageErrorByRoom: withEntry(st.olderMessageErrorByRoom, roomId, null),
          messageHasOlder: withEntry(st.messageHasOlder, roomId, page.length >= MESSAGE_PAGE_SIZE),
        }) as Partial<S>);
      } catch (error) {
        api.write(epoch, (st) => ({
          olderMessageLoadStatus: withEntry(st.olderMessageLoadStatus, roomId, 'error'),
          olderMessageErrorByRoom: withEntry(st.olderMessageErrorByRoom, roomId, errorText(error, '載入更早消息失敗')),
        }) as Partial<S>);
      }
    },

    async sendMessage(input) {
      if (input.type === 'text' && blank(input.text)) return undefined;
      // A room that cannot be checked (the backend out of reach) does not lose the message: it is kept,
      // unsent, as failed, for the agent to resend once the check can run.
      let unchecked: unknown = null;
      try {
        await takeoverCheck(input.roomId);
      } catch (error) {
        if (error instanceof TakeoverConfirmationRequiredError || isRoomMerged(error)) throw error;
        unchecked = error;
      }
      const epoch = currentEpoch();
      const roomId = input.roomId;
      const now = Date.now();
      const local: ChatMessage = {
        id: input.id ?? localMessageId(roomId, now), roomId, sender: 'me', type: input.type, text: input.text ?? '', createdAt: now, status: 'sending',
        ...(input.attachment ? { attachment: input.attachment } : {}), ...(input.template ? { template: input.template } : {}),
        ...(input.replyToId ? { replyToId: input.replyToId } : {}), ...(input.event ? { event: input.event } : {}),
      };
      const handover = !!input.event && HANDOVER_EVENTS.includes(input.event.eventName);
      const unknownRoom = !api.get().rooms.some((r) => r.id === roomId);
      noteLiveChange(roomId);
      api.write(epoch, (s) => ({
        ...(s.rooms.some((r) => r.id === roomId) ? {} : { rooms: [...s.rooms, createPlaceholderRoom(roomId)] }),
        messages: withEntry(s.messages, roomId, mergeMessages(s.messages[roomId] ?? [], [local])),
      }) as Partial<S>);
      // The frame after Enter draws the bubble; the room's preview, and with it the room's place in the room
      // list, follow right after that frame. A send that landed or failed meanwhile has set the preview itself.
      afterNextPaint(() => {
        if (!held(roomId).some((m) => m.id === local.id && m.status === 'sending')) return;
        api.write(epoch, (s) => ({ rooms: sortRooms(s.rooms.map((r) => (r.id === roomId ? afterOwnMessage(local, handover)(r) : r))) }) as Partial<S>);
      });
      // A room the store did not hold shows as a placeholder until it is fetched.
      if (unknownRoom) void refreshRoom(roomId);
      const outgoing = {
        roomId, type: local.type, text: local.text, id: local.id, ...(local.attachment ? { attachment: local.attachment } : {}),
        ...(local.template ? { template: local.template } : {}), ...(local.replyToId ? { replyToId: local.replyToId } : {}),
      };
      if (unchecked) {
        console.warn(TAG, 'error check room before send', { roomId, id: local.id, error: unchecked });
        await chatData().chat.keepUnsentMessage(outgoing).catch((error: unknown) => console.error(TAG, 'error keep unsent message', { roomId, id: local.id, error }));
        failSend(epoch, roomId, local);
        return undefined;
      }
      // The local id goes with the request, so a send the backend already took is never taken twice. Storing and
      // sending start once the frame with the bubble is drawn: the bubble waits for neither.
      const data = chatData();
      const sending = new Promise<ChatMessage>((resolve, reject) => afterNextPaint(() => void data.chat.sendMessage(outgoing).then(resolve, reject)));
      let timer: ReturnType<typeof setTimeout> | undefined;
      const timeout = new Promise<never>((_, reject) => {
        timer = setTimeout(() => reject(new Error(SEND_TIMEOUT_ERROR)), SEND_TIMEOUT_MS);
      });
      try {
        const answer = await Promise.race([sending, timeout]);
        return landSend(epoch, roomId, local, answer, handover);
      } catch (error) {
        failSend(epoch, roomId, local);
        if ((error as Error)?.message === SEND_TIMEOUT_ERROR) {
          // The request may still reach the backend: its answer turns the failed copy into the sent one.
          sending.then(
            (answer) => {
              if (held(roomId).some((m) => m.id === local.id && m.status === 'failed')) landSend(epoch, roomId, local, answer, handover);
            },
            () => undefined,
          );
        }
        if (isRoomMerged(error)) throw error;
        console.warn(TAG, 'error send message', { roomId, id: local.id, error });
        return undefined;
      } finally {
        clearTimeout(timer);
      }
    },

    async deleteMessage(roomId, messageId) {
      const epoch = currentEpoch();
      await chatData().chat.deleteMessageLocally(roomId, messageId);
      noteLiveChange(roomId);
      api.write(epoch, (s) => {
        const rest = (s.messages[roomId] ?? []).filter((m) => m.id !== messageId);
        return { messages: withEntry(s.messages, roomId, rest), rooms: s.rooms.map(previewFromNewest(roomId, rest)) } as Partial<S>;
      });
    },

    async recallMessage(roomId, messageId) {
      const epoch = currentEpoch();
      await chatData().chat.recallMessage(roomId, messageId);
      noteLiveChange(roomId);
      api.write(epoch, (s) => {
        const list = (s.messages[roomId] ?? []).map((m) => {
          if (m.id !== messageId) return m;
          const { attachment: _a, template: _t, ...rest } = m;
          return { ...rest, type: 'recall' as const, text: '已收回' };
        });
        return { messages: withEntry(s.messages, roomId, list), rooms: s.rooms.map(previewFromNewest(roomId, list)) } as Partial<S>;
      });
    },

    async markRoomAsRead(roomId) {
      const s = api.get();
      const before = [s.rooms, s.robotRooms, s.lineGroupRooms].flat().find((r) => r.id === roomId) ?? s.roomSnapshotsById[roomId];
      const formerCount = before?.unreadCount ?? 0;
      const last = held(roomId).at(-1);
      const epoch = currentEpoch();
      await chatData().chat.markRoomAsRead(roomId);
      const read = (r: ChatRoom): ChatRoom => (r.id === roomId ? { ...r, unreadCount: 0, isRead: true, ...(last ? { lastReadMessageId: last.id } : {}) } : r);
      noteLiveChange(roomId);
      api.write(epoch, (st) => ({
        rooms: st.rooms.map(read), robotRooms: st.robotRooms.map(read), lineGroupRooms: st.lineGroupRooms.map(read),
        ...(st.roomSnapshotsById[roomId] ? { roomSnapshotsById: { ...st.roomSnapshotsById, [roomId]: read(st.roomSnapshotsById[roomId]!) } } : {}),
      }) as Partial<S>);
      const { tenantId, serviceNumberId } = currentScopeSession();
      let source = 'remote-unavailable';
      let count = 0;
      let failure: string | undefined;
      try {
        const reader = chatData().auth.getTenantUnreadSummary;
        const summary = tenantId && serviceNumberId && reader ? await reader.call(chatData().auth, tenantId, serviceNumberId) : null;
        if (summary && finite(summary.messageTabUnread)) {
          count = Math.max(0, summary.messageTabUnread);
          source = 'tenant-unread-summary';
        }
      } catch (error) {
        failure = errorText(error, 'unknown error');
      }
      console.info(TAG, 'sidebar unread after room read', { roomId, tenantId, serviceNumberId, formerCount, source, count, error: failure });
      if (epoch !== currentEpoch()) return;
      if (source === 'tenant-unread-summary' && tenantId) emitSidebarUnreadUpdated({ tenantId, navId: 'messages', unreadCount: count });
      emitRoomRead(roomId);
    },

    getFirstUnreadMessageId(roomId) {
      const room = api.get().rooms.find((r) => r.id === roomId);
      const list = held(roomId);
      if (!room?.lastReadMessageId || !list.length) return null;
      const index = list.findIndex((m) => m.id === room.lastReadMessageId);
      return index < 0 || index === list.length - 1 ? null : list[index + 1]!.id;
    },

    claimRoom: (roomId, agentId, agentName) => claimWith((id) => chatData().chat.startService(id), roomId, agentId, agentName),

    takeoverRoom(roomId, agentId, agentName) {
      const s = api.get();
      const robot = [...s.rooms, ...s.robotRooms].find((r) => r.id === roomId)?.sessionStatus === 'RobotActive';
      return claimWith((id) => (robot ? chatData().chat.takeoverRobotService(id) : chatData().chat.takeoverService(id)), roomId, agentId, agentName);
    },

    async endService(request) {
      const epoch = currentEpoch();
      const s = api.get();
      const room = s.rooms.find((r) => r.id === request.roomId) ?? s.robotRooms.find((r) => r.id === request.roomId);
      const contactId = [request.contactId, room?.contactId, room?.customerId].map((v) => v?.trim()).find(Boolean);
      const stop: Record<string, unknown> = { roomId: request.roomId, contactId };
      const description = request.contactDescription?.description?.trim();
      if (description) stop.contactDescription = { description };
      const labels = request.labelOperations;
      if (labels?.serviceNumberId?.trim()) {
        stop.labelOperations = { serviceNumberId: labels.serviceNumberId.trim(), currentBindLabels: labels.currentBindLabels, oldBindLabels: labels.oldBindLabels };
      }
      const title = request.todo?.title?.trim();
      if (title) stop.todo = { title, remindTime: request.todo?.remindTime };
      // The backend must end the session: a room without a known customer still asks it, so the
      // customer's service really stops and the room is not only marked ended here.
      await chatData().chat.stopService(stop);
      api.write(epoch, (st) => ({
        rooms: st.rooms.map((r) => {
          if (r.id !== request.roomId) return r;
          const { agentId: _a, agentName: _n, ...rest } = r;
          return { ...rest, status: 'completed', sessionStatus: 'AgentStop', serviceStartedAt: null, handover: { status: 'idle' } } as ChatRoom;
        }),
      }) as Partial<S>);
      // The serving tab counts what the backend serves: the ended service left that count, which only the backend knows whole.
      if (epoch === currentEpoch()) void refreshProcessing().catch((error: unknown) => console.warn(TAG, 'processing list after end of service failed', { roomId: request.roomId, error }));
    },

    setHighlightedMessage(roomId, messageId) {
      api.write(currentEpoch(), (s) => ({ highlightedMessageByRoom: withEntry(s.highlightedMessageByRoom, roomId, messageId) }) as Partial<S>);
    },

    async resendMessage(roomId, messageId, send) {
      const key = `${roomId}\u0000${messageId}`;
      if (resending.has(key)) return 'busy';
      const failed = held(roomId).find((m) => m.id === messageId && m.status === 'failed');
      if (!failed) return 'gone';
      const input = resendInput(failed);
      if (!input) return 'not-resendable';
      resending.add(key);
      try {
        // The store's send answers nothing when the backend refused; the failed copy then stays failed.
        const answer = await (send ?? actions.sendMessage)(input);
        return answer === undefined ? 'failed' : 'sent';
      } finally {
        resending.delete(key);
      }
    },
  };
  return actions;
}
