// The local message store: every chat message this device holds, saved from the backend, the socket and
// the user's own sends, and served back page by page as ChatMessage records.
import type { DirectoryEntry } from '../../content/types';
import type { DbClient, DbStatement } from '@/transport/db-client';
import { getBossServiceNumberOwnerId, getCurrentActor, getCurrentTenantId } from '../../records/currentContext';
import type { ChatMessage } from '../../records/types';
import { text } from '@/utilities/values';
import { getMessageDisplayText } from './message-preview';
import {
  ATTACHMENT_INSERT, attachmentValues, contentObjectOf, extraOf, incomingContentOf, MESSAGE_COLUMNS, messageFromRow, type Row, type RowContext,
} from './message-rows';
import { rankSql } from './message-status';
import { listRoomFilterItems, searchAttachments, searchMessages, type RoomFilterItem, type RoomFilterOptions } from './message-search';
import { directoriesFrom, pageLookupStatement, resolveDirectories } from './people-directory';
import { cardStatusOf, incomingCardDecision, mergeCardPatch, normalizeCardStatus, PendingCardPatches, type CardPatch } from './process-card';

const TAG = '[SqliteMessageStore]';
/** "Below this" means from the newest message. */
export const NEWEST_SEQUENCE = 2147483647;
const DEFAULT_PAGE_SIZE = 100;
const PERSONAL_ROOMS = new Set(['PERSON', 'ACCOUNT_PERSON']);

export interface MessagePageOptions {
  pageSize?: number;
  sequence?: number | null;
  localOnly?: boolean;
}

export const cursorOf = (sequence: number | null | undefined): number | null =>
  typeof sequence === 'number' && Number.isFinite(sequence) && sequence !== NEWEST_SEQUENCE ? sequence : null;

/** The upsert of an incoming message; `tenant` is the expression its tenant column takes. */
const messageUpsert = (tenant: string) =>
  'INSERT INTO messages (id, room_id, tenant_id, sender_id, sender_name, content, content_type, sequence, send_time, status, source, flags, ' +
  `created_at, extra, reply_to_id, is_deleted) VALUES (?, ?, ${tenant}, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0) ON CONFLICT(id) DO UPDATE SET ` +
  'room_id = excluded.room_id, tenant_id = excluded.tenant_id, sender_id = excluded.sender_id, sender_name = excluded.sender_name, ' +
  // A recalled message stays recalled whatever copy of it comes again.
  "content = CASE WHEN messages.content_type = 'recall' THEN messages.content ELSE excluded.content END, " +
  "extra = CASE WHEN messages.content_type = 'recall' THEN messages.extra ELSE excluded.extra END, " +
  "content_type = CASE WHEN messages.content_type = 'recall' THEN messages.content_type ELSE excluded.content_type END, " +
  'sequence = COALESCE(excluded.sequence, messages.sequence), send_time = excluded.send_time, ' +
  // Cards take the status their rules chose; everything else only rises, and a failed send stays failed.
  "status = CASE WHEN ? = 1 THEN excluded.status WHEN messages.status = 'failed' THEN messages.status " +
  `WHEN ${rankSql('excluded.status')} >= ${rankSql('messages.status')} THEN excluded.status ELSE messages.status END, ` +
  'source = excluded.source, flags = excluded.flags, reply_to_id = COALESCE(excluded.reply_to_id, messages.reply_to_id)';
const MESSAGE_UPSERT = messageUpsert('?');
/**
 * The tenant as `storedTenant` chooses it, taken from the room's row inside the statement (parameters: room id,
 * the message's own tenant, room id, the current tenant): none in a personal room, else the message's own, the
 * room's, the current one.
 */
const ROOM_TENANT =
  "(CASE WHEN EXISTS (SELECT 1 FROM chat_rooms WHERE id = ? AND room_type IN ('PERSON', 'ACCOUNT_PERSON')) THEN NULL ELSE " +
  "COALESCE(?, (SELECT CASE WHEN typeof(tenant_id) = 'text' AND trim(tenant_id) <> '' THEN tenant_id END FROM chat_rooms WHERE id = ?), ?) END)";
const MESSAGE_UPSERT_ROOM_TENANT = messageUpsert(ROOM_TENANT);
const ROOMS_OF = 'SELECT id, room_type, tenant_id AS room_tenant_id FROM chat_rooms WHERE id IN (SELECT value FROM json_each(?))';

