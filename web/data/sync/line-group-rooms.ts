// LINE-group rooms on their own cursor per tenant and service number. A page's rooms and the cursor that
// follows them land in one batch; a run that finds the local group rooms gone starts again from 0.
import { listLineGroupChatRoomsWithRefresh, type RoomListResult } from '../backend-api/chatRooms';
import type { DbClient } from '@/transport/db-client';
import { getCurrentServiceNumberId } from '../records';
import { chatRoomStatements } from './chat-room-statements';
import { cursorKeys, cursorStatement, readCursor } from './cursors';
import { withDomainLock } from './domain-locks';
import { emitDataSyncComplete } from './events';
import { currentSessionScope, pinDbClient, stopQuietlyOnSessionChange } from './session-pin';

const MAX_LINE_GROUP_PAGES = 100;
const GROUP_TYPES = "LOWER(REPLACE(room_type, '_', '')) IN ('group', 'linegroup', 'discuss')";

export interface LineGroupSyncResult {
  syncedCount: number;
  finalRefreshTime: number;
  pages: number;
}

export interface LineGroupSyncOptions {
  pageSize?: number;
  forceFullSync?: boolean;
  fetchPage?(options: { pageSize: number; refreshTime: number }): Promise<RoomListResult>;
}

/** A run that the session outlived stops without writing and reports nothing synced. */
const STOPPED: LineGroupSyncResult = { syncedCount: 0, finalRefreshTime: 0, pages: 0 };

export function syncLineGroupRooms(db: DbClient, options: LineGroupSyncOptions = {}): Promise<LineGroupSyncResult> {
  return withDomainLock('lineGroupRooms', async () => (await stopQuietlyOnSessionChange('[LineGroupSync]', () => runLineGroupSync(db, options))) ?? STOPPED);
}

async function runLineGroupSync(db: DbClient, options: LineGroupSyncOptions): Promise<LineGroupSyncResult> {
  const scope = currentSessionScope();
  const pinned = pinDbClient(db, scope);
  const tenantId = scope.tenantId;
  const serviceNumberId = getCurrentServiceNumberId() || null;
  const key = cursorKeys.lineGroup(tenantId, serviceNumberId);
  const pageSize = options.pageSize ?? 50;
  const fetchPage = options.fetchPage ?? listLineGroupChatRoomsWithRefresh;

  const conditions = ['is_deleted = 0', GROUP_TYPES];
  const params: string[] = [];
  if (tenantId) {
    conditions.push('(tenant_id IS NULL OR tenant_id = ?)');
    params.push(tenantId);
  }
  if (serviceNumberId) {
    conditions.push('(service_number_id IS NULL OR service_number_id = ?)');
    params.push(serviceNumberId);
  }
  const local = await pinned.queryOne<{ n: number }>(`SELECT COUNT(*) AS n FROM chat_rooms WHERE ${conditions.join(' AND ')}`, params);
  const full = options.forceFullSync === true || (local?.n ?? 0) === 0;
  const start = full ? 0 : await readCursor(pinned, key);

  let cursor = start;
  let synced = 0;
  let pages = 0;
  while (pages < MAX_LINE_GROUP_PAGES) {
    const page = await fetchPage({ pageSize, refreshTime: cursor });
    pages += 1;
    pinned.assertCurrent();
    const next = page.hasNextPage ? page.refreshTime : page.refreshTime || cursor;
    const moved = next > cursor;
    const statements = chatRoomStatements(page.rooms);
    // A full run that has found nothing keeps no cursor: the next run looks again from the start.
    const keepCursor = moved && (synced + page.rooms.length > 0 || !full);
    if (statements.length > 0 || keepCursor) await pinned.executeBatch(keepCursor ? [...statements, cursorStatement(key, next)] : statements);
    synced += page.rooms.length;
    if (!page.hasNextPage || !moved) {
      if (moved) cursor = next;
      break;
    }
    cursor = next;
  }
  emitDataSyncComplete();
  return { syncedCount: synced, finalRefreshTime: full && synced === 0 ? start : Math.floor(cursor), pages };
}
