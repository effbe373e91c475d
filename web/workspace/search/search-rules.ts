// The rules of the global search: which tabs need how long a query, the rows of the "all" tab and the counts
// built from the facade's answers, how a keyword is marked in a text (literally), and the small texts of a
// result row (a file's kind and size, dates).
import type { ChatMessage, CrmClient, TaskItem, TodoItem } from '@/data/records';
import { searchPattern } from '@/workspace/chat/markdown/plain';
import { customerDisplayName } from '@/workspace/customers/customer-rules';

export const SEARCH_TABS = ['all', 'customers', 'messages', 'tasks', 'todos', 'files'] as const;
export type SearchTab = (typeof SEARCH_TABS)[number];
export const GROUP_KEYS = ['customers', 'messages', 'tasks', 'todos', 'files'] as const;
export type GroupKey = (typeof GROUP_KEYS)[number];

/** Messages and files are searched from this many characters on; shorter queries would match nearly every message. */
export const MIN_REMOTE_QUERY = 2;
export const DEBOUNCE_MS = 300;
export const GROUP_PAGE = 10;

export interface MessageGroup {
  roomId: string;
  roomName: string;
  roomAvatar?: string;
  messageCount: number;
  messages: ChatMessage[];
}

export interface FileHit {
  id: string;
  fileName: string;
  roomId: string;
  roomName: string;
  roomAvatar?: string;
  messageId: string;
  sequence?: number;
  fileSize?: number;
  fileUrl?: string;
  mimeType?: string;
  createdAt: number;
}

export interface SearchAnswers {
  customers: CrmClient[];
  messages: MessageGroup[];
  tasks: TaskItem[];
  todos: TodoItem[];
  files: FileHit[];
}

export type ResultType = 'customer' | 'message' | 'task' | 'todo' | 'file';

export interface SearchResultItem {
  type: ResultType;
  id: string;
  title: string;
  subtitle?: string;
  avatar?: string;
  metadata: Record<string, unknown>;
}

export type Groups = Record<GroupKey, SearchResultItem[]>;
export type GroupCounts = Record<GroupKey, number>;
export type Counts = GroupCounts & { all: number };

export const emptyAnswers = (): SearchAnswers => ({ customers: [], messages: [], tasks: [], todos: [], files: [] });
export const emptyGroups = (): Groups => ({ customers: [], messages: [], tasks: [], todos: [], files: [] });
export const emptyCounts = (): Counts => ({ all: 0, customers: 0, messages: 0, tasks: 0, todos: 0, files: 0 });

/** Characters as typed (code points), so an emoji is one. */
export const queryLength = (query: string): number => Array.from(query.trim()).length;

export const searchesRemote = (query: string): boolean => queryLength(query) >= MIN_REMOTE_QUERY;

/** The messages and files tabs ask for a longer query than the others. */
export const tabNeedsLongerQuery = (tab: SearchTab, query: string): boolean => (tab === 'messages' || tab === 'files') && !searchesRemote(query);

const isCompleted = (status: unknown): boolean => String(status ?? '').toLowerCase() === 'completed';
const millis = (value: Date | number | undefined | null): number | undefined => {
  if (value === undefined || value === null) return undefined;
  const ms = value instanceof Date ? value.getTime() : value;
  return Number.isFinite(ms) ? ms : undefined;
};

/** The rows of the "all" tab and the counts; messages count their matching messages, not their rooms. */
export function buildResults(answers: SearchAnswers, statusText: (completed: boolean) => string, messageSubtitle: (count: number) => string): { groups: Groups; groupCounts: GroupCounts; counts: Counts } {
  const groups: Groups = {
    customers: answers.customers.map((c) => {
      const title = customerDisplayName(c.name, c.alias);
      const original = c.name?.trim();
      return { type: 'customer', id: c.id, title, avatar: c.avatar, metadata: { chatRoomId: c.chatRoomId, ...(original && original !== title ? { originalName: original } : {}) } };
    }),
    messages: answers.messages.map((g) => ({ type: 'message', id: g.roomId, title: g.roomName, subtitle: messageSubtitle(g.messageCount), avatar: g.roomAvatar, metadata: { roomId: g.roomId } })),
    tasks: answers.tasks.map((task) => ({
      type: 'task', id: task.id, title: task.taskName, subtitle: statusText(isCompleted(task.status)),
      metadata: { taskRoomId: task.taskRoomId, status: task.status, dueDate: millis(task.dueDate), completedAt: millis(task.completedAt) },
    })),
    todos: answers.todos.map((todo) => ({
      type: 'todo', id: todo.id, title: todo.content, subtitle: statusText(isCompleted(todo.status)),
      metadata: { todoId: todo.id, status: todo.status, relatedChatRoomId: todo.relatedChatRoomId, updatedAt: millis(todo.updatedAt) },
    })),
    files: answers.files.map((f) => ({
      type: 'file', id: f.id, title: f.fileName, subtitle: f.roomName, avatar: f.roomAvatar,
      metadata: { roomId: f.roomId, messageId: f.messageId || f.id, sequence: f.sequence, fileSize: f.fileSize, fileUrl: f.fileUrl, mimeType: f.mimeType, createdAt: f.createdAt },
    })),
  };
  const groupCounts: GroupCounts = {
    customers: groups.customers.length,
    messages: answers.messages.reduce((sum, g) => sum + g.messageCount, 0),
    tasks: groups.tasks.length,
    todos: groups.todos.length,
    files: groups.files.length,
  };
  const all = GROUP_KEYS.reduce((sum, key) => sum + groupCounts[key], 0);
  return { groups, groupCounts, counts: { ...groupCounts, all } };
}