const MESSAGE_INSERT =
  'INSERT INTO messages (id, room_id, tenant_id, sender_id, sender_name, content, content_type, sequence, send_time, status, source, flags, ' +
  'created_at, extra, reply_to_id, is_deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)';

const NOT_RECALLED = "NOT EXISTS (SELECT 1 FROM messages WHERE id = ? AND content_type = 'recall')";

const blankToNull = (value: string | undefined): string | null => (value && value.trim() ? value : null);

const ATTACHMENT_COLUMNS = ['media_type', 'file_name', 'file_size', 'file_url', 'width', 'height', 'duration', 'extra'];

/** A page row carries its attachment row as JSON text (null without one), so the page needs no second query. */
const ATTACHMENT_JSON =
  `(SELECT json_object(${ATTACHMENT_COLUMNS.map((c) => `'${c}', a.${c}`).join(', ')}) FROM message_attachments a ` +
  'WHERE a.message_id = messages.id ORDER BY a.id LIMIT 1) AS attachment_json';
const PAGE_COLUMNS = `${MESSAGE_COLUMNS}, ${ATTACHMENT_JSON}`;
/** What the lookup of a page's people reads of the page's rows. */
const LOOKUP_COLUMNS = 'room_id, sender_id, content';

/** The status an incoming message that is no card is stored with: a copy of a send of ours arrived, so it was sent. */
const plainStatus = (message: ChatMessage): string =>
  message.status === 'sending' || message.status === 'failed' ? 'sent' : (message.status as string) || 'sent';

/** The rows of the rooms these messages go into (`room_type`, `room_tenant_id`). */
const roomsStatement = (messages: readonly ChatMessage[]): DbStatement => ({
  sql: ROOMS_OF,
  params: [JSON.stringify([...new Set(messages.map((m) => m.roomId))])],
});

export interface SavedIncoming {
  /** True when no row held this message id before. */
  isNew: boolean;
  /** True when the message's room is in the room list table. */
  roomKnown: boolean;
}

/** What the store reads before it writes incoming messages: their stored copies and their rooms' rows. */
export interface IncomingLookup {
  stored: Map<string, Row>;
  rooms: Map<string, Row>;
}

export interface SaveOptions {
  /** Statements that commit in the same transaction (a room preview that depends on which messages were new). */
  alsoRun?(saved: Map<string, SavedIncoming>): DbStatement[];
  /** The look-up of these messages, when the caller already made it for its own use. */
  lookup?: IncomingLookup;
}

export class SqliteMessageStore {
  readonly pending: PendingCardPatches;

  constructor(
    private readonly db: DbClient,
    options: { pending?: PendingCardPatches } = {},
  ) {
    this.pending = options.pending ?? new PendingCardPatches();
  }

  private rowContext(): RowContext {
    const actor = getCurrentActor();
    return { currentUserId: actor.id || undefined, currentUserName: actor.name || undefined, bossServiceNumberOwnerId: getBossServiceNumberOwnerId() };
  }

  private storedTenant(message: ChatMessage, room: Row | null): string | null {
    const current = getCurrentTenantId() || null;
    const own = text(message.tenantId)?.trim() ?? null;
    if (!room) return own ?? current;
    if (PERSONAL_ROOMS.has(String(room.room_type))) return null;
    return own ?? text(room.room_tenant_id) ?? current;
  }

  private rowValues(message: ChatMessage, tenantId: string | null, content: string, status: string, createdAt: number, outgoing: boolean) {
    return [
      message.id, message.roomId, tenantId, blankToNull(message.senderId), blankToNull(message.senderName), content, message.type,
      typeof message.sequence === 'number' && Number.isFinite(message.sequence) ? message.sequence : null, message.createdAt, status,
      message.sender, message.flag === undefined || message.flag === '' ? null : String(message.flag), createdAt, extraOf(message, content),
      outgoing ? blankToNull(message.replyToId) : null,
    ];
  }

  private attachmentStatements(message: ChatMessage, guardRecall: boolean): DbStatement[] {
    const values = attachmentValues(message);
    if (!values) return [];
    if (!guardRecall) return [{ sql: ATTACHMENT_INSERT, params: [message.id, ...values] }];
    // One row per message: a copy that comes again replaces it, never adds a second.
    return [
      { sql: `DELETE FROM message_attachments WHERE message_id = ? AND ${NOT_RECALLED}`, params: [message.id, message.id] },
      {
        sql: `${ATTACHMENT_INSERT.replace(/ VALUES \(.*\)$/, '')} SELECT ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE ${NOT_RECALLED}`,
        params: [message.id, ...values, message.id],
      },
    ];
  }

