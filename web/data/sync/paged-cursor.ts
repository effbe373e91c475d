// Incremental paging with a stored cursor: each page is written with its statements in one batch, the
// cursor rises with the pages, and a page that fails leaves the cursor where the last good page put it.
import type { DbStatement } from '@/transport/db-client';
import type { PinnedDb } from './session-pin';

export const MAX_CURSOR_PAGES = 20;

export interface PageOf<T> {
  items: T[];
  refreshTime: number;
  hasNextPage: boolean;
}

export interface PagedSyncOptions<T> {
  db: PinnedDb;
  forceResync?: boolean;
  readCursor(): Promise<number>;
  /** The cursor row, added to the page's batch. */
  cursorStatement(cursor: number): DbStatement;
  fetchPage(cursor: number): Promise<PageOf<T>>;
  buildStatements(items: T[]): DbStatement[];
  /** Called once when at least one page wrote rows. */
  onChanged?(): void;
}

export interface PagedSyncResult {
  pages: number;
  written: number;
  cursor: number;
}

export async function syncPagedWithCursor<T>(options: PagedSyncOptions<T>): Promise<PagedSyncResult> {
  let cursor = options.forceResync ? 0 : await options.readCursor();
  let pages = 0;
  let written = 0;
  for (;;) {
    const page = await options.fetchPage(cursor);
    pages += 1;
    options.db.assertCurrent();
    const statements = options.buildStatements(page.items);
    const next = page.refreshTime > cursor ? page.refreshTime : cursor;
    if (statements.length > 0 || next > cursor) {
      await options.db.executeBatch(next > 0 ? [...statements, options.cursorStatement(next)] : statements);
      written += statements.length > 0 ? 1 : 0;
    }
    const moved = next > cursor;
    cursor = next;
    // A page that moved nothing forward brings nothing new: asking again would repeat it.
    if (!page.hasNextPage || !moved || pages >= MAX_CURSOR_PAGES) break;
  }
  if (written > 0) options.onChanged?.();
  return { pages, written, cursor };
}
