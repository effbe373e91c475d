// Searching the stored messages: text search across rooms, file names, and a room's photos, videos,
// files and links (the room's filter panel).
import type { DbClient } from '@/transport/db-client';
import { containsPattern, LIKE_ESCAPE } from '../../like-pattern';
import { getCurrentTenantId } from '../../records/currentContext';
import type { ChatMessage } from '../../records/types';
import { isObj, num, parseObj, text, type Obj } from '@/utilities/values';
import { SEARCH_TEXT_LIMIT } from '@/utilities/text-prefix';
import { attachmentFromRow, MESSAGE_COLUMNS, type Row } from './message-rows';

const TAG = '[SqliteMessageStore]';
const UNNAMED_ROOM = '未命名聊天室';

export type RoomFilterKind = 'photo' | 'video' | 'file' | 'link';

export interface RoomFilterItem {
  id: string;
  kind: RoomFilterKind;
  messageId: string;
  roomId: string;
  createdAt: number;
  sequence?: number;
  title?: string;
  text?: string;
  fileId?: string;
  fileName?: string;
  fileSize?: number;
  fileUrl?: string;
  thumbnailUrl?: string;
  mediaType?: string;
  width?: number;
  height?: number;
  duration?: number;
  url?: string;
}

export interface RoomFilterOptions {
  kind: RoomFilterKind;
  keyword?: string;
  limit?: number;
}

export interface MessageSearchGroup {
  roomId: string;
  roomName: string;
  roomAvatar?: string;
  messageCount: number;
  messages: ChatMessage[];
}

export interface AttachmentHit {
  id: string;
  messageId: string;
  roomId: string;
  roomName: string;
  roomAvatar?: string;
  sequence?: number;
  fileName: string;
  fileSize?: number;
  fileUrl?: string;
  mimeType?: string;
  createdAt: number;
}

/** Rows of the current tenant and rows stored before tenants were recorded. */
function tenantClause(column: string): { sql: string; params: string[] } {
  const tenant = getCurrentTenantId();
  return tenant ? { sql: `(${column} = ? OR ${column} IS NULL)`, params: [tenant] } : { sql: '1 = 1', params: [] };
}

/**
 * A stored content as search reads it: whole up to the limit; a longer one as the beginning of its text (kept in
 * the JSON shape `searchTextOf` reads), so a huge text is neither carried into the page nor scanned whole.
 */
export function boundedContentSql(column: string): string {
  const head = (value: string) => `substr(${value}, 1, ${SEARCH_TEXT_LIMIT})`;
  return (
    `CASE WHEN length(${column}) <= ${SEARCH_TEXT_LIMIT} THEN ${column} ` +
    `WHEN json_valid(${column}) THEN json_object('text', ${head(`COALESCE(json_extract(${column}, '$.text'), json_extract(${column}, '$.content'))`)}) ` +
    `ELSE ${head(column)} END`
  );
}

const FILE_TYPES = new Set(['file', 'image', 'video', 'voice', 'audio']);

/** What a stored text message is searched by: its text, a postback's display text, or a file's name. */
export function searchTextOf(content: unknown): string {
  const raw = typeof content === 'string' ? content : '';
  const object = parseObj(raw);
  if (!object) return raw;
  const type = (text(object.type) ?? '').toLowerCase();
  if (type === 'postback' && text(object.displayText)) return object.displayText as string;
  if (FILE_TYPES.has(type)) {
    const file = isObj(object.file) ? object.file : {};
    const name = [object.fileName, object.filename, object.name, object.title, file.fileName, file.filename, file.name, file.title].map(text).find(Boolean);
    if (name) return name;
  }
  return text(object.text) ?? text(object.content) ?? '';
}