  /** A message this user sends: a new row (an existing id is an error), then its attachment. */
  async saveOutgoingMessage(message: ChatMessage): Promise<void> {
    const room = await this.db.queryOne('SELECT room_type, tenant_id AS room_tenant_id FROM chat_rooms WHERE id = ?', [message.roomId]);
    const tenantId = this.storedTenant(message, room);
    const values = this.rowValues(message, tenantId, message.text, message.status || 'sending', message.createdAt, true);
    await this.db.executeBatch([{ sql: MESSAGE_INSERT, params: values }, ...this.attachmentStatements(message, false)]);
  }

  /** A message from the backend or the socket: inserted, or merged into the stored copy by the status and card rules. */
  async saveIncomingMessage(message: ChatMessage, options: SaveOptions = {}): Promise<SavedIncoming> {
    return (await this.saveIncomingMessages([message], options)).get(message.id) ?? { isNew: false, roomKnown: false };
  }

  /** The stored copies of these messages and their rooms' rows (`room_type`, `room_tenant_id`), in one trip. */
  async lookUpIncoming(messages: readonly ChatMessage[]): Promise<IncomingLookup> {
    const [storedRows = [], roomRows = []] = await this.db.queryAll([
      { sql: 'SELECT id, status, content FROM messages WHERE id IN (SELECT value FROM json_each(?))', params: [JSON.stringify(messages.map((m) => m.id))] },
      roomsStatement(messages),
    ]);
    return { stored: new Map(storedRows.map((r) => [String(r.id), r])), rooms: new Map(roomRows.map((r) => [String(r.id), r])) };
  }

  /** Several incoming messages with one look-up and one transaction. */
  async saveIncomingMessages(messages: ChatMessage[], options: SaveOptions = {}): Promise<Map<string, SavedIncoming>> {
    const out = new Map<string, SavedIncoming>();
    if (messages.length === 0) return out;
    const { stored, rooms } = options.lookup ?? (await this.lookUpIncoming(messages));
    const statements: DbStatement[] = [];
    const now = Date.now();
    for (const message of messages) {
      const before = stored.get(message.id) ?? null;
      const content = this.pending.apply(message.id, incomingContentOf(message));
      const decision = incomingCardDecision(before, content);
      const status = decision.isCard ? decision.status : plainStatus(message);
      const values = this.rowValues(message, this.storedTenant(message, rooms.get(message.roomId) ?? null), decision.content, status, now, false);
      statements.push({ sql: MESSAGE_UPSERT, params: [...values, decision.isCard ? 1 : 0] }, ...this.attachmentStatements(message, true));
      // A message twice in one batch was new only the first time.
      if (!out.has(message.id)) out.set(message.id, { isNew: !before, roomKnown: rooms.has(message.roomId) });
    }
    statements.push(...(options.alsoRun?.(out) ?? []));
    await this.db.executeBatch(statements);
    for (const message of messages) if (this.pending.get(message.id)) this.pending.clear(message.id);
    return out;
  }

  /**
   * Whether these messages can be written without their stored copies read first: none is a process card (whose
   * status and content follow the stored copy) nor has a card patch waiting. Their rows then merge as any
   * incoming copy does; whether an id was new is not known.
   */
  writesBlind(messages: readonly ChatMessage[]): boolean {
    return messages.every((m) => !this.pending.get(m.id) && !incomingCardDecision(null, incomingContentOf(m)).isCard);
  }

