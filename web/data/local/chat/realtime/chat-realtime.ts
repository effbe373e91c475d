// The real-time half of the chat repository: one set of socket listeners for every subscription, each
// pushed envelope acknowledged on receipt and handled once, one at a time, into ChatMessage records and
// local writes; then handed to the subscribers of its room.
import { acknowledge, type SocketEnvelope } from '@/transport/socket/envelope';
import { SOCKET_MESSAGE, type SocketSessionApi } from '@/transport/socket/socket-session';
import { asObject, pick, str, textList, type Obj } from '@/utilities/json-values';
import {
  getBossServiceNumberOwnerId, getCurrentActor, getCurrentServiceNumberId, getCurrentTenantId, getOwnIds,
} from '../../../records/currentContext';
import type { DbClient, DbParam, DbStatement } from '@/transport/db-client';
import type { ChatMessage, ChatRoom } from '../../../records/types';
import { emitDataSyncComplete } from '../../../sync/events';
import { duplicatesAgentStop } from '../agent-stop';
import type { SqliteMessageStore } from '../message-store';
import type { ServiceNumberDirectory } from '../service-directory';
import { storedPreviewOf } from '../message-preview';
import { eventNameOfContent } from '../people-directory';
import {
  blankServiceCard, dismissMessage, messageFromChatEvent, messageFromNotice, retractLine, retractTargetOf, type NoticeContext,
} from './notice-messages';
import { stateFromMessageEvent, stateFromSessionNotice, type RoomStatePatch } from './session-state';
import { unreadCountsOf } from './unread-block';

export const CHAT_ROOM_SNAPSHOTS_EVENT = 'kova:chat-room-snapshots-updated';
const MESSAGE = 'Kova.Message';
const NOTICE = 'Kova.Notice';
const WARN = '[ChatRepository]';

export type MessageCallback = (message: ChatMessage) => void;
export interface AckNotice {
  roomId: string;
  clientMsgId: string;
  serverMsgId?: string;
  status: string;
}

export type AckCallback = (ack: AckNotice) => void;

/** What the real-time half uses of the chat repository that owns it. */
export interface RealtimeRepository {
  readonly deps: { db: DbClient };
  readonly store: SqliteMessageStore;
  readonly directory: ServiceNumberDirectory;
  onSendAcknowledged(listener: (notice: AckNotice) => void): () => void;
  getLocalRoom(roomId: string): Promise<ChatRoom | null>;
  ensureRoomSnapshot(roomId: string): Promise<ChatRoom | null>;
  hydrateBackendMessages(messages: ChatMessage[], options?: { forceDirectory?: boolean; notify?: boolean }): Promise<ChatMessage[]>;
  updateRoomState(roomId: string, patch: RoomStatePatch): Promise<void>;
  markRecalled(roomId: string, messageId: string): Promise<ChatMessage | null>;
  refreshFailedFlag(roomId: string): Promise<void>;
}

interface Subscriber {
  roomId: string | null;
  onMessage?: MessageCallback;
  onAck?: AckCallback;
}

export interface RealtimeDeps {
  socket(): SocketSessionApi | null;
  /** Sets a tenant's unread total in the session stores, the account database and the sidebar. */
  applyTenantUnread?(tenantId: string, count: number): Promise<void>;
}

type RoomFilter = Set<string> | undefined;

function emitRoomSnapshots(rooms: ChatRoom[]): void {
  if (typeof window === 'undefined' || typeof window.dispatchEvent !== 'function') return;
  window.dispatchEvent(new CustomEvent(CHAT_ROOM_SNAPSHOTS_EVENT, { detail: { rooms } }));
}

const passes = (filter: RoomFilter, roomId: string) => !filter || filter.has(roomId);

/**
 * The room's preview and unread count after an incoming message: our own message clears the count, the
 * notice's count is taken as it is, and without one only a message id not seen before adds one. An older
 * message delivered late never replaces a newer preview.
 */
