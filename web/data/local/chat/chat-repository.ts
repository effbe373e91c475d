// The chat member of the data client: rooms and messages from the local database first, the backend when
// the user is signed in (what it answers is stored), and the service actions of a room, remotely first
// and then locally. The real-time half (socket subscriptions) lives in ChatRealtime.
import type { OutgoingMessage } from '../../backend-api';
import type { ProcessActionResult } from '../../backend-api/serviceActions';
import type { BffChatRepository } from '../../bff/chat-repository';
import { interpretMessageContent } from '../../content/interpret';
import type { DirectoryEntry } from '../../content/types';
import type { DbClient } from '@/transport/db-client';
import { getBasicRoomIds, getBossServiceNumberOwnerId, getCurrentActor, getCurrentServiceNumberId, getCurrentTenantId } from '../../records/currentContext';
import { mapChatRoomRow } from '../../records/rowMappers';
import type { ChatMessage, ChatRoom } from '../../records/types';
import { asObject, pick, str } from '@/utilities/json-values';
import type { SocketEnvelope } from '@/transport/socket/envelope';
import type { SocketSessionApi } from '@/transport/socket/socket-session';
import { localId } from '../local-ids';
import { ChatRealtime, type AckCallback, type AckNotice, type MessageCallback, type TenantUnread } from './realtime/chat-realtime';
import type { RoomStatePatch } from './realtime/session-state';
import { duplicatesAgentStop, reopensFinishedCard } from './agent-stop';
import { isPlaceholderPreview, storedPreviewOf } from './message-preview';
import { cursorOf, NEWEST_SEQUENCE, SqliteMessageStore, type MessagePageOptions } from './message-store';
import { eventNameOfContent, resolveDirectories, SESSION_EVENTS } from './people-directory';
import { normalizeCardStatus, type CardPatch } from './process-card';
import { applyCardPatch, syncProcessCardPages, type FetchCardPage } from './process-card-sync';
import { attachMembers, GROUP_ROOM, LINE_GROUP_SORT_KEY, ROOM_PROJECTION, roomsFromRows } from './room-queries';
import { roomSnapshotStatements } from './room-snapshot';
import { ServiceNumberDirectory, type DirectorySource } from './service-directory';
import { settleInterruptedSends } from './interrupted-sends';

const TAG = '[SqliteChatRepository]';
/** A send the backend has not answered within this time shows as failed (a later answer still turns it sent). */
export const SEND_TIMEOUT_MS = 15_000;
const TRANSFER_NAME_EVENTS = new Set(['TransferStart', 'TransferCancel', 'TransferComplete']);
const DIRECTORY_EVENTS = new Set(['SessionAutoTransfer', 'SessionMakeTransfer', 'SessionTransfer', 'TransferStart', 'TransferComplete', 'AgentStart', 'AgentStop', 'RoomMemberAdd', 'RoomMemberExit', 'RoomMemberDelete']);
const STOPPED_SESSIONS = "('RobotActive', 'AgentStop', 'RobotStop', 'CustomerStop', 'Timeout', 'NoWorkTimeStop')";

type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem'>;

const STATE_COLUMNS: Array<[keyof RoomStatePatch, string, string | null]> = [
  ['status', 'status', 'status'], ['sessionStatus', 'session_status', 'session_status'], ['sessionId', 'session_id', 'session_id'],
  ['sponsorId', 'sponsor_id', null], ['agentId', 'agent_id', 'agent_id'], ['agentName', 'agent_name', null], ['customerId', 'customer_id', 'contact_id'],
  ['serviceStartedAt', 'service_started_at', null], ['isTransfer', 'is_transfer', 'is_transfer'], ['transferReason', 'transfer_reason', 'transfer_reason'],
];

export type SendMessageInput = OutgoingMessage & { senderId?: string; senderName?: string };

export interface SendHooks {
  /** Called once the message is stored locally as sending (the bubble can show). */
  onStored?(message: ChatMessage): void;
}

/** When this page began: sends stored earlier belong to an earlier run. */
const PAGE_STARTED_AT = Date.now();

export interface ChatRepositoryDeps {
  db: DbClient;
  isSignedIn(): boolean;
  /** The backend chat repository; created on first use by the factory. */
  backend(): BffChatRepository;
  directorySource(): DirectorySource | null;
  dataMode?(): string;
  storage?: KeyValueStorage;
  store?: SqliteMessageStore;
  /** The favourite projection user: the auth user's id, else its account id. */
  favoriteUser?(): string;
  sendTimeoutMs?: number;
  /** The page's socket session, for the real-time half. */
  socket?(): SocketSessionApi | null;
  /** Where a new-message notice's tenant unread total goes. */
  tenantUnread?: TenantUnread;
}