  /**
   * Messages that `writesBlind` allows, in one transaction with `alsoRun`, nothing read before: each row takes
   * its tenant from its room's row inside the statement, and the rooms are read beside the write, so the write
   * costs one round trip rather than two. Answers the ids of the rooms found in the room list.
   */
  async saveIncomingBlind(messages: ChatMessage[], alsoRun: DbStatement[]): Promise<Set<string>> {
    // Asked before the write is sent, so the read does not wait for it: it reads only rooms, which the write leaves.
    const rooms = this.db.queryAll([roomsStatement(messages)]);
    const statements: DbStatement[] = [];
    const now = Date.now();
    const current = getCurrentTenantId() || null;
    for (const message of messages) {
      const [id, roomId, , ...rest] = this.rowValues(message, null, incomingContentOf(message), plainStatus(message), now, false);
      const tenant = [message.roomId, text(message.tenantId)?.trim() ?? null, message.roomId, current];
      statements.push({ sql: MESSAGE_UPSERT_ROOM_TENANT, params: [id, roomId, ...tenant, ...rest, 0] }, ...this.attachmentStatements(message, true));
    }
    statements.push(...alsoRun);
    const written = this.db.executeBatch(statements);
    // Awaited after the write; failing meanwhile is not a failure nobody handles.
    rooms.catch(() => undefined);
    await written;
    const [roomRows = []] = await rooms;
    return new Set(roomRows.map((r) => String(r.id)));
  }

  private tenantFilter(tenant: string | null | 'legacy'): { sql: string; params: string[] } {
    if (tenant === 'legacy') return { sql: 'tenant_id IS NULL', params: [] };
    return tenant ? { sql: 'tenant_id = ?', params: [tenant] } : { sql: '1 = 1', params: [] };
  }

  /** One page: unsent local messages (no sequence yet) count as the newest, then the stored ones by sequence. */
  /** A page's rows with `columns` (every column and the attachment by default). */
  private pageStatement(roomId: string, tenant: string | null | 'legacy', cursor: number | null, pageSize: number, columns = PAGE_COLUMNS): DbStatement {
    const filter = this.tenantFilter(tenant);
    // The room's (room, sequence) index serves both halves; without it the planner walks the room's whole history.
    const base = `SELECT ${columns}, COALESCE(sequence, send_time) AS page_key FROM messages INDEXED BY idx_messages_room_sequence WHERE room_id = ? AND is_deleted = 0 AND ${filter.sql}`;
    const ordered = `SELECT * FROM (${base} AND sequence IS NOT NULL${cursor === null ? '' : ' AND sequence < ?'} ORDER BY sequence DESC, send_time DESC LIMIT ?)`;
    if (cursor !== null) return { sql: ordered, params: [roomId, ...filter.params, cursor, pageSize] };
    const unsent = `SELECT * FROM (${base} AND sequence IS NULL ORDER BY send_time DESC LIMIT ?)`;
    return {
      sql: `${unsent} UNION ALL ${ordered} ORDER BY page_key DESC LIMIT ?`,
      params: [roomId, ...filter.params, pageSize, roomId, ...filter.params, pageSize, pageSize],
    };
  }

  /** A page's rows (of `tenant`'s messages) and the names its event lines need (among `tenantId`'s people), in one read. */
  private async readPage(roomId: string, tenant: string | null | 'legacy', tenantId: string | null, cursor: number | null, pageSize: number): Promise<{ rows: Row[]; lookups: Row[] }> {
    const page = this.pageStatement(roomId, tenant, cursor, pageSize);
    // The lookup reads the same page again with only what it needs: SQLite codes the page at each of the lookup's
    // references to it, so the attachment's subquery there would cost more to prepare than the read itself.
    const lines = this.pageStatement(roomId, tenant, cursor, pageSize, LOOKUP_COLUMNS);
    const [rows, lookups] = await this.db.queryAll([page, pageLookupStatement(tenantId, lines)]);
    return { rows: rows ?? [], lookups: lookups ?? [] };
  }

