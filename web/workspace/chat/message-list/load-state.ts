// What a room's message list shows while it has no rows: the first page on its way, its failure
// (with a retry), or a room without messages. Rows, once there are any, are always shown.
import type { LoadStatus } from '../chat-state';

export type ListPlaceholder = 'loading' | 'error' | 'empty' | null;

export function listPlaceholderOf(status: LoadStatus | undefined, rowCount: number): ListPlaceholder {
  if (rowCount > 0) return null;
  if (status === 'error') return 'error';
  if (status === 'success') return 'empty';
  return 'loading';
}