function previewStatement(message: ChatMessage, roomUnread: number | undefined, isNew: boolean): DbStatement {
  const iso = new Date(message.createdAt).toISOString();
  let unread = '';
  const params: DbParam[] = [];
  if (message.sender === 'me' || message.sender === 'agent') unread = ', unread_count = 0, is_read = 1';
  else if (roomUnread !== undefined) {
    unread = ', unread_count = ?, is_read = ?';
    params.push(Math.max(0, roomUnread), roomUnread === 0 ? 1 : 0);
  } else if (isNew) unread = ', unread_count = COALESCE(unread_count, 0) + 1, is_read = 0';
  const newer = "COALESCE(update_time, '') <= ?";
  return {
    sql:
      `UPDATE chat_rooms SET last_message = CASE WHEN ${newer} THEN ? ELSE last_message END, ` +
      `message_source = CASE WHEN ${newer} THEN ? ELSE message_source END, time = CASE WHEN ${newer} THEN ? ELSE time END, ` +
      `update_time = CASE WHEN ${newer} THEN ? ELSE update_time END${unread} WHERE id = ?`,
    params: [iso, storedPreviewOf(message), iso, message.sender, iso, iso, iso, iso, ...params, message.roomId],
  };
}

export class ChatRealtime {
  private readonly subscribers = new Set<Subscriber>();
  private bound: SocketSessionApi | null = null;
  private queue: Promise<void> = Promise.resolve();

  constructor(
    private readonly repo: RealtimeRepository,
    private readonly deps: RealtimeDeps,
  ) {
    repo.onSendAcknowledged((ack) => this.deliverAck(ack));
  }

  // ---- subscriptions

  /** Answers when the envelope was handled, so an offline replay cleans its page only afterwards. */
  private readonly onEnvelope = (envelope: unknown): Promise<void> => {
    const taken = envelope as SocketEnvelope;
    acknowledge(taken);
    const filter = this.roomFilter();
    return this.enqueue('envelope', () => this.handleSocketEnvelope(taken, filter));
  };

  private readonly onChatMessage = (payload: unknown): void => {
    const filter = this.roomFilter();
    void this.enqueue('chat:message', () => this.handleChatMessage(payload, filter));
  };

  private readonly onAckEvent = (payload: unknown): void => {
    void this.enqueue('chat:message:ack', () => this.handleAck(payload));
  };

  /** Envelopes are handled one after another; one that fails is logged and the next one still runs. */
  private enqueue(kind: string, work: () => Promise<void>): Promise<void> {
    this.queue = this.queue.then(work).catch((error: unknown) => console.error(WARN, 'socket handler failed', kind, error));
    return this.queue;
  }

  /** Resolves once everything received so far is handled. */
  whenIdle(): Promise<void> {
    return this.queue;
  }

  /** Rooms whose messages are kept: every room while a global subscription exists, else the subscribed rooms. */
  private roomFilter(): RoomFilter {
    const rooms = new Set<string>();
    for (const s of this.subscribers) {
      if (!s.onMessage) continue;
      if (s.roomId === null) return undefined;
      rooms.add(s.roomId);
    }
    return rooms;
  }

  private add(subscriber: Subscriber): void {
    this.subscribers.add(subscriber);
    const socket = this.deps.socket();
    if (!socket || this.bound === socket) return;
    this.unbind();
    socket.on(SOCKET_MESSAGE, this.onEnvelope);
    socket.on('chat:message', this.onChatMessage);
    socket.on('chat:message:ack', this.onAckEvent);
    this.bound = socket;
  }

  private remove(subscriber: Subscriber): void {
    this.subscribers.delete(subscriber);
    if (this.subscribers.size === 0) this.unbind();
  }

  private unbind(): void {
    if (!this.bound) return;
    this.bound.off(SOCKET_MESSAGE, this.onEnvelope);
    this.bound.off('chat:message', this.onChatMessage);
    this.bound.off('chat:message:ack', this.onAckEvent);
    this.bound = null;
  }

  private subscribe(subscriber: Subscriber, warnings: [string, string], join: boolean): () => void {
    try {
      this.add(subscriber);
      if (join && subscriber.roomId) this.deps.socket()?.emit('chat:room:join', { roomId: subscriber.roomId });
    } catch (error) {
      console.warn(`${WARN} ${warnings[0]}`, error);
    }
    return () => {
      try {
        this.remove(subscriber);
        if (join && subscriber.roomId) this.deps.socket()?.emit('chat:room:leave', { roomId: subscriber.roomId });
      } catch (error) {
        console.warn(`${WARN} ${warnings[1]}`, error);
      }
    };
  }