export type HighlightPiece = { text: string; match: boolean };

/** The text split on the trimmed query, case-insensitively and literally (no character of the query is a pattern). */
export function highlightMatches(text: string, query: string): HighlightPiece[] {
  const pattern = searchPattern([query]);
  if (!pattern || !text) return text ? [{ text, match: false }] : [];
  const pieces: HighlightPiece[] = [];
  let position = 0;
  for (let m = pattern.exec(text); m; m = pattern.exec(text)) {
    if (m[0] === '') {
      pattern.lastIndex += 1;
      continue;
    }
    if (m.index > position) pieces.push({ text: text.slice(position, m.index), match: false });
    pieces.push({ text: m[0], match: true });
    position = m.index + m[0].length;
  }
  if (position < text.length) pieces.push({ text: text.slice(position), match: false });
  return pieces;
}

/** A message target's token: room, message and sequence (or "no-seq") and the time, joined by ":". */
export const messageToken = (roomId: string, messageId: string, sequence: number | undefined, now: number): string =>
  [roomId, messageId, sequence ?? 'no-seq', now].join(':');

/** A file size as people read it: bytes, KB or MB (rounded); nothing for none. */
export function fileSizeText(size: number | undefined): string {
  if (!size || size <= 0) return '';
  if (size < 1024) return `${size} B`;
  if (size < 1_048_576) return `${Math.round(size / 1024)} KB`;
  return `${Math.round(size / 1_048_576)} MB`;
}

const two = (n: number) => String(n).padStart(2, '0');

/** Year/month/day in local time; with `time`, a blank and hours:minutes. An invalid date gives "—". */
export function dateText(value: number | Date | undefined, time = false): string {
  const ms = millis(value as Date | number | undefined);
  if (ms === undefined) return '—';
  const d = new Date(ms);
  if (Number.isNaN(d.getTime())) return '—';
  const day = `${d.getFullYear()}/${two(d.getMonth() + 1)}/${two(d.getDate())}`;
  return time ? `${day} ${two(d.getHours())}:${two(d.getMinutes())}` : day;
}

export type FileKind = 'link' | 'image' | 'video' | 'audio' | 'spreadsheet' | 'presentation' | 'document' | 'pdf' | 'text' | 'archive' | 'default';

const IMAGE_EXT = ['jpg', 'jpeg', 'png', 'gif', 'bmp', 'svg', 'webp', 'heic', 'heif', 'avif', 'jfif'];
const VIDEO_EXT = ['mp4', 'mov', 'avi', 'wmv', 'flv', 'mkv', 'webm', 'm4v', '3gp', 'mpeg', 'mpg', 'mts', 'm2ts'];
const AUDIO_EXT = ['mp3', 'm4a', 'aac', 'wav', 'flac', 'ogg', 'oga', 'opus', 'amr', 'wma', 'aiff', 'caf'];
const LINK_WORDS = ['超連結', '連結', '網址', 'url', 'link', 'website'];
const IMAGE_WORDS = ['圖片', '照片', '相片', 'image', 'picture', 'photo', 'img'];
const VIDEO_WORDS = ['影片', '視頻', 'video', 'movie', 'clip'];
const AUDIO_WORDS = ['語音', '音訊', '音頻', 'recording', 'record', 'voice', 'audio'];

/** The kind of icon a file result shows, from its name, media type and MIME type. */
export function fileKindIcon(fileName: string | undefined, mediaType?: string, mimeType?: string): FileKind {
  const name = (fileName ?? '').trim().toLowerCase();
  const media = (mediaType ?? '').trim().toLowerCase();
  const mime = (mimeType ?? '').trim().toLowerCase();
  const dot = name.lastIndexOf('.');
  const ext = dot >= 0 ? name.slice(dot + 1) : '';
  const bare = dot < 0 ? name : '';
  if ([media, mime, ext].includes('link') || (dot < 0 && (name.startsWith('http://') || name.startsWith('https://'))) || LINK_WORDS.includes(bare)) return 'link';
  if (media === 'image' || mime === 'image' || mime.startsWith('image/') || IMAGE_EXT.includes(ext) || IMAGE_WORDS.includes(bare)) return 'image';
  if (media === 'video' || mime === 'video' || mime.startsWith('video/') || VIDEO_EXT.includes(ext) || VIDEO_WORDS.includes(bare)) return 'video';
  if (media === 'audio' || media === 'voice' || mime.startsWith('audio/') || AUDIO_EXT.includes(ext) || AUDIO_WORDS.includes(bare)) return 'audio';
  if (mime.includes('spreadsheet') || ext === 'xls' || ext === 'xlsx') return 'spreadsheet';
  if (mime.includes('presentation') || ext === 'ppt' || ext === 'pptx') return 'presentation';
  if (mime.includes('word') || ext === 'doc' || ext === 'docx') return 'document';
  if (mime.includes('pdf') || ext === 'pdf') return 'pdf';
  if (mime.startsWith('text/') || ext === 'txt') return 'text';
  if (ext === 'zip' || ext === 'rar') return 'archive';
  return 'default';
}