function defaultStorage(): KeyValueStorage | undefined {
  try {
    return typeof localStorage === 'undefined' ? undefined : localStorage;
  } catch {
    return undefined;
  }
}

export class SqliteChatRepository {
  readonly store: SqliteMessageStore;
  readonly directory: ServiceNumberDirectory;
  private readonly ackListeners = new Set<(notice: AckNotice) => void>();
  private readonly sendingNow = new Set<string>();
  private settling: Promise<void> | null = null;

  constructor(readonly deps: ChatRepositoryDeps) {
    this.store = deps.store ?? new SqliteMessageStore(deps.db);
    this.directory = new ServiceNumberDirectory(deps.db, deps.directorySource);
  }

  protected get db(): DbClient {
    return this.deps.db;
  }

  private realtimeHalf: ChatRealtime | null = null;

  get realtime(): ChatRealtime {
    this.realtimeHalf ??= new ChatRealtime(this, { socket: this.deps.socket ?? (() => null), tenantUnread: this.deps.tenantUnread });
    return this.realtimeHalf;
  }

  subscribeRoomMessages(roomId: string, callback: MessageCallback): () => void {
    return this.realtime.subscribeRoomMessages(roomId, callback);
  }

  subscribeRoomMessageAcks(roomId: string, callback: AckCallback): () => void {
    return this.realtime.subscribeRoomMessageAcks(roomId, callback);
  }

  subscribeAllRoomMessages(callback: MessageCallback): () => void {
    return this.realtime.subscribeAllRoomMessages(callback);
  }

  handleSocketEnvelope(envelope: SocketEnvelope, roomFilter?: Set<string>): Promise<void> {
    return this.realtime.handleSocketEnvelope(envelope, roomFilter);
  }

  private signedIn(): boolean {
    try {
      return this.deps.isSignedIn();
    } catch {
      return false;
    }
  }

  // ---- rooms

  private async projected(where: string, params: unknown[], tail = 'ORDER BY cr.update_time DESC'): Promise<ChatRoom[]> {
    const rows = await this.db.query(`${ROOM_PROJECTION} WHERE ${where} ${tail}`, [this.deps.favoriteUser?.() ?? '', ...(params as never[])]);
    return this.finishRooms(roomsFromRows(rows));
  }

  /** Members attached, placeholder previews replaced by the newest stored message's preview. */
  private async finishRooms(rooms: ChatRoom[]): Promise<ChatRoom[]> {
    const repaired = await Promise.all(
      rooms.map(async (room) => {
        if (!isPlaceholderPreview(room.lastMessage)) return room;
        const latest = await this.store.loadLatestRoomMessage(room.id);
        const preview = latest ? this.store.getMessageDisplayText(latest) : '';
        return preview && !isPlaceholderPreview(preview) ? { ...room, lastMessage: preview } : room;
      }),
    );
    return attachMembers(this.db, repaired);
  }

  listMyChatRooms(): Promise<ChatRoom[]> {
    return this.projected("cr.is_deleted = 0 AND cr.status <> 'Delete' AND COALESCE(cr.session_status, '') <> 'RobotActive'", []);
  }

  async listBasicChatRooms(): Promise<ChatRoom[]> {
    const ids = getBasicRoomIds();
    if (ids.length === 0) return [];
    return this.projected(
      "cr.is_deleted = 0 AND cr.status <> 'Delete' AND cr.id IN (SELECT value FROM json_each(?)) " +
        "AND cr.room_type IN ('SERVICE_MEMBER', 'PERSON', 'ACCOUNT_PERSON', 'SYSTEM', 'KOVA_SYSTEM', 'BRELO_SYSTEM')",
      [JSON.stringify(ids)],
    );
  }

  listRobotChatRooms(): Promise<ChatRoom[]> {
    return this.projected("cr.is_deleted = 0 AND cr.status <> 'Delete' AND cr.session_status = 'RobotActive'", []);
  }