  subscribeRoomMessages(roomId: string, callback: MessageCallback): () => void {
    return this.subscribe({ roomId, onMessage: callback }, ['Socket 訂閱失敗', 'Socket 取消訂閱失敗'], true);
  }

  subscribeRoomMessageAcks(roomId: string, callback: AckCallback): () => void {
    return this.subscribe({ roomId, onAck: callback }, ['Socket ack 訂閱失敗', 'Socket ack 取消訂閱失敗'], false);
  }

  subscribeAllRoomMessages(callback: MessageCallback): () => void {
    return this.subscribe({ roomId: null, onMessage: callback }, ['全域 Socket 訂閱失敗', '全域 Socket 取消訂閱失敗'], false);
  }

  private deliver(message: ChatMessage): void {
    for (const s of [...this.subscribers]) {
      if (!s.onMessage || (s.roomId !== null && s.roomId !== message.roomId)) continue;
      try {
        s.onMessage(message);
      } catch (error) {
        console.error(WARN, 'subscriber failed', error);
      }
    }
  }

  private deliverAck(ack: AckNotice): void {
    for (const s of [...this.subscribers]) {
      if (!s.onAck || s.roomId !== ack.roomId) continue;
      try {
        s.onAck(ack);
      } catch (error) {
        console.error(WARN, 'ack subscriber failed', error);
      }
    }
  }

  // ---- handling

  private context(): NoticeContext {
    const actor = getCurrentActor();
    return {
      ownIds: getOwnIds(), bossServiceNumberOwnerId: getBossServiceNumberOwnerId(), currentUserId: actor.id || undefined,
      currentUserName: actor.name || undefined, now: Date.now(),
    };
  }

  private ofOtherTenant(tenantId: unknown): boolean {
    const current = getCurrentTenantId();
    return !!current && typeof tenantId === 'string' && tenantId !== '' && tenantId !== current;
  }

  /**
   * Handles one pushed envelope: acknowledged first, whatever follows; then, when it belongs to the current
   * tenant, turned into messages and local writes. `roomFilter` limits which rooms' messages are kept.
   */
  async handleSocketEnvelope(envelope: SocketEnvelope, roomFilter?: RoomFilter): Promise<void> {
    acknowledge(envelope);
    if (this.ofOtherTenant(envelope.tenantId)) return;
    const { name, code, event } = envelope;
    if (name === NOTICE && code === 'Session') return this.onSession(envelope);
    if (name === NOTICE && code === 'Room' && event === 'Dismiss') return this.onDismiss(envelope, roomFilter);
    if (name === NOTICE && code === 'Contact' && event === 'Merge') return this.onMerge(envelope, roomFilter);
    if ((name === MESSAGE || name === NOTICE) && code === 'Message' && event === 'Create') return this.onCreate(envelope, roomFilter);
    if ((name === MESSAGE || name === NOTICE) && code === 'Message' && event === 'Retract') return this.onRetract(envelope, roomFilter);
    if (name === NOTICE && code === 'Message' && (event === 'Read' || event === 'Received')) return this.onReceipt(envelope, event);
  }

  private async roomRow(roomId: string): Promise<Obj | null> {
    return this.repo.deps.db.queryOne('SELECT name, room_type, service_number_id FROM chat_rooms WHERE id = ?', [roomId]);
  }

  private async isDuplicateAgentStop(message: ChatMessage): Promise<boolean> {
    if (message.event?.eventName !== 'AgentStop') return false;
    const recent = await this.repo.store.listRoomMessages(message.roomId, { pageSize: 20, localOnly: true });
    return duplicatesAgentStop(message, recent);
  }

