// The real-time half of the chat repository: one set of socket listeners for every subscription, each
// pushed envelope acknowledged on receipt and handled once, one at a time, into ChatMessage records and
// local writes; then handed to the subscribers of its room, a stored batch as one list.
import { acknowledge, type SocketEnvelope } from '@/transport/socket/envelope';
import { SOCKET_MESSAGE, type SocketSessionApi } from '@/transport/socket/socket-session';
import { frameBatch } from '@/utilities/frame-batch';
import { asObject, pick, str, textList, type Obj } from '@/utilities/json-values';
import {
  getBossServiceNumberOwnerId, getCurrentActor, getCurrentServiceNumberId, getCurrentTenantId, getOwnIds,
} from '../../../records/currentContext';
import type { DbClient, DbStatement } from '@/transport/db-client';
import type { ChatMessage, ChatRoom } from '../../../records/types';
import { emitDataSyncComplete } from '../../../sync/events';
import { duplicatesAgentStop } from '../agent-stop';
import type { IncomingLookup, SqliteMessageStore } from '../message-store';
import type { ServiceNumberDirectory } from '../service-directory';
import { eventNameOfContent } from '../people-directory';
import {
  blankServiceCard, blanksByRoomType, dismissMessage, messageFromChatEvent, messageFromNotice, retractLine, retractTargetOf, type NoticeContext,
} from './notice-messages';
import { stateFromMessageEvent, stateFromSessionNotice, type RoomStatePatch } from './session-state';
import { countsSetOutright, roomPreviewStatements } from './room-previews';
import { unreadCountsOf } from './unread-block';

export const CHAT_ROOM_SNAPSHOTS_EVENT = 'kova:chat-room-snapshots-updated';
const MESSAGE = 'Kova.Message';
const NOTICE = 'Kova.Notice';
const WARN = '[ChatRepository]';

/** Receives the messages handled together, in arrival order: one call per stored batch. */
export type MessageCallback = (messages: readonly ChatMessage[]) => void;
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

/** A tenant's unread total as a new-message notice gives it. */
export interface TenantUnread {
  /** The account database's rows that hold it, written in the transaction of the messages that brought it. */
  statements(tenantId: string, count: number): DbStatement[];
  /** Once written: the session stores and the sidebar take it. */
  announce(tenantId: string, count: number): void;
}

export interface RealtimeDeps {
  socket(): SocketSessionApi | null;
  tenantUnread?: TenantUnread;
}

type RoomFilter = Set<string> | undefined;
type Taken = { envelope: SocketEnvelope; filter: RoomFilter };
/**
 * A batch in the making: its envelopes, when the last of them came, whether a second live push joined it (a
 * burst's), and its handling.
 */
type Gathered = { items: Taken[]; lastAt: number; burst: boolean; handled: Promise<void> };
/** A new customer message in the making: its envelope and the message it maps to. */
type Created = { envelope: SocketEnvelope; message: ChatMessage };
/** A message to store, with the room's unread count its notice gave. */
type Incoming = { message: ChatMessage; roomUnread?: number };
/** What a write of incoming messages may bring along: the look-up already made, statements for the same transaction. */
type Along = { lookup?: IncomingLookup; statements?: DbStatement[]; blind?: boolean };

/**
 * At most this many envelopes go into one batch: the offline replay hands over several pages of 100 while one
 * batch is stored, and a batch costs the same bridge trips whatever its size.
 */
const MAX_BATCH = 500;
/**
 * How long a batch still takes pushes once its turn came, counted from the last push that joined it: they come
 * one after another, each acknowledged before the backend sends the next, and a batch costs a write and a
 * screen update whatever its size. A lone push waits GATHER_MS; once a second live one joined, the batch is a
 * burst's and waits GATHER_BURST_MS for the next (a push held up behind the page's own work is still part of
 * it). A replayed page comes whole at once and waits GATHER_MS. While pushes keep coming it stays open up to GATHER_LIMIT_MS, so a burst is stored in batches of tens
 * rather than of two or three.
 */