  private lineGroupScope(): { sql: string; params: string[] } {
    const parts = [`cr.is_deleted = 0 AND ${GROUP_ROOM}`];
    const params: string[] = [];
    const tenant = getCurrentTenantId();
    if (tenant) {
      parts.push("(cr.tenant_id = ? OR cr.tenant_id IS NULL OR cr.tenant_id = '')");
      params.push(tenant);
    }
    const serviceNumber = getCurrentServiceNumberId();
    if (serviceNumber) {
      parts.push("(cr.service_number_id = ? OR cr.service_number_id IS NULL OR cr.service_number_id = '')");
      params.push(serviceNumber);
    }
    return { sql: parts.join(' AND '), params };
  }

  listLineGroupChatRooms(): Promise<ChatRoom[]> {
    const scope = this.lineGroupScope();
    return this.projected(scope.sql, scope.params);
  }

  async listLineGroupChatRoomsWithPagination(options: { limit?: number; cursor?: { updateTime: string; id: string } | null } = {}): Promise<{ rooms: ChatRoom[]; hasMore: boolean }> {
    const limit = Math.max(1, Math.trunc(options.limit ?? 20));
    const scope = this.lineGroupScope();
    const cursor = options.cursor;
    const where = cursor ? `${scope.sql} AND (${LINE_GROUP_SORT_KEY}, cr.id) < (?, ?)` : scope.sql;
    const params = cursor ? [...scope.params, cursor.updateTime ?? '', cursor.id ?? ''] : scope.params;
    const rooms = await this.projected(where, params, `ORDER BY ${LINE_GROUP_SORT_KEY} DESC, cr.id DESC LIMIT ${limit + 1}`);
    return { rooms: rooms.slice(0, limit), hasMore: rooms.length > limit };
  }

  async countLineGroupChatRooms(): Promise<number> {
    const scope = this.lineGroupScope();
    const row = await this.db.queryOne(`SELECT COUNT(*) AS count FROM chat_rooms cr WHERE ${scope.sql}`, scope.params);
    const count = Number(row?.count);
    return Number.isFinite(count) ? count : 0;
  }

  async syncWeightedChatRooms(): Promise<{ rooms: ChatRoom[]; totalCount: number; hasNextPage: false }> {
    const rows = await this.db.query(
      `SELECT * FROM chat_rooms cr WHERE cr.is_deleted = 0 AND cr.status <> 'Delete' AND NOT (${GROUP_ROOM}) ` +
        `AND COALESCE(cr.session_status, '') NOT IN ${STOPPED_SESSIONS} ORDER BY cr.update_time DESC`,
    );
    const rooms = await attachMembers(this.db, rows.map(mapChatRoomRow));
    return { rooms, totalCount: rooms.length, hasNextPage: false };
  }

  /** The given rooms with their favourite and VIP marks read again from the CRM tables. */
  async hydrateRoomsWithCrmProjection(rooms: ChatRoom[]): Promise<ChatRoom[]> {
    const pairs = new Map<string, { client: string; sn: string }>();
    for (const room of rooms) {
      const client = (room.customerId ?? room.contactId ?? room.ownerId ?? '').trim();
      const sn = (room.serviceNumberId ?? '').trim();
      if (client && sn) pairs.set(`${client}\u0000${sn}`, { client, sn });
    }
    if (pairs.size === 0) return rooms;
    const rows = await this.db.query(
      'WITH pairs(client_id, sn) AS (SELECT json_extract(value, \'$[0]\'), json_extract(value, \'$[1]\') FROM json_each(?)) ' +
        'SELECT p.client_id, p.sn, ' +
        '(SELECT 1 FROM client_favorites f WHERE COALESCE(f.entity_id, f.client_id) = p.client_id AND f.service_number_id = p.sn ' +
        'AND COALESCE(f.account_id, f.user_id) = ? AND COALESCE(f.deleted, 0) = 0 LIMIT 1) AS fav, ' +
        "(SELECT 1 FROM vip_contacts v WHERE COALESCE(v.object_id, v.client_id) = p.client_id AND v.service_number_id = p.sn AND COALESCE(v.status, 'Enable') = 'Enable' " +
        'AND COALESCE(v.deleted, 0) = 0 LIMIT 1) AS vip, ' +
        '(SELECT MAX(c.is_vip) FROM clients c WHERE c.id = p.client_id AND c.service_number_id = p.sn AND c.is_deleted = 0) AS client_vip FROM pairs p',
      [JSON.stringify([...pairs.values()].map((p) => [p.client, p.sn])), this.deps.favoriteUser?.() ?? ''],
    );
    const found = new Map(rows.map((r) => [`${String(r.client_id)}\u0000${String(r.sn)}`, r]));
    return rooms.map((room) => {
      const key = `${(room.customerId ?? room.contactId ?? room.ownerId ?? '').trim()}\u0000${(room.serviceNumberId ?? '').trim()}`;
      const row = found.get(key);
      if (!row || (row.fav == null && row.vip == null && row.client_vip == null)) return room;
      return { ...room, isFavorite: row.fav === 1, isVip: row.vip === 1 || row.client_vip === 1 };
    });
  }