  /**
   * Stores a pushed message and moves its room's preview and unread count. A failure is logged with the
   * message id and ends here: the handling of later envelopes goes on, and the room's next page from the
   * backend brings the message back.
   */
  private async storeIncoming(message: ChatMessage, roomUnread?: number): Promise<boolean> {
    try {
      const saved = await this.repo.store.saveIncomingMessage(message, {
        alsoRun: (result) => [previewStatement(message, roomUnread, result.get(message.id)?.isNew ?? false)],
      });
      // A room this device has not stored yet (a customer's first message): its backend copy brings the list row.
      if (!saved.roomKnown) await this.repo.ensureRoomSnapshot(message.roomId);
      return true;
    } catch (error) {
      console.error(`${WARN} 訊息寫入本地失敗 messageId=${message.id} roomId=${message.roomId}`, error);
      return false;
    }
  }

  private async onCreate(envelope: SocketEnvelope, filter: RoomFilter): Promise<void> {
    const mapped = messageFromNotice(envelope, this.context());
    if (!mapped || !passes(filter, mapped.roomId)) return;
    const room = await this.roomRow(mapped.roomId);
    const [hydrated] = await this.repo.hydrateBackendMessages([mapped.message], { forceDirectory: true, notify: true });
    const message = blankServiceCard(hydrated, str(room?.room_type));
    if (await this.isDuplicateAgentStop(message)) return;
    this.deliver(message);
    const counts = unreadCountsOf(envelope.content, { serviceNumberId: getCurrentServiceNumberId() });
    await this.storeIncoming(message, counts.room);
    await this.applyMessageState(message);
    const tenantId = str(envelope.tenantId) ?? pick([asObject(envelope.content) ?? {}], ['tenantId']);
    if (counts.tenant !== undefined && tenantId && this.deps.applyTenantUnread) await this.deps.applyTenantUnread(tenantId, counts.tenant);
  }

  private async applyMessageState(message: ChatMessage): Promise<void> {
    const eventName = message.event?.eventName ?? eventNameOfContent(message.structuredContent);
    if (!eventName) return;
    const directory = await this.repo.directory.forRoom(message.roomId).catch(() => []);
    const lookup = (id: string | undefined) => (id ? directory.find((e) => e.id === id || e.accountId === id)?.name : undefined);
    const patch = stateFromMessageEvent(eventName, message.structuredContent, lookup);
    if (patch) await this.repo.updateRoomState(message.roomId, patch);
  }

  private async handleChatMessage(payload: unknown, filter: RoomFilter): Promise<void> {
    if (this.ofOtherTenant(asObject(payload)?.tenantId)) return;
    const mapped = messageFromChatEvent(payload, this.context());
    if (!mapped || !passes(filter, mapped.roomId)) return;
    const room = (await this.roomRow(mapped.roomId)) ?? ((await this.repo.ensureRoomSnapshot(mapped.roomId)) ? await this.roomRow(mapped.roomId) : null);
    const message = blankServiceCard(mapped, str(room?.room_type));
    if (!filter && (await this.isDuplicateAgentStop(message))) return;
    this.deliver(message);
    await this.storeIncoming(message);
  }

  private async handleAck(payload: unknown): Promise<void> {
    const p = asObject(payload);
    const roomId = str(p?.roomId);
    const clientMsgId = str(p?.clientMsgId);
    if (!p || !roomId || !clientMsgId) return;
    const status = str(p.status) ?? 'sent';
    await this.repo.store.acknowledgeMessage(clientMsgId, status);
    await this.repo.refreshFailedFlag(roomId);
    this.deliverAck({ roomId, clientMsgId, status });
  }

  private async onSession(envelope: SocketEnvelope): Promise<void> {
    const content = asObject(envelope.content) ?? {};
    const roomId = pick([content], ['roomId', 'fromId', 'customerRoomId']);
    const directory = roomId ? await this.repo.directory.forRoom(roomId).catch(() => []) : [];
    const lookup = (id: string | undefined) => (id ? directory.find((e) => e.id === id || e.accountId === id)?.name : undefined);
    const change = stateFromSessionNotice(content, { event: envelope.event, createTime: content.createTime }, lookup);
    if (!change) return;
    if (change.patch.sessionStatus === 'AgentActive' && change.patch.status === 'serving') {
      console.info('[chat][session-envelope][state-transition]', { roomId: change.roomId, ...change.patch });
    }
    await this.repo.updateRoomState(change.roomId, change.patch);
  }