  /**
   * Maps stored rows (any order) to messages with one attachment query and one directory lookup for all of them;
   * `lookups`, when the read brought them, stand in for the directory lookup.
   */
  async mapRows(rows: Row[], tenantId: string | null, lookups?: Row[]): Promise<ChatMessage[]> {
    if (rows.length === 0) return [];
    const patched: DbStatement[] = [];
    for (const row of rows) {
      const id = String(row.id);
      if (!this.pending.get(id) || typeof row.content !== 'string') continue;
      const content = this.pending.apply(id, row.content);
      if (content !== row.content) {
        row.content = content;
        patched.push({ sql: 'UPDATE messages SET content = ?, status = ? WHERE id = ?', params: [content, cardStatusOf(content) ?? String(row.status ?? 'sent'), id] });
        row.status = cardStatusOf(content) ?? row.status;
      }
    }
    if (patched.length) {
      await this.db.executeBatch(patched);
      for (const s of patched) this.pending.clear(String(s.params[2]));
    }
    const byMessage = new Map<string, Row>();
    if (rows.every((r) => 'attachment_json' in r)) {
      for (const r of rows) {
        const attachment = typeof r.attachment_json === 'string' ? (JSON.parse(r.attachment_json) as Row) : null;
        if (attachment) byMessage.set(String(r.id), attachment);
      }
    } else {
      const attachments = await this.db.query(
        `SELECT message_id, ${ATTACHMENT_COLUMNS.join(', ')} FROM message_attachments WHERE message_id IN (SELECT value FROM json_each(?)) ORDER BY id`,
        [JSON.stringify(rows.map((r) => String(r.id)))],
      );
      for (const a of attachments) if (!byMessage.has(String(a.message_id))) byMessage.set(String(a.message_id), a);
    }
    const contents = rows.map(contentObjectOf);
    const inputs = rows.map((r, i) => ({ key: String(r.id), roomId: String(r.room_id), senderId: text(r.sender_id), content: contents[i] ?? r.content }));
    const directories = lookups ? directoriesFrom(lookups, inputs) : await resolveDirectories(this.db, tenantId, inputs);
    const context = this.rowContext();
    return rows.map((row, i) => messageFromRow(row, byMessage.get(String(row.id)), directories.get(String(row.id)) ?? ([] as DirectoryEntry[]), context, contents[i]));
  }

  async listRoomMessages(roomId: string, options: MessagePageOptions = {}): Promise<ChatMessage[]> {
    const pageSize = Math.max(1, Math.trunc(options.pageSize ?? DEFAULT_PAGE_SIZE));
    const cursor = cursorOf(options.sequence);
    const tenantId = getCurrentTenantId() || null;
    let read = await this.readPage(roomId, tenantId, tenantId, cursor, pageSize);
    if (read.rows.length === 0 && tenantId) {
      read = await this.readPage(roomId, 'legacy', tenantId, cursor, pageSize);
      if (read.rows.length) console.info(TAG, 'list room messages legacy null tenant fallback', { roomId, count: read.rows.length });
    }
    read.rows.reverse();
    // No log line here: each console line is a bridge call of its own, which the next page's read would queue behind.
    return this.mapRows(read.rows, tenantId, read.lookups);
  }

  async loadLatestRoomMessage(roomId: string): Promise<ChatMessage | null> {
    const tenantId = getCurrentTenantId() || null;
    const filter = this.tenantFilter(tenantId);
    const row = await this.db.queryOne(
      `SELECT ${MESSAGE_COLUMNS} FROM messages WHERE room_id = ? AND is_deleted = 0 AND ${filter.sql} ORDER BY send_time DESC LIMIT 1`,
      [roomId, ...filter.params],
    );
    if (!row) return null;
    const [message] = await this.mapRows([row], tenantId);
    delete message.sequence;
    return message;
  }

  async getLatestMessageSequenceByRoomIds(roomIds: string[]): Promise<Record<string, number>> {
    const ids = [...new Set(roomIds.filter((id) => typeof id === 'string' && id))];
    if (ids.length === 0) return {};
    const filter = this.tenantFilter(getCurrentTenantId() || null);
    const rows = await this.db.query(
      `SELECT room_id, MAX(sequence) AS sequence FROM messages WHERE room_id IN (SELECT value FROM json_each(?)) AND is_deleted = 0 AND ${filter.sql} GROUP BY room_id`,
      [JSON.stringify(ids), ...filter.params],
    );
    return Object.fromEntries(rows.map((r) => [String(r.room_id), Number(r.sequence) || 0]));
  }

  async deleteMessageLocally(roomId: string, messageId: string): Promise<void> {
    await this.db.execute('UPDATE messages SET is_deleted = 1 WHERE id = ? AND room_id = ?', [messageId, roomId]);
  }

  /** Answers the message as it now reads (recalled), or null when this device does not hold it. */
  async recallMessage(roomId: string, messageId: string): Promise<ChatMessage | null> {
    await this.db.executeBatch([
      { sql: "UPDATE messages SET content = '已收回', content_type = 'recall', extra = NULL WHERE id = ? AND room_id = ?", params: [messageId, roomId] },
      { sql: "DELETE FROM message_attachments WHERE message_id = ? AND EXISTS (SELECT 1 FROM messages WHERE id = ? AND content_type = 'recall')", params: [messageId, messageId] },
    ]);
    const row = await this.db.queryOne(`SELECT ${MESSAGE_COLUMNS} FROM messages WHERE id = ? AND room_id = ? AND is_deleted = 0`, [messageId, roomId]);
    if (!row) return null;
    const [message] = await this.mapRows([row], getCurrentTenantId() || null);
    return message ?? null;
  }