  async getLocalRoom(roomId: string): Promise<ChatRoom | null> {
    const rooms = await this.projected('cr.id = ?', [roomId], '');
    return rooms[0] ?? null;
  }

  /** The backend's copy of a room, written through; null (with a warning) when it cannot be had. */
  async ensureRoomSnapshot(roomId: string): Promise<ChatRoom | null> {
    if (!this.signedIn()) return null;
    try {
      const room = await this.deps.backend().getRoomById(roomId);
      if (!room) return null;
      await this.db.executeBatch(roomSnapshotStatements(room));
      return room;
    } catch (error) {
      console.warn('[ChatRepository] 補單房快照失敗', { roomId, error });
      return null;
    }
  }

  async getRoomById(roomId: string, options: { refresh?: boolean } = {}): Promise<ChatRoom | null> {
    const local = await this.getLocalRoom(roomId);
    const hasMembers = (room: ChatRoom | null) => (room?.members?.length ?? 0) > 0;
    if (hasMembers(local) && !options.refresh) return local;
    const snapshot = await this.ensureRoomSnapshot(roomId);
    if (!snapshot) return local;
    const again = await this.getLocalRoom(roomId);
    if (options.refresh && hasMembers(snapshot)) return { ...(again ?? snapshot), members: snapshot.members };
    if (hasMembers(again) || !hasMembers(snapshot)) return again ?? snapshot;
    return { ...(again ?? snapshot), members: snapshot.members };
  }

  // ---- messages

  listLocalRoomMessages(roomId: string, options: MessagePageOptions = {}): Promise<ChatMessage[]> {
    return this.store.listRoomMessages(roomId, options);
  }

  async listRoomMessages(roomId: string, options: MessagePageOptions = {}): Promise<ChatMessage[]> {
    if (options.localOnly) return this.store.listRoomMessages(roomId, options);
    const local = await this.store.listRoomMessages(roomId, options);
    if (!this.signedIn()) return local;
    const refresh = options.sequence === undefined || options.sequence === null || options.sequence === NEWEST_SEQUENCE;
    const older = cursorOf(options.sequence) !== null && (options.sequence as number) > 0;
    if (!refresh && !older && local.length > 0) return local;
    let remote: ChatMessage[];
    try {
      remote = await this.deps.backend().listRoomMessages(roomId, { pageSize: options.pageSize, sequence: options.sequence ?? undefined });
    } catch (error) {
      if (local.length > 0) return local;
      throw error;
    }
    const hydrated = await this.hydrateBackendMessages(remote);
    const kept = hydrated.filter((m) => !duplicatesAgentStop(m, local) && !reopensFinishedCard(m, local));
    await this.store.saveIncomingMessages(kept);
    const again = await this.store.listRoomMessages(roomId, options);
    if (!older) return again;
    const union = new Map<string, ChatMessage>();
    for (const m of [...local, ...again]) union.set(m.id, { ...union.get(m.id), ...m });
    return [...union.values()].sort((a, b) => a.createdAt - b.createdAt);
  }