  private async onDismiss(envelope: SocketEnvelope, filter: RoomFilter): Promise<void> {
    const content = asObject(envelope.content) ?? {};
    const roomId = str(content.roomId);
    if (!roomId || !passes(filter, roomId)) return;
    const message = dismissMessage(roomId, envelope.sequence ?? content.createTime);
    this.deliver(message);
    await this.storeIncoming(message);
    await this.repo.updateRoomState(roomId, { status: 'Delete' });
  }

  /**
   * A recall: the message reads as recalled where it stood, one row. Only a recall of a message this device
   * never held adds a line saying that something was recalled.
   */
  private async onRetract(envelope: SocketEnvelope, filter: RoomFilter): Promise<void> {
    const target = retractTargetOf(envelope.content);
    if (!target.roomId || !passes(filter, target.roomId)) return;
    const recalled = target.messageId ? await this.repo.markRecalled(target.roomId, target.messageId) : null;
    if (recalled) {
      this.deliver(recalled);
      return;
    }
    if (envelope.name === MESSAGE) {
      const line = retractLine(target, this.context());
      this.deliver(line);
      await this.storeIncoming(line);
    }
  }

  private async onReceipt(envelope: SocketEnvelope, event: 'Read' | 'Received'): Promise<void> {
    const content = asObject(envelope.content) ?? {};
    const m = asObject(content.message) ?? {};
    const roomId = pick([m, content], ['roomId']);
    if (!roomId) return;
    const memberId = pick([m, content], ['memberId']) ?? pick([m, content], ['senderId']);
    const key = event === 'Read' ? 'lastReadSequence' : 'lastReceivedSequence';
    const value = [m[key], content[key]].find((v) => typeof v === 'number' && v > 0) as number | undefined;
    const db = this.repo.deps.db;
    if (memberId && value !== undefined) {
      const column = event === 'Read' ? 'last_read_sequence' : 'last_received_sequence';
      // A member's read and received positions never go back.
      await db.execute(`UPDATE room_members SET ${column} = ?, update_time = ? WHERE room_id = ? AND member_id = ? AND (${column} IS NULL OR ${column} < ?)`, [
        value, Date.now(), roomId, memberId, value,
      ]);
    }
    if (event === 'Read') {
      await this.repo.store.markRoomMessagesRead(roomId);
      // Our unread count is ours: only a read by one of our own ids clears it, never the customer's receipt.
      if (memberId && getOwnIds().has(memberId)) await db.execute('UPDATE chat_rooms SET unread_count = 0, is_read = 1 WHERE id = ?', [roomId]);
    } else {
      await this.repo.store.markRoomMessagesReceived(roomId, value);
    }
    const room = await this.repo.getLocalRoom(roomId);
    if (room) emitRoomSnapshots([room]);
  }

  private async onMerge(envelope: SocketEnvelope, filter: RoomFilter): Promise<void> {
    const affected = asObject(asObject(envelope.content)?.affectedIds) ?? {};
    const sources = textList(affected.sourceRoomIds);
    if (sources.length === 0) return;
    const mapped = asObject(affected.sourceToTargetRoomIds) ?? {};
    const mappedTargets = Object.values(mapped).map(str).filter((t): t is string => !!t);
    if (filter && ![...sources, ...mappedTargets].some((id) => filter.has(id))) return;
    const snapshots: ChatRoom[] = [];
    const targets = new Set<string>();
    for (const source of sources) {
      const snapshot = await this.repo.ensureRoomSnapshot(source);
      if (snapshot) snapshots.push(snapshot);
      for (const target of [snapshot?.mergeTargetRoomId, str(mapped[source])]) if (target) targets.add(target);
    }
    for (const target of targets) {
      if (sources.includes(target)) continue;
      const snapshot = await this.repo.ensureRoomSnapshot(target);
      if (snapshot) snapshots.push(snapshot);
    }
    if (snapshots.length === 0) return;
    emitRoomSnapshots(snapshots);
    emitDataSyncComplete();
  }
}