  /** Sets a delivery status when it is higher than the stored one; a failed send is left alone. */
  async updateMessageStatus(messageId: string, status: string): Promise<void> {
    if (status === 'failed') {
      await this.db.execute("UPDATE messages SET status = 'failed' WHERE id = ? AND status = 'sending'", [messageId]);
      return;
    }
    await this.db.execute(`UPDATE messages SET status = ? WHERE id = ? AND status <> 'failed' AND ${rankSql('?')} > ${rankSql('status')}`, [status, messageId, status]);
  }

  /** The backend took the message with this client id: a sending or failed row becomes sent (or the given higher status). */
  async acknowledgeMessage(messageId: string, status = 'sent'): Promise<void> {
    const next = status === 'failed' || status === 'sending' ? 'sent' : status;
    await this.db.execute(
      `UPDATE messages SET status = ? WHERE id = ? AND (status = 'failed' OR ${rankSql('?')} > ${rankSql('status')})`,
      [next, messageId, next],
    );
  }

  /** A resend leaves failed for sending. */
  async markResending(messageId: string): Promise<void> {
    await this.db.execute("UPDATE messages SET status = 'sending' WHERE id = ? AND status = 'failed'", [messageId]);
  }

  /** Delivered messages of the room become read; sending, failed and card rows keep their status. */
  async markRoomMessagesRead(roomId: string): Promise<void> {
    await this.db.execute("UPDATE messages SET status = 'read' WHERE room_id = ? AND status IN ('sent', 'delivered')", [roomId]);
  }

  /**
   * The other side received the room's messages up to `upToSequence`: a sending row the backend already
   * numbered becomes sent. Rows without a sequence are this device's unacknowledged sends and stay as they are.
   */
  async markRoomMessagesReceived(roomId: string, upToSequence?: number): Promise<void> {
    if (typeof upToSequence !== 'number' || !(upToSequence > 0)) return;
    await this.db.execute("UPDATE messages SET status = 'sent' WHERE room_id = ? AND status = 'sending' AND sequence IS NOT NULL AND sequence <= ?", [roomId, upToSequence]);
  }

  async updateProcessCardMessageContent(roomId: string, messageId: string, patch: CardPatch): Promise<boolean> {
    const row = await this.db.queryOne('SELECT content FROM messages WHERE id = ? AND room_id = ?', [messageId, roomId]);
    if (!row) return false;
    const merged = mergeCardPatch(this.pending.apply(messageId, String(row.content ?? '')), patch);
    if (merged === null) return false;
    const status = normalizeCardStatus(patch.status) ?? cardStatusOf(merged) ?? 'sent';
    await this.db.execute('UPDATE messages SET content = ?, status = ? WHERE id = ? AND room_id = ?', [merged, status, messageId, roomId]);
    this.pending.clear(messageId);
    return true;
  }

  async updateProcessCardMessageContentByMessageId(messageId: string, patch: CardPatch): Promise<boolean> {
    const row = await this.db.queryOne('SELECT room_id FROM messages WHERE id = ?', [messageId]);
    return row ? this.updateProcessCardMessageContent(String(row.room_id), messageId, patch) : false;
  }

  stashPendingPatch(messageId: string, patch: CardPatch): void {
    this.pending.stash(messageId, patch);
  }

  applyPendingPatch(messageId: string, content: string): string {
    return this.pending.apply(messageId, content);
  }

  clearPendingPatch(messageId: string): void {
    this.pending.clear(messageId);
  }

  getMessageDisplayText = getMessageDisplayText;

  listRoomFilterItems(roomId: string, options: RoomFilterOptions): Promise<RoomFilterItem[]> {
    return listRoomFilterItems(this.db, roomId, options);
  }

  searchMessages(keyword: string) {
    return searchMessages(this.db, keyword, (rows) => this.mapRows(rows, getCurrentTenantId() || null));
  }

  searchAttachments(keyword: string) {
    return searchAttachments(this.db, keyword);
  }
}