const GATHER_MS = 8;
const GATHER_BURST_MS = 25;
const GATHER_LIMIT_MS = 100;

function emitRoomSnapshots(rooms: ChatRoom[]): void {
  if (typeof window === 'undefined' || typeof window.dispatchEvent !== 'function') return;
  window.dispatchEvent(new CustomEvent(CHAT_ROOM_SNAPSHOTS_EVENT, { detail: { rooms } }));
}

/** Waits, once the batch's turn came, until no push joined it for a while, at most GATHER_LIMIT_MS, or until it is full. */
async function gathered(batch: Gathered): Promise<void> {
  const until = performance.now() + GATHER_LIMIT_MS;
  for (;;) {
    const quiet = batch.burst ? GATHER_BURST_MS : GATHER_MS;
    const wait = Math.min(batch.lastAt + quiet, until) - performance.now();
    if (wait <= 0 || batch.items.length >= MAX_BATCH) return;
    await new Promise((resolve) => setTimeout(resolve, wait));
  }
}

const passes = (filter: RoomFilter, roomId: string) => !filter || filter.has(roomId);

export class ChatRealtime {
  private readonly subscribers = new Set<Subscriber>();
  private bound: SocketSessionApi | null = null;
  private queue: Promise<void> = Promise.resolve();
  /** Envelopes received while the handler was busy; taken as one batch when it is free. */
  private gathering: Gathered | null = null;
  /**
   * Tenant totals stored and still to be told: the batches stored within a frame's worth of time are told
   * once, with each tenant's newest total, as the chat store applies their messages once.
   */
  private readonly totals = frameBatch<[string, number]>((told) => {
    const sink = this.deps.tenantUnread;
    if (sink) for (const [tenantId, count] of new Map(told)) sink.announce(tenantId, count);
  }, { paced: true });

  constructor(
    private readonly repo: RealtimeRepository,
    private readonly deps: RealtimeDeps,
  ) {
    repo.onSendAcknowledged((ack) => this.deliverAck(ack));
  }

  // ---- subscriptions

