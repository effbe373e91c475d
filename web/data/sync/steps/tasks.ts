// Step 2: business tasks with their members. `tasks` has no tenant column, so a marker row names the tenant
// whose tasks the table holds; a run for another tenant, an empty table, or a member removal the table missed
// makes a full run, which replaces the tasks only when the whole list came back. The pin of a task is this
// device's own state and survives every run.
import type { DbStatement } from '@/transport/db-client';
import { interpretMessageContent, type TaskItem } from '../../records';
import type { TeamRoomMember } from '../../bff/tenant-repository';
import { isAssistantType, withAssistantPrefix } from '../../local/task-rules';
import { TASK_MEMBER_UPSERT, TASK_ROW_COLUMNS, taskRowValues } from '../../local/task-rows';
import { configStatement, cursorKeys, cursorStatement, readConfigText, readCursor, TASKS_TENANT_MARKER } from '../cursors';
import { addToDirectory, type OwnerDirectory, type SyncRun } from '../sync-run';
import { employeeStatement } from './employees';

const TASK_COLUMNS = [...TASK_ROW_COLUMNS, 'synced_at', 'is_deleted'] as const;

// The stored pin wins over the backend's (which has none).
const TASK_UPSERT =
  `INSERT INTO tasks (${TASK_COLUMNS.join(', ')}) VALUES (${TASK_COLUMNS.map(() => '?').join(', ')}) ON CONFLICT(id) DO UPDATE SET ` +
  TASK_COLUMNS.filter((c) => c !== 'id' && c !== 'is_pinned')
    .map((c) => `${c} = excluded.${c}`)
    .join(', ');

/** The kept members of a task, the owner added when missing (task member rules; ids of assistants prefixed). */
export function taskMemberStatements(task: TaskItem, members: TeamRoomMember[], directory: OwnerDirectory): DbStatement[] {
  const statements: DbStatement[] = [{ sql: 'DELETE FROM task_members WHERE task_id = ?', params: [task.id] }];
  const seen = new Set<string>();
  let ownerListed = false;
  for (const m of members) {
    const id = isAssistantType(m.type) ? withAssistantPrefix(m.memberId) : m.memberId;
    if (seen.has(id)) continue;
    seen.add(id);
    const isOwner = !!task.ownerId && (m.memberId === task.ownerId || m.accountId === task.ownerId);
    ownerListed ||= isOwner;
    const known = directory.get(m.memberId) ?? (m.accountId ? directory.get(m.accountId) : undefined);
    const own = m.name || m.avatarId;
    const name = (own ? m.name : known?.name) || '-';
    const avatar = (own ? m.avatarId : known?.avatarId) ?? null;
    statements.push({ sql: TASK_MEMBER_UPSERT, params: [task.id, id, name, avatar, m.status ?? null, isOwner ? 'owner' : 'member'] });
  }
  if (task.ownerId && !ownerListed && !seen.has(task.ownerId)) {
    const known = directory.get(task.ownerId);
    statements.push({
      sql: TASK_MEMBER_UPSERT,
      params: [task.id, task.ownerId, known?.name || task.ownerName || '-', known?.avatarId ?? task.ownerAvatar ?? null, 'Enable', 'owner'],
    });
  }
  return statements;
}

export function taskStatements(task: TaskItem, directory: OwnerDirectory, pinned: boolean, now: number): DbStatement[] {
  const owner = task.ownerId ? directory.get(task.ownerId) : undefined;
  const named = { ...task, isPinned: pinned, ownerName: owner?.name ?? task.ownerName, ownerAvatar: owner?.avatarId ?? task.ownerAvatar };
  const values = { ...taskRowValues(named, now), synced_at: now, is_deleted: 0 };
  return [{ sql: TASK_UPSERT, params: TASK_COLUMNS.map((c) => values[c]) }];
}

/** An event line for a task whose conversation has no stored message yet, so the list shows what happened. */
export function snapshotMessageStatement(task: TaskItem, now: number): DbStatement | null {
  if (!task.lastMessageRaw) return null;
  const interpreted = interpretMessageContent(task.lastMessageRaw);
  if (interpreted?.type !== 'event') return null;
  const time = task.lastUpdateTime.getTime();
  return {
    sql:
      'INSERT OR REPLACE INTO task_messages (id, task_id, content, message_type, sender_name, is_self, created_at, synced_at) ' +
      "VALUES (?, ?, ?, 'event', '系統', 0, ?, ?)",
    params: [`snapshot-${task.id}-${time}`, task.id, task.lastMessageRaw, time, now],
  };
}

