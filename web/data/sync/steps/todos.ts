// Step 4: the account's memos in the current tenant, one page from the cursor. A first run replaces the
// scope's memos when the page held them all; memos deleted on the backend are removed.
import type { DbStatement } from '@/transport/db-client';
import type { TodoItem } from '../../records';
import { cursorKeys, cursorStatement, readCursor } from '../cursors';
import type { SyncRun } from '../sync-run';

const TODO_UPSERT =
  'INSERT OR REPLACE INTO todos (id, create_time, update_time, delete_time, title, remind_time, status, account_id, tenant_id, room_id, synced_at, related_message_id) ' +
  'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)';

const ms = (date: Date | undefined): number | null => (date instanceof Date && !Number.isNaN(date.getTime()) ? date.getTime() : null);

export async function syncTodos(run: SyncRun, options: { forceFullSync?: boolean } = {}): Promise<{ total: number; refreshTime: number }> {
  const key = cursorKeys.todos(run.tenantId, run.accountId);
  const previous = options.forceFullSync ? 0 : await readCursor(run.db, key);
  const page = await run.sources.listTodosWithRefresh({ pageSize: 500, refreshTime: previous });
  run.db.assertCurrent();
  const cursor = page.refreshTime > 0 ? page.refreshTime : previous;
  const now = Date.now();
  const statements: DbStatement[] = [];
  const scoped = !!(run.tenantId && run.accountId);
  if (previous === 0 && page.complete && scoped) {
    statements.push({ sql: 'DELETE FROM todos WHERE tenant_id = ? AND account_id = ?', params: [run.tenantId, run.accountId] });
  }
  if (scoped) {
    for (const id of page.deletedIds) {
      statements.push({ sql: 'DELETE FROM todos WHERE id = ? AND tenant_id = ? AND account_id = ?', params: [id, run.tenantId, run.accountId] });
    }
  }
  for (const todo of page.items as TodoItem[]) {
    statements.push({
      sql: TODO_UPSERT,
      params: [
        todo.id, ms(todo.createdAt), ms(todo.updatedAt), ms(todo.deleteTime), todo.content, ms(todo.reminderTime),
        todo.status === 'completed' ? 'Done' : 'Progress', todo.accountId ?? run.accountId, todo.tenantId ?? run.tenantId,
        todo.relatedChatRoomId ?? null, now, todo.relatedMessageId ?? null,
      ],
    });
  }
  statements.push(cursorStatement(key, cursor, now));
  await run.db.executeBatch(statements);
  return { total: page.items.length, refreshTime: cursor };
}