  /**
   * Acknowledged on receipt; then gathered with whatever else arrives before the handler is free, so a burst
   * of pushes or a replayed page is stored in one batch. Answers when the envelope was handled, so an
   * offline replay cleans its page only afterwards.
   */
  private readonly onEnvelope = (envelope: unknown): Promise<void> => {
    const taken = { envelope: envelope as SocketEnvelope, filter: this.roomFilter() };
    acknowledge(taken.envelope);
    const open = this.gathering;
    if (open && open.items.length < MAX_BATCH) {
      open.items.push(taken);
      open.lastAt = performance.now();
      open.burst ||= taken.envelope.isOff !== true;
      return open.handled;
    }
    const batch: Gathered = { items: [taken], lastAt: performance.now(), burst: false, handled: Promise.resolve() };
    this.gathering = batch;
    batch.handled = this.enqueue('envelope', async () => {
      await gathered(batch);
      if (this.gathering === batch) this.gathering = null;
      return this.handleEnvelopes(batch.items);
    });
    return batch.handled;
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

  /** Hands each subscriber the messages of its rooms in one call. */
  private deliver(messages: readonly ChatMessage[]): void {
    for (const s of [...this.subscribers]) {
      if (!s.onMessage) continue;
      const mine = s.roomId === null ? messages : messages.filter((m) => m.roomId === s.roomId);
      if (mine.length === 0) continue;
      try {
        s.onMessage(mine);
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

  /**
   * Handles a batch in arrival order. Runs of plain new messages (no session event in them) are stored
   * together; every other envelope is handled alone at its place, after the run before it was stored.
   */
  async handleEnvelopes(items: readonly Taken[]): Promise<void> {
    const context = this.context();
    let run: Created[] = [];
    const flush = async () => {
      const created = run;
      run = [];
      if (created.length) await this.storeCreated(created).catch((error: unknown) => console.error(WARN, 'socket handler failed', 'envelope', error));
    };
    for (const { envelope, filter } of items) {
      const created = this.plainCreated(envelope, filter, context);
      if (created) {
        run.push(created);
        continue;
      }
      await flush();
      await this.handleSocketEnvelope(envelope, filter).catch((error: unknown) => console.error(WARN, 'socket handler failed', 'envelope', error));
    }
    await flush();
  }

  /** The message a new-message envelope of this tenant carries, when it names no session event and its room is kept. */
  private plainCreated(envelope: SocketEnvelope, filter: RoomFilter, context: NoticeContext): Created | null {
    const { name, code, event } = envelope;
    if ((name !== MESSAGE && name !== NOTICE) || code !== 'Message' || event !== 'Create' || this.ofOtherTenant(envelope.tenantId)) return null;
    const mapped = messageFromNotice(envelope, context);
    if (!mapped || !passes(filter, mapped.roomId)) return null;
    if (mapped.message.event || eventNameOfContent(mapped.message.structuredContent)) return null;
    return { envelope, message: mapped.message };
  }

  /**
   * Stores a run of new messages in one transaction with their rooms' previews and unread counts and the
   * tenant's unread total (the newest count of the run): stored copies and room rows read in one trip, each
   * room's row written by one statement; a room this device has not stored yet fetched once. A run that needs
   * nothing read first (plain messages, each room's count given) is written in one trip, its rooms read beside it.
   */
  private async storeCreated(run: Created[]): Promise<void> {
    const serviceNumberId = getCurrentServiceNumberId();
    const tenantUnread = new Map<string, number>();
    const counted = run.map(({ envelope, message }) => {
      const counts = unreadCountsOf(envelope.content, { serviceNumberId });
      const tenantId = str(envelope.tenantId) ?? pick([asObject(envelope.content) ?? {}], ['tenantId']);
      if (counts.tenant !== undefined && tenantId) tenantUnread.set(tenantId, counts.tenant);
      return { message, roomUnread: counts.room };
    });
    const messages = run.map((c) => c.message);
    // Customers' plain messages whose notices give their rooms' counts need nothing read before they are written.
    const blind = !messages.some(blanksByRoomType) && this.repo.store.writesBlind(messages) && countsSetOutright(counted);
    const lookup = blind ? undefined : await this.repo.store.lookUpIncoming(messages);
    const items = lookup
      ? counted.map(({ message, roomUnread }) => ({ message: blankServiceCard(message, str(lookup.rooms.get(message.roomId)?.room_type)), roomUnread }))
      : counted;
    const sink = this.deps.tenantUnread;
    const statements = sink ? [...tenantUnread].flatMap(([tenantId, count]) => sink.statements(tenantId, count)) : [];
    await this.storeIncoming(items, { lookup, statements, blind });
    // Handed on once stored: a room opened meanwhile reads what came before from the database and is handed the
    // rest, so its view has no hole where a burst was still on its way to the disk.
    this.deliver(items.map((i) => i.message));
    for (const total of tenantUnread) this.totals.add(total);
  }

  /**
   * Stores messages with their rooms' previews and unread counts (the notice's room count where it gave one).
   * A room this device has not stored yet (a customer's first message) is fetched once: its backend copy
   * brings the list row.
   */
  private async storeIncoming(items: Incoming[], along: Along = {}): Promise<void> {
    const known = await this.writeIncoming(items, along);
    for (const roomId of new Set(items.map((i) => i.message.roomId))) if (!known.has(roomId)) await this.repo.ensureRoomSnapshot(roomId);
  }

  /**
   * One transaction for the messages, their previews and the statements that come along; answers the rooms
   * found in the room list. When it fails, each message is written alone, so one bad message is logged with
   * its id and lost alone (the room's next page from the backend brings it back), the statements that came
   * along after them; the handling of later envelopes goes on.
   */
  private async writeIncoming(items: Incoming[], along: Along = {}): Promise<Set<string>> {
    const known = new Set<string>();
    try {
      if (along.blind) {
        // Each room's count is set outright by its last message here, so which ids were new does not matter.
        const previews = roomPreviewStatements(items.map(({ message, roomUnread }) => ({ message, roomUnread, isNew: false })));
        return await this.repo.store.saveIncomingBlind(items.map((i) => i.message), [...previews, ...(along.statements ?? [])]);
      }
      const saved = await this.repo.store.saveIncomingMessages(
        items.map((i) => i.message),
        {
          lookup: along.lookup,
          alsoRun: (result) => [
            ...roomPreviewStatements(items.map(({ message, roomUnread }) => ({ message, roomUnread, isNew: result.get(message.id)?.isNew ?? false }))),
            ...(along.statements ?? []),
          ],
        },
      );
      for (const { message } of items) if (saved.get(message.id)?.roomKnown) known.add(message.roomId);
      return known;
    } catch (error) {
      if (items.length === 1) {
        console.error(`${WARN} 訊息寫入本地失敗 messageId=${items[0].message.id} roomId=${items[0].message.roomId}`, error);
        known.add(items[0].message.roomId); // nothing stored: no reason to fetch the room
      }
    }
    if (items.length > 1) for (const item of items) for (const roomId of await this.writeIncoming([item])) known.add(roomId);
    if (along.statements?.length) await this.repo.deps.db.executeBatch(along.statements).catch((error: unknown) => console.error(WARN, 'tenant unread write failed', error));
    return known;
  }

  private async roomRow(roomId: string): Promise<Obj | null> {
    return this.repo.deps.db.queryOne('SELECT name, room_type, service_number_id FROM chat_rooms WHERE id = ?', [roomId]);
  }

  private async isDuplicateAgentStop(message: ChatMessage): Promise<boolean> {
    if (message.event?.eventName !== 'AgentStop') return false;
    const recent = await this.repo.store.listRoomMessages(message.roomId, { pageSize: 20, localOnly: true });
    return duplicatesAgentStop(message, recent);
  }

  private async onCreate(envelope: SocketEnvelope, filter: RoomFilter): Promise<void> {
    const mapped = messageFromNotice(envelope, this.context());
    if (!mapped || !passes(filter, mapped.roomId)) return;
    const room = await this.roomRow(mapped.roomId);
    const [hydrated] = await this.repo.hydrateBackendMessages([mapped.message], { forceDirectory: true, notify: true });
    const message = blankServiceCard(hydrated, str(room?.room_type));
    if (await this.isDuplicateAgentStop(message)) return;
    this.deliver([message]);
    const counts = unreadCountsOf(envelope.content, { serviceNumberId: getCurrentServiceNumberId() });
    await this.storeIncoming([{ message, roomUnread: counts.room }]);
    await this.applyMessageState(message);
    const tenantId = str(envelope.tenantId) ?? pick([asObject(envelope.content) ?? {}], ['tenantId']);
    const sink = this.deps.tenantUnread;
    if (counts.tenant === undefined || !tenantId || !sink) return;
    const statements = sink.statements(tenantId, counts.tenant);
    if (statements.length) await this.repo.deps.db.executeBatch(statements);
    // Behind the totals still to be told, so the newest is told last.
    this.totals.add([tenantId, counts.tenant]);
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
    this.deliver([message]);
    await this.storeIncoming([{ message }]);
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
    this.deliver([message]);
    await this.storeIncoming([{ message }]);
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
      this.deliver([recalled]);
      return;
    }
    if (envelope.name === MESSAGE) {
      const line = retractLine(target, this.context());
      this.deliver([line]);
      await this.storeIncoming([{ message: line }]);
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