/** Member ids removed by "RoomMemberDelete" events in task conversations that `task_members` does not know. */
export async function hasUnrecordedMemberRemoval(run: SyncRun): Promise<boolean> {
  try {
    const rows = await run.db.query<{ task_id: string; content: string }>(
      "SELECT task_id, content FROM task_messages WHERE content LIKE '%RoomMemberDelete%'",
    );
    for (const row of rows) {
      let parsed: unknown;
      try {
        parsed = JSON.parse(row.content);
      } catch {
        continue;
      }
      let event = parsed as Record<string, unknown> | null;
      if (event && event.type === 'Event' && event.content !== undefined) {
        event = (typeof event.content === 'string' ? JSON.parse(event.content) : event.content) as Record<string, unknown>;
      }
      if (!event || event.event !== 'RoomMemberDelete' && event.eventName !== 'RoomMemberDelete') continue;
      const ids = Array.isArray(event.memberIds) ? event.memberIds.filter((i): i is string => typeof i === 'string') : [];
      for (const id of ids) {
        const known = await run.db.queryOne('SELECT 1 AS k FROM task_members WHERE task_id = ? AND (member_id = ? OR member_id = ?)', [
          row.task_id,
          id,
          withAssistantPrefix(id),
        ]);
        if (!known) return true;
      }
    }
    return false;
  } catch (error) {
    if (error instanceof Error && error.name === 'SessionChangedError') throw error;
    return false;
  }
}

async function hasLiveTasks(run: SyncRun): Promise<boolean> {
  try {
    return !!(await run.db.queryOne('SELECT 1 AS k FROM tasks WHERE is_deleted = 0 LIMIT 1'));
  } catch (error) {
    if (error instanceof Error && error.name === 'SessionChangedError') throw error;
    return true;
  }
}

/** The cursor to fetch from: the stored one, unless something forces a full run (then 0). */
export async function taskStartCursor(run: SyncRun, key: string, force: boolean): Promise<number> {
  if (force) return 0;
  const stored = await readCursor(run.db, key);
  if (stored <= 0) return 0;
  const marker = await readConfigText(run.db, TASKS_TENANT_MARKER);
  if (run.tenantId && marker !== run.tenantId) return 0;
  if (!(await hasLiveTasks(run))) return 0;
  if (await hasUnrecordedMemberRemoval(run)) return 0;
  return stored;
}

export interface TaskSyncOptions {
  /** Ignore the stored cursor: a full run. */
  forceFullSync?: boolean;
}

/** Fetches tasks (and missing owners, and members) and writes them in one batch with the cursor and marker. */
export async function syncTasks(run: SyncRun, directory: OwnerDirectory, options: TaskSyncOptions = {}): Promise<number> {
  const key = cursorKeys.tasks(run.tenantId, run.accountId);
  const cursor = await taskStartCursor(run, key, options.forceFullSync === true);
  const fetched = await run.sources.listTasksWithRefresh({ pageSize: 500, ...(cursor > 0 ? { refreshTime: cursor } : {}) });
  run.db.assertCurrent();

  const missingOwners = [...new Set(fetched.items.map((t) => t.ownerId).filter((id): id is string => !!id && !directory.has(id)))];
  const found = [];
  for (const id of missingOwners) {
    const employee = await run.sources.tenant.getEmployeeById(id).catch(() => null);
    if (employee) found.push(employee);
  }
  const now = Date.now();
  if (found.length > 0) {
    await run.db.executeBatch(found.map((e) => employeeStatement(e, run.tenantId, now, now)));
    found.forEach((e) => addToDirectory(directory, e));
  }
  const rooms = [...new Set(fetched.items.map((t) => t.taskRoomId || t.id))];
  const membersOf = await run.sources.tenant.listMembersOfRooms(rooms, { includeDeletedUserSnapshots: true });
  run.db.assertCurrent();

  const pinnedRows = await run.db.query<{ id: string }>('SELECT id FROM tasks WHERE is_pinned = 1');
  const pinned = new Set(pinnedRows.map((r) => r.id));
  const withMessages = new Set(
    (await run.db.query<{ task_id: string }>('SELECT DISTINCT task_id FROM task_messages')).map((r) => r.task_id),
  );
  const statements: DbStatement[] = [];
  // A full run replaces the table only when it saw every task; a capped one only adds and updates.
  if (cursor === 0 && fetched.complete) {
    statements.push({ sql: 'DELETE FROM task_members', params: [] }, { sql: 'DELETE FROM tasks', params: [] });
  }
  for (const task of fetched.items) {
    statements.push(...taskStatements(task, directory, pinned.has(task.id), now));
    statements.push(...taskMemberStatements(task, membersOf.get(task.taskRoomId || task.id) ?? [], directory));
    if (!withMessages.has(task.id)) {
      const snapshot = snapshotMessageStatement(task, now);
      if (snapshot) statements.push(snapshot);
    }
  }
  if (run.tenantId) statements.push(configStatement(TASKS_TENANT_MARKER, run.tenantId, now));
  statements.push(cursorStatement(key, fetched.refreshTime > 0 ? fetched.refreshTime : cursor, now));
  await run.db.executeBatch(statements);
  return fetched.items.length;
}