  /** Event lines of backend messages read with the names of the people they mention. */
  async hydrateBackendMessages(messages: ChatMessage[], options: { forceDirectory?: boolean; notify?: boolean } = {}): Promise<ChatMessage[]> {
    const events = messages.filter((m) => {
      const name = eventNameOfContent(m.structuredContent);
      return !!name && (SESSION_EVENTS.has(name) || TRANSFER_NAME_EVENTS.has(name));
    });
    if (events.length === 0) return messages;
    const tenantId = getCurrentTenantId() || null;
    const directories = await resolveDirectories(
      this.db,
      tenantId,
      events.map((m) => ({ key: m.id, roomId: m.roomId, senderId: m.senderId, content: m.structuredContent })),
    );
    const roomNames = new Map(
      (await this.db.query('SELECT id, name FROM chat_rooms WHERE id IN (SELECT value FROM json_each(?))', [JSON.stringify([...new Set(events.map((m) => m.roomId))])]))
        .map((r) => [String(r.id), str(r.name)]),
    );
    const actor = getCurrentActor();
    const byId = new Map<string, ChatMessage>();
    for (const message of events) {
      const eventName = eventNameOfContent(message.structuredContent) as string;
      let directory: DirectoryEntry[] = directories.get(message.id) ?? [];
      if (DIRECTORY_EVENTS.has(eventName)) {
        const more = await this.directory
          .forRoom(message.roomId, { force: options.forceDirectory, notify: options.notify, eventName })
          .catch(() => [] as DirectoryEntry[]);
        directory = [...directory, ...more];
      }
      const content = asObject(message.structuredContent) ?? {};
      const inner = asObject(content.content) ?? {};
      const named = pick([content, inner], ['roomName', 'customerRoomName', 'contactRoomName', 'sessionRoomName']);
      const roomName = TRANSFER_NAME_EVENTS.has(eventName) && !named ? roomNames.get(message.roomId) : named;
      const interpreted = interpretMessageContent(message.structuredContent, {
        roomName, senderName: message.senderName, senderId: message.senderId, bossServiceNumberOwnerId: getBossServiceNumberOwnerId(),
        currentUserId: actor.id || undefined, currentUserName: actor.name || undefined, employeeDirectory: directory,
      });
      if (interpreted?.type === 'event') byId.set(message.id, { ...message, type: 'event', text: interpreted.text, event: interpreted.event });
    }
    return messages.map((m) => byId.get(m.id) ?? m);
  }

  listRoomFilterItems(roomId: string, options: Parameters<SqliteMessageStore['listRoomFilterItems']>[1]) {
    return this.store.listRoomFilterItems(roomId, options);
  }

  getLatestMessageSequenceByRoomIds(roomIds: string[]) {
    return this.store.getLatestMessageSequenceByRoomIds(roomIds);
  }

  searchMessages(keyword: string) {
    return this.store.searchMessages(keyword);
  }

  searchAttachments(keyword: string) {
    return this.store.searchAttachments(keyword);
  }

  async prefetchRoomMessagesBatch(roomIds: string[]): Promise<void> {
    const ids = [...new Set(roomIds.map((id) => (typeof id === 'string' ? id.trim() : '')).filter(Boolean))];
    if (ids.length === 0 || !this.signedIn()) return;
    const backend = this.deps.backend();
    if (typeof backend.prefetchRoomMessagesBatch === 'function') {
      const groups = await backend.prefetchRoomMessagesBatch(ids);
      const all = Object.values(groups).flat();
      await this.store.saveIncomingMessages(await this.hydrateBackendMessages(all));
      return;
    }
    await Promise.allSettled(ids.map((id) => this.listRoomMessages(id, { pageSize: 50, sequence: NEWEST_SEQUENCE })));
  }

  /** The room list's preview after a send, a local deletion or a recall. */
  async updateRoomPreview(message: ChatMessage): Promise<void> {
    await this.db.execute('UPDATE chat_rooms SET last_message = ?, update_time = ?, is_read = 1 WHERE id = ?', [
      storedPreviewOf(message), new Date(message.createdAt).toISOString(), message.roomId,
    ]);
  }

  private async rebuildPreview(roomId: string): Promise<void> {
    const latest = await this.store.loadLatestRoomMessage(roomId);
    await this.db.execute('UPDATE chat_rooms SET last_message = ? WHERE id = ?', [latest ? storedPreviewOf(latest) : '', roomId]);
  }

  async refreshFailedFlag(roomId: string): Promise<void> {
    await this.db.execute(
      "UPDATE chat_rooms SET has_failed = EXISTS (SELECT 1 FROM messages WHERE room_id = ? AND status = 'failed' AND is_deleted = 0) WHERE id = ?",
      [roomId, roomId],
    );
  }

  onSendAcknowledged(listener: (notice: AckNotice) => void): () => void {
    this.ackListeners.add(listener);
    return () => this.ackListeners.delete(listener);
  }

  private announceAck(notice: AckNotice): void {
    for (const listener of [...this.ackListeners]) {
      try {
        listener(notice);
      } catch (error) {
        console.error(TAG, 'ack listener failed', error);
      }
    }
  }

