// The rules of the filter panel: which items can be shown, opened and selected, the selection limit,
// the address a stored link opens at, and how sizes and dates read in the rows.
import type { TodoItem } from '@/data/records';
import type { RoomFilterItem } from '@/data/local/chat/message-search';

export const MAX_FILTER_SELECTION = 9;

/** Photos and videos show when they have any source; links need their address; files a file id or address. */
export function isDisplayable(item: RoomFilterItem): boolean {
  if (item.kind === 'photo' || item.kind === 'video') return !!(item.fileId || item.thumbnailUrl || item.fileUrl || item.url);
  if (item.kind === 'link') return !!item.url;
  return !!(item.fileId || item.fileUrl || item.url);
}

export const isSelectable = (item: Pick<RoomFilterItem, 'kind'>): boolean => item.kind === 'photo' || item.kind === 'video' || item.kind === 'file';

export type SelectionChange = { selected: string[]; refused: boolean };

/** Toggles one id; a selection beyond the limit is refused and leaves the selection as it was. */
export function toggleSelection(selected: readonly string[], id: string, max = MAX_FILTER_SELECTION): SelectionChange {
  if (selected.includes(id)) return { selected: selected.filter((s) => s !== id), refused: false };
  if (selected.length >= max) return { selected: [...selected], refused: true };
  return { selected: [...selected, id], refused: false };
}

const KEPT_SCHEMES = /^(https?:\/\/|mailto:|tel:|ftp:\/\/)/i;

/** A stored link as it opens: known schemes stay, "//host" gets "https:", anything else "https://". */
export function normalizeLink(raw: string): string {
  const url = raw.trim();
  if (!url) return '';
  if (KEPT_SCHEMES.test(url)) return url;
  if (url.startsWith('//')) return `https:${url}`;
  return `https://${url}`;
}

/** B below 1 KB; KB and MB with one decimal below 10, none from 10. */
export function filterSize(bytes: number | undefined): string {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes < 0) return '';
  if (bytes < 1024) return `${Math.round(bytes)} B`;
  const [value, unit] = bytes < 1024 * 1024 ? [bytes / 1024, 'KB'] : [bytes / (1024 * 1024), 'MB'];
  return `${value < 10 ? value.toFixed(1) : Math.round(value).toString()} ${unit}`;
}

export function filterDate(ms: number): string {
  const d = new Date(ms);
  return Number.isFinite(d.getTime()) ? `${d.getFullYear()}/${d.getMonth() + 1}/${d.getDate()}` : '';
}

/** The room's memos that are not deleted, newest change first, in progress before completed. */
export function roomMemos(todos: readonly TodoItem[], roomId: string): { inProgress: TodoItem[]; completed: TodoItem[] } {
  const mine = todos
    .filter((t) => t.relatedChatRoomId === roomId && !t.deleteTime)
    .sort((a, b) => new Date(b.updatedAt).getTime() - new Date(a.updatedAt).getTime());
  return { inProgress: mine.filter((t) => t.status !== 'completed'), completed: mine.filter((t) => t.status === 'completed') };
}
