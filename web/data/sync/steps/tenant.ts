// Steps 6 and 7: the tenant overview (business account and conversations) and the members of the boss
// service number.
import type { DbStatement } from '@/transport/db-client';
import type { BusinessAccount, ServiceNumberMember, TenantConversation } from '../../records';
import { isAssistantType } from '../../local/task-rules';
import type { SyncRun } from '../sync-run';

export function tenantOverviewStatements(account: BusinessAccount, conversations: TenantConversation[], now: number): DbStatement[] {
  const statements: DbStatement[] = [
    { sql: 'DELETE FROM business_accounts', params: [] },
    {
      sql:
        'INSERT INTO business_accounts (id, name, icon, color, description, created_at, stats_total_served, stats_satisfaction, ' +
        'stats_response_time, updated_at, synced_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
      params: [
        account.id, account.name, account.icon ?? null, account.color ?? null, account.description ?? null, account.createdAt ?? null,
        account.stats?.totalServed ?? 0, account.stats?.satisfaction ?? 0, account.stats?.responseTime === undefined ? null : String(account.stats.responseTime),
        now, now,
      ],
    },
    { sql: 'DELETE FROM tenant_messages', params: [] },
    { sql: 'DELETE FROM tenant_conversations', params: [] },
  ];
  for (const c of conversations) {
    const time = c.timestamp ? Date.parse(c.timestamp) : Number.NaN;
    statements.push({
      sql:
        'INSERT OR REPLACE INTO tenant_conversations (id, customer, avatar, channel, last_message, timestamp, unread, type, status, tags, ' +
        'is_alert, wait_time, customer_id, related_tasks, updated_at, synced_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
      params: [
        c.id, c.customer, c.avatar ?? null, c.channel ?? null, c.lastMessage ?? null, Number.isNaN(time) ? null : time, c.unread ?? 0, c.type,
        c.status ?? null, JSON.stringify(c.tags ?? []), c.isAlert ? 1 : 0, c.waitTime ?? null, c.customerId ?? null,
        c.relatedTasks === undefined ? null : JSON.stringify(c.relatedTasks), now, now,
      ],
    });
  }
  return statements;
}

export async function syncTenantOverview(run: SyncRun): Promise<void> {
  const [account, conversations] = await Promise.all([run.sources.tenant.getBusinessAccount(), run.sources.tenant.listConversations()]);
  run.db.assertCurrent();
  await run.db.executeBatch(tenantOverviewStatements(account, conversations, Date.now()));
}

/** The tenant's boss service number and its member room, from the stored relations of the account. */
async function bossServiceNumber(run: SyncRun): Promise<{ tenantId: string; serviceNumberId: string; memberRoomId: string | null } | null> {
  if (!run.accountId) return null;
  const row = await run.db.queryOne<{ id: string; boss_service_number_id: string; boss_service_number_member_room_id: string | null }>(
    "SELECT id, boss_service_number_id, boss_service_number_member_room_id FROM tenant_relations WHERE account_id = ? AND TRIM(COALESCE(boss_service_number_id, '')) <> ''" +
      (run.tenantId ? ' AND id = ?' : '') +
      ' ORDER BY is_last_tenant DESC, updated_at DESC LIMIT 1',
    run.tenantId ? [run.accountId, run.tenantId] : [run.accountId],
  );
  return row ? { tenantId: row.id, serviceNumberId: row.boss_service_number_id, memberRoomId: row.boss_service_number_member_room_id } : null;
}

/** Replaces the service number's members and assistants in one batch, scoped to that tenant and service number. */
export function serviceMemberStatements(
  tenantId: string,
  serviceNumberId: string,
  roomId: string,
  members: ServiceNumberMember[],
  now: number,
): DbStatement[] {
  const statements: DbStatement[] = [
    { sql: 'DELETE FROM tenant_members WHERE tenant_id = ? AND service_number_id = ?', params: [tenantId, serviceNumberId] },
    { sql: 'DELETE FROM tenant_assistant_cache WHERE tenant_id = ? AND service_number_id = ?', params: [tenantId, serviceNumberId] },
  ];
  for (const m of members) {
    if (!m.memberId) continue;
    if (isAssistantType(m.type)) {
      statements.push({
        sql:
          'INSERT OR REPLACE INTO tenant_assistant_cache (tenant_id, service_number_id, assistant_id, name, avatar_id, status, update_time) VALUES (?, ?, ?, ?, ?, ?, ?)',
        params: [tenantId, serviceNumberId, m.memberId, m.name ?? null, m.avatarId ?? null, m.status ?? null, now],
      });
    } else {
      statements.push({
        sql:
          'INSERT OR REPLACE INTO tenant_members (member_id, tenant_id, room_id, service_number_id, account_id, name, avatar_id, status, ' +
          "privilege, type, create_time, update_time, deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'User', ?, ?, 0)",
        params: [m.memberId, tenantId, roomId, serviceNumberId, m.accountId ?? null, m.name ?? null, m.avatarId ?? null, m.status ?? null, m.privilege ?? null, now, now],
      });
    }
  }
  return statements;
}

export async function syncBossServiceMembers(run: SyncRun): Promise<void> {
  const boss = await bossServiceNumber(run);
  if (!boss) return;
  const members = await run.sources.tenant.listServiceNumberMembers(boss.serviceNumberId);
  run.db.assertCurrent();
  await run.db.executeBatch(serviceMemberStatements(boss.tenantId, boss.serviceNumberId, boss.memberRoomId ?? boss.serviceNumberId, members, Date.now()));
}