  /**
   * Sends a message. It is stored as "sending" first under a client id that every retry of it reuses (the
   * backend keeps one message per client id, so the customer never gets it twice), then marked sent, or
   * failed (with the room's failed flag) when the backend refuses it or does not answer in time; a late
   * answer still turns it sent.
   */
  /** A message that could not go (its room could not be checked): stored as failed, never sent, for a resend. */
  async keepUnsentMessage(input: SendMessageInput): Promise<ChatMessage> {
    const message: ChatMessage = { ...this.outgoingMessage(input), status: 'failed' };
    const stored = await this.db.queryOne('SELECT status FROM messages WHERE id = ?', [message.id]);
    if (!stored) await this.store.saveOutgoingMessage(message);
    else await this.store.updateMessageStatus(message.id, 'failed');
    await this.updateRoomPreview(message);
    await this.refreshFailedFlag(message.roomId);
    return message;
  }

  private outgoingMessage(input: SendMessageInput): ChatMessage {
    const actor = getCurrentActor();
    const message: ChatMessage = {
      id: str(input.id) ?? localId(`msg-${input.roomId}-`),
      roomId: input.roomId,
      sender: 'me',
      type: input.type,
      text: input.text ?? '',
      createdAt: Date.now(),
      status: 'sending',
    };
    const senderId = input.senderId ?? (actor.id || undefined);
    const senderName = input.senderName ?? (actor.name || undefined);
    if (senderId) message.senderId = senderId;
    if (senderName) message.senderName = senderName;
    if (input.attachment) message.attachment = input.attachment;
    if (input.template) message.template = input.template;
    if (input.replyToId) message.replyToId = input.replyToId;
    return message;
  }

  async sendMessage(input: SendMessageInput, hooks: SendHooks = {}): Promise<ChatMessage> {
    const message = this.outgoingMessage(input);
    this.sendingNow.add(message.id);
    try {
      return await this.send(input, message, hooks);
    } finally {
      this.sendingNow.delete(message.id);
    }
  }

  /**
   * Settles the sends an earlier run left `sending` whenever the backend can next be asked about them: when the
   * socket connects, or fails to (then they become failed, ready to resend).
   */
  settleInterruptedSendsOn(session: SocketSessionApi): void {
    const settle = () => {
      if (this.settling || !this.signedIn()) return;
      this.settling = settleInterruptedSends({
        db: this.db, store: this.store, inFlight: this.sendingNow, find: (id, roomId) => this.deps.backend().findMessage(id, roomId),
      }, PAGE_STARTED_AT)
        .then(async (settled) => {
          for (const roomId of new Set(settled.map((s) => s.roomId))) await this.refreshFailedFlag(roomId);
          for (const notice of settled) this.announceAck(notice);
        })
        .catch((error: unknown) => console.error(TAG, 'error settle interrupted sends', error))
        .finally(() => (this.settling = null));
    };
    const reachable = (state: string) => state === 'connected' || state === 'error';
    if (reachable(session.getConnectionState())) settle();
    session.subscribeConnectionState((change) => {
      if (reachable(change.current)) settle();
    });
  }