export async function searchMessages(db: DbClient, keyword: string, map: (rows: Row[]) => Promise<ChatMessage[]>): Promise<MessageSearchGroup[]> {
  const word = keyword.trim();
  if (!word) return [];
  const tenant = tenantClause('m.tenant_id');
  // JSON text keeps the words it holds, so the pattern narrows the rows; quotes and backslashes it would escape are not narrowed.
  const content = boundedContentSql('m.content');
  const narrow = /["\\]/.test(word) ? '' : `AND ${content} LIKE ? ${LIKE_ESCAPE}`;
  const columns = MESSAGE_COLUMNS.split(', ').map((c) => (c === 'content' ? `${content} AS content` : `m.${c}`));
  const rows = await db.query(
    `SELECT ${columns.join(', ')}, r.name AS room_name, r.avatar AS room_avatar FROM messages m ` +
      'JOIN chat_rooms r ON r.id = m.room_id AND r.is_deleted = 0 ' +
      `WHERE m.is_deleted = 0 AND LOWER(m.content_type) = 'text' AND COALESCE(m.source, '') <> 'system' AND ${tenant.sql} ${narrow} ` +
      'ORDER BY COALESCE(m.send_time, m.created_at) DESC',
    [...tenant.params, ...(narrow ? [containsPattern(word)] : [])],
  );
  const lower = word.toLowerCase();
  const matched = rows.filter((r) => searchTextOf(r.content).toLowerCase().includes(lower));
  console.info(TAG, 'search messages raw rows', { count: rows.length });
  const messages = await map(matched);
  const groups = new Map<string, MessageSearchGroup>();
  matched.forEach((row, index) => {
    const roomId = String(row.room_id);
    let group = groups.get(roomId);
    if (!group) {
      group = { roomId, roomName: text(row.room_name) ?? UNNAMED_ROOM, messageCount: 0, messages: [] };
      if (text(row.room_avatar)) group.roomAvatar = row.room_avatar as string;
      groups.set(roomId, group);
    }
    group.messages.push(messages[index]);
    group.messageCount += 1;
  });
  console.info(TAG, 'search messages matched result', { count: matched.length, rooms: groups.size });
  return [...groups.values()];
}

export async function searchAttachments(db: DbClient, keyword: string): Promise<AttachmentHit[]> {
  const word = keyword.trim();
  if (!word) return [];
  const tenant = tenantClause('m.tenant_id');
  const rows = await db.query(
    'SELECT m.id, m.room_id, m.sequence, m.send_time, r.name AS room_name, r.avatar AS room_avatar, a.file_name, a.file_size, a.file_url, a.media_type ' +
      "FROM message_attachments a JOIN messages m ON m.id = a.message_id AND m.is_deleted = 0 AND LOWER(m.content_type) = 'file' " +
      `JOIN chat_rooms r ON r.id = m.room_id AND r.is_deleted = 0 WHERE a.file_name LIKE ? ${LIKE_ESCAPE} AND ${tenant.sql} ORDER BY m.send_time DESC`,
    [containsPattern(word), ...tenant.params],
  );
  return rows.map((r) => {
    const hit: AttachmentHit = {
      id: String(r.id), messageId: String(r.id), roomId: String(r.room_id), roomName: text(r.room_name) ?? UNNAMED_ROOM,
      fileName: text(r.file_name) ?? '附件', createdAt: num(r.send_time) ?? 0,
    };
    if (text(r.room_avatar)) hit.roomAvatar = r.room_avatar as string;
    if (num(r.sequence) !== undefined) hit.sequence = num(r.sequence);
    if (num(r.file_size) !== undefined) hit.fileSize = num(r.file_size);
    if (text(r.file_url)) hit.fileUrl = r.file_url as string;
    if (text(r.media_type)) hit.mimeType = r.media_type as string;
    return hit;
  });
}

const PHOTO_NAME = /\.(jpe?g|png|gif|webp|heic)$/i;
const VIDEO_NAME = /\.(mp4|mov|webm|m4v)$/i;

/** The filter kind of an attachment row; audio has none. */
export function attachmentKind(contentType: string, mime: string, fileName: string): RoomFilterKind | null {
  const type = contentType.toLowerCase();
  const media = mime.toLowerCase();
  if (type === 'image' || media.startsWith('image/')) return 'photo';
  if (type === 'video' || media.startsWith('video/')) return 'video';
  if (type === 'file') return 'file';
  if (PHOTO_NAME.test(fileName)) return 'photo';
  if (VIDEO_NAME.test(fileName)) return 'video';
  if (media.startsWith('audio/')) return null;
  return 'file';
}

const URL_PATTERN = /https?:\/\/[^\s<>"'，。！？、]+/gi;
const TRAILING = /[),.;:!?，。！？、]+$/;

/** Every distinct http(s) address in a text, without the punctuation that ends a sentence around it. */
export function linksIn(value: string): Array<{ url: string; index: number }> {
  const seen = new Set<string>();
  const out: Array<{ url: string; index: number }> = [];
  for (const match of value.matchAll(URL_PATTERN)) {
    const url = match[0].replace(TRAILING, '');
    if (url.length <= 'https://'.length - 1 || seen.has(url)) continue;
    seen.add(url);
    out.push({ url, index: match.index ?? 0 });
  }
  return out;
}

function keywordMatches(item: RoomFilterItem, keyword: string): boolean {
  const word = keyword.trim().toLowerCase();
  if (!word) return true;
  const fields = item.kind === 'file' ? [item.fileName] : item.kind === 'link' ? [item.url] : [item.title, item.text, item.url, item.fileName, item.fileUrl, item.mediaType];
  return fields.some((f) => (f ?? '').toLowerCase().includes(word));
}

function mediaItem(row: Row, kind: RoomFilterKind): RoomFilterItem {
  const attachment = attachmentFromRow(row);
  const item: RoomFilterItem = { id: `${String(row.message_id)}:${kind}`, kind, messageId: String(row.message_id), roomId: String(row.room_id), createdAt: num(row.send_time) ?? 0 };
  const sequence = num(row.sequence);
  if (sequence !== undefined) item.sequence = sequence;
  const fields: Array<[keyof RoomFilterItem, unknown]> = [
    ['fileId', attachment.fileId], ['fileName', attachment.fileName], ['fileSize', attachment.fileSize], ['fileUrl', attachment.fileUrl],
    ['thumbnailUrl', attachment.thumbnailUrl], ['mediaType', attachment.mimeType], ['width', attachment.width], ['height', attachment.height],
    ['duration', attachment.duration], ['url', attachment.fileUrl],
  ];
  for (const [key, value] of fields) if (value !== undefined) (item as unknown as Obj)[key] = value;
  return item;
}

export async function listRoomFilterItems(db: DbClient, roomId: string, options: RoomFilterOptions): Promise<RoomFilterItem[]> {
  const tenant = tenantClause('m.tenant_id');
  const items: RoomFilterItem[] = [];
  const limit = options.limit && options.limit > 0 ? options.limit : Infinity;
  if (options.kind === 'link') {
    const content = boundedContentSql('m.content');
    const rows = await db.query(
      `SELECT m.id, m.room_id, m.sequence, m.send_time, ${content} AS content FROM messages m ` +
        `WHERE m.room_id = ? AND m.is_deleted = 0 AND LOWER(m.content_type) = 'text' AND ${tenant.sql} ` +
        `AND ${content} LIKE '%http%' ORDER BY m.send_time DESC`,
      [roomId, ...tenant.params],
    );
    for (const row of rows) {
      const body = searchTextOf(row.content) || String(row.content ?? '');
      for (const { url, index } of linksIn(body)) {
        const item: RoomFilterItem = { id: `${String(row.id)}:${url}`, kind: 'link', messageId: String(row.id), roomId, createdAt: num(row.send_time) ?? 0, text: body, url };
        const title = body.slice(0, index).trim();
        if (title) item.title = title;
        if (num(row.sequence) !== undefined) item.sequence = num(row.sequence);
        if (keywordMatches(item, options.keyword ?? '')) items.push(item);
        if (items.length >= limit) return items;
      }
    }
    return items;
  }
  const rows = await db.query(
    'SELECT a.message_id, a.media_type, a.file_name, a.file_size, a.file_url, a.width, a.height, a.duration, a.extra, m.room_id, m.sequence, m.send_time, m.content_type ' +
      `FROM message_attachments a JOIN messages m ON m.id = a.message_id WHERE m.room_id = ? AND m.is_deleted = 0 AND ${tenant.sql} ORDER BY m.send_time DESC, a.id DESC`,
    [roomId, ...tenant.params],
  );
  const seen = new Set<string>();
  for (const row of rows) {
    const kind = attachmentKind(String(row.content_type ?? ''), String(row.media_type ?? ''), String(row.file_name ?? ''));
    if (kind !== options.kind) continue;
    const key = `${String(row.message_id)}:${kind}`;
    if (seen.has(key)) continue;
    const item = mediaItem(row, kind);
    if (!keywordMatches(item, options.keyword ?? '')) continue;
    seen.add(key);
    items.push(item);
    if (items.length >= limit) break;
  }
  return items;
}

/** Items by month, newest first: key and label are the four-digit year, "-" and the two-digit month. */
export function groupFilterItemsByMonth(items: RoomFilterItem[]): Array<{ key: string; label: string; items: RoomFilterItem[] }> {
  const groups = new Map<string, RoomFilterItem[]>();
  for (const item of [...items].sort((a, b) => b.createdAt - a.createdAt)) {
    const d = new Date(item.createdAt);
    const key = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}`;
    groups.set(key, [...(groups.get(key) ?? []), item]);
  }
  return [...groups.entries()].map(([key, list]) => ({ key, label: key, items: list }));
}

export function isUsableFilterItem(item: RoomFilterItem): boolean {
  if (item.kind === 'link') return !!item.url;
  return !!item.fileId || !!item.fileUrl || ((item.kind === 'photo' || item.kind === 'video') && !!item.thumbnailUrl);
}

/** mm:ss, hh:mm:ss from one hour; empty for 0 or an invalid value. */
export function formatFilterDuration(seconds: number | undefined): string {
  if (typeof seconds !== 'number' || !Number.isFinite(seconds) || seconds <= 0) return '';
  const total = Math.round(seconds);
  const two = (n: number) => String(n).padStart(2, '0');
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  return h > 0 ? `${two(h)}:${two(m)}:${two(s)}` : `${two(m)}:${two(s)}`;
}