  private async send(input: SendMessageInput, message: ChatMessage, hooks: SendHooks): Promise<ChatMessage> {
    const stored = await this.db.queryOne('SELECT status FROM messages WHERE id = ?', [message.id]);
    if (!stored) await this.store.saveOutgoingMessage(message);
    else if (stored.status === 'failed') await this.store.markResending(message.id);
    else if (stored.status !== 'sending') {
      const [existing] = await this.store.mapRows([await this.db.queryOne('SELECT * FROM messages WHERE id = ?', [message.id]) ?? {}], getCurrentTenantId() || null);
      return existing;
    }
    await this.updateRoomPreview(message);
    hooks.onStored?.(message);
    if (!this.signedIn()) return this.sendWithoutBackend(message);
    const request = this.deps.backend().sendMessage({ ...input, id: message.id });
    // The wait bounds the backend's answer only: an answer that came in time is stored however long the
    // local writes take, and a late one is stored after the failure was, so it ends sent.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const timeout = new Promise<null>((resolve) => {
      timer = setTimeout(() => resolve(null), this.deps.sendTimeoutMs ?? SEND_TIMEOUT_MS);
    });
    let answer: ChatMessage | null;
    try {
      answer = await Promise.race([request, timeout]);
    } catch (error) {
      await this.failSend(message);
      throw error;
    } finally {
      clearTimeout(timer);
    }
    if (answer) return this.completeSend(message, answer);
    const failed = this.failSend(message);
    request.then(
      async (late) => {
        await failed;
        await this.completeSend(message, late);
      },
      () => undefined,
    ).catch((error: unknown) => console.error(TAG, 'store late send answer', { messageId: message.id, error }));
    await failed;
    throw new Error('發送逾時');
  }

  private async completeSend(local: ChatMessage, answer: ChatMessage): Promise<ChatMessage> {
    const sent: ChatMessage = { ...answer, roomId: answer.roomId || local.roomId, status: 'sent', sender: 'me' };
    await this.store.saveIncomingMessage(sent);
    if (sent.id === local.id) await this.store.acknowledgeMessage(local.id, 'sent');
    else await this.store.deleteMessageLocally(local.roomId, local.id);
    await this.updateRoomPreview(sent);
    await this.refreshFailedFlag(local.roomId);
    this.announceAck({ roomId: local.roomId, clientMsgId: local.id, status: 'sent' });
    return sent;
  }

  private async failSend(local: ChatMessage): Promise<void> {
    try {
      await this.store.updateMessageStatus(local.id, 'failed');
      await this.refreshFailedFlag(local.roomId);
    } catch (error) {
      console.error(TAG, 'mark send failed', { messageId: local.id, error });
    }
  }

  /** Without a backend session: outside data mode real the send completes locally; in real it fails. */
  private async sendWithoutBackend(message: ChatMessage): Promise<ChatMessage> {
    if ((this.deps.dataMode?.() ?? 'real') === 'real') {
      await this.failSend(message);
      throw new Error('未登入，訊息未送出');
    }
    setTimeout(() => void this.store.updateMessageStatus(message.id, 'sent').catch(() => undefined), 300);
    setTimeout(() => void this.store.updateMessageStatus(message.id, 'delivered').catch(() => undefined), 800);
    return message;
  }

  /**
   * The backend forwards the message itself (it knows the original); the copy it answers is stored as sent.
   * The fallback input is what a backend that cannot look the original up copies instead.
   */
  async forwardMessage(input: { roomId: string; messageId: string; fallbackInput: SendMessageInput }, hooks?: SendHooks): Promise<ChatMessage> {
    if (!this.signedIn()) return this.sendMessage(input.fallbackInput, hooks);
    const answer = await this.deps.backend().forwardMessage({ roomId: input.roomId, messageId: input.messageId, fallbackInput: input.fallbackInput });
    const sent: ChatMessage = { ...answer, roomId: answer.roomId || input.roomId, status: 'sent', sender: 'me' };
    await this.store.saveIncomingMessage(sent);
    await this.updateRoomPreview(sent);
    hooks?.onStored?.(sent);
    return sent;
  }

  async deleteMessageLocally(roomId: string, messageId: string): Promise<void> {
    await this.store.deleteMessageLocally(roomId, messageId);
    await this.rebuildPreview(roomId);
  }

  /** The user recalls a message: the backend recalls it from the customer first; only then does it read as recalled here. */
  async recallMessage(roomId: string, messageId: string): Promise<void> {
    if (this.signedIn()) await this.deps.backend().recallMessage(roomId, messageId);
    else if ((this.deps.dataMode?.() ?? 'real') === 'real') throw new Error('未登入，訊息未收回');
    await this.markRecalled(roomId, messageId);
  }

  /** A message someone recalled (a pushed notice): it reads as recalled here. Answers it, when this device holds it. */
  async markRecalled(roomId: string, messageId: string): Promise<ChatMessage | null> {
    const recalled = await this.store.recallMessage(roomId, messageId);
    await this.rebuildPreview(roomId);
    return recalled;
  }

  updateMessageStatus(messageId: string, status: string): Promise<void> {
    return this.store.updateMessageStatus(messageId, status);
  }

  // ---- service actions

  async updateRoomState(roomId: string, patch: RoomStatePatch): Promise<void> {
    const chat: string[] = [];
    const chatParams: unknown[] = [];
    const legacy: string[] = [];
    const legacyParams: unknown[] = [];
    for (const [field, column, legacyColumn] of STATE_COLUMNS) {
      if (!(field in patch)) continue;
      if (field === 'status' && patch.status === undefined) continue;
      const raw = patch[field];
      const value = raw === undefined || raw === null ? null : typeof raw === 'boolean' ? (raw ? 1 : 0) : raw;
      chat.push(`${column} = ?`);
      chatParams.push(value);
      if (legacyColumn) {
        legacy.push(`${legacyColumn} = ?`);
        legacyParams.push(value);
      }
    }
    if (chat.length === 0) return;
    await this.db.execute(`UPDATE chat_rooms SET ${chat.join(', ')} WHERE id = ?`, [...(chatParams as never[]), roomId]);
    if (legacy.length) await this.db.executeBatch([{ sql: `UPDATE rooms SET ${legacy.join(', ')} WHERE id = ?`, params: [...(legacyParams as never[]), roomId] }]);
  }

  async checkServiceRoom(roomId: string) {
    const result = await this.deps.backend().checkServiceRoom(roomId);
    const startedAt = typeof result.serviceStartedAt === 'number' ? result.serviceStartedAt : Number(result.serviceStartedAt);
    await this.updateRoomState(roomId, {
      sessionStatus: result.sessionStatus ?? null,
      sessionId: result.sessionId ?? null,
      agentId: result.agentId ?? null,
      customerId: result.customerId ?? null,
      serviceStartedAt: Number.isFinite(startedAt) ? startedAt : null,
      isTransfer: result.isTransfer ?? false,
      transferReason: result.transferReason ?? null,
    });
    return result;
  }

  async startService(roomId: string): Promise<void> {
    await this.deps.backend().startService(roomId);
    await this.updateRoomState(roomId, { sessionStatus: 'AgentActive' });
  }

  async takeoverService(roomId: string): Promise<void> {
    await this.deps.backend().takeoverService(roomId);
    await this.updateRoomState(roomId, { sessionStatus: 'AgentActive' });
  }

  async takeoverRobotService(roomId: string): Promise<void> {
    await this.deps.backend().takeoverRobotService(roomId);
    await this.updateRoomState(roomId, { sessionStatus: 'AgentActive' });
  }

  async stopService(input: { roomId: string } & Record<string, unknown>): Promise<void> {
    await this.deps.backend().stopService(input);
    await this.updateRoomState(input.roomId, { status: 'completed', sessionStatus: 'AgentStop', agentId: null, agentName: null, serviceStartedAt: null });
  }

  async markRoomAsRead(roomId: string): Promise<void> {
    if (this.signedIn()) await this.deps.backend().markRoomAsRead(roomId);
    await this.store.markRoomMessagesRead(roomId);
    await this.db.execute('UPDATE chat_rooms SET unread_count = 0, is_read = 1 WHERE id = ?', [roomId]);
  }

  startHandover(input: Record<string, unknown>): Promise<void> {
    return this.deps.backend().startHandover(input);
  }

  cancelHandover(input: { roomId: string } | string): Promise<void> {
    return this.deps.backend().cancelHandover(typeof input === 'string' ? input : input.roomId);
  }

  completeHandover(input: { roomId: string } | string): Promise<void> {
    return this.deps.backend().completeHandover(typeof input === 'string' ? input : input.roomId);
  }

  async listTransferReminders(serviceNumberId: string) {
    if (!serviceNumberId?.trim() || !this.signedIn()) return [];
    return this.deps.backend().listTransferReminders(serviceNumberId);
  }

  async executeProcessCardAction(input: { roomId: string; messageId: string; postbackData: unknown }): Promise<ProcessActionResult> {
    const result = await this.deps.backend().executeProcessCardAction(input);
    const patch: CardPatch = { status: normalizeCardStatus(result.status) ?? result.status, actionTime: result.actionTime, acceptorId: result.acceptorId, displayStatus: result.displayStatus };
    if (typeof result.processCardId === 'string') patch.processCardId = result.processCardId;
    for (const key of Object.keys(patch)) if (patch[key] === undefined) delete patch[key];
    await applyCardPatch(this.store, input.roomId, input.messageId, patch);
    return result;
  }

  /** Brings stored handover cards up to date from the card list, page after page; answers the cards applied. */
  async syncTransferProcessCards(options: { forceResync?: boolean; fetchPage?: FetchCardPage } = {}): Promise<number> {
    if (!this.signedIn()) return 0;
    return syncProcessCardPages({
      store: this.store,
      fetchPage: options.fetchPage ?? ((o) => this.deps.backend().processCardPage(o)),
      storage: this.deps.storage ?? defaultStorage(),
      forceResync: options.forceResync,
    });
  }
}
