// Team changes pushed by the service: colleagues joining or removed, service number members changing, a
// team deleted. When the signed-in account itself loses the current team, the page moves to the next
// team it belongs to, or signs out when none is left.
import type { AuthSession, TenantRelation } from '@/auth/records';
import type { SocketEnvelope } from '@/transport/socket/envelope';
import type { DbClient, DbStatement } from '@/transport/db-client';
import type { ServiceNumberMember } from '../records';
import { emitDataSyncComplete } from '../sync/events';
import { serviceMemberStatements } from '../sync/steps/tenant';
import { createDomainHandler, objectOf, textOf, type DomainHandler, type EnvelopeSource } from './domain-handler';
import { removeTenantFromSession, withTenantRelations } from './tenant-session';

export interface TenantAuthView {
  currentTenantId: string;
  accountId: string;
  bossServiceNumber: { id: string; memberRoomId?: string } | null;
}

export interface TenantHandlerDeps {
  db: DbClient;
  session: EnvelopeSource;
  auth: {
    getStoredSession(): Promise<AuthSession | null>;
    listTenantRelations(): Promise<TenantRelation[]>;
    switchTenant(tenantId: string): Promise<AuthSession>;
    logout(): Promise<void>;
  };
  authView(): TenantAuthView;
  refreshTenant(): Promise<unknown>;
  members: {
    listServiceNumberMembers(serviceNumberId: string): Promise<ServiceNumberMember[]>;
    listMembers(roomId: string): Promise<Array<{ memberId: string; accountId?: string | null; status?: string | null; type?: string | null; serviceNumberId?: string | null }>>;
  };
  completeLogin(session: AuthSession): Promise<void>;
  /** Clears the signed-in state (stores, socket, recovery) once the account has no team left. */
  endSession(): void;
  notify?(): void;
}

type Obj = Record<string, unknown>;

function removalStatements(tenantId: string, employeeIds: string[] | null, now: number): DbStatement[] {
  if (employeeIds === null) {
    return [
      { sql: "UPDATE tenant_employees SET is_deleted = 1, status = 'Delete', updated_at = ? WHERE tenant_id = ?", params: [now, tenantId] },
      { sql: "UPDATE tenant_members SET deleted = 1, status = 'Delete', update_time = ? WHERE tenant_id = ?", params: [now, tenantId] },
      { sql: "UPDATE room_members SET status = 'Delete', update_time = ? WHERE tenant_id = ?", params: [now, tenantId] },
    ];
  }
  return employeeIds.flatMap((id) => [
    { sql: "UPDATE tenant_employees SET is_deleted = 1, status = 'Delete', updated_at = ? WHERE tenant_id = ? AND id = ?", params: [now, tenantId, id] },
    { sql: "UPDATE tenant_members SET deleted = 1, status = 'Delete', update_time = ? WHERE tenant_id = ? AND member_id = ?", params: [now, tenantId, id] },
    { sql: "UPDATE room_members SET status = 'Delete', update_time = ? WHERE tenant_id = ? AND member_id = ?", params: [now, tenantId, id] },
  ]);
}

const taskMemberRemoval = (ids: string[]): DbStatement[] =>
  ids.map((id) => ({ sql: "UPDATE task_members SET member_status = 'Delete' WHERE member_id = ?", params: [id] }));

export function createTenantHandler(deps: TenantHandlerDeps): DomainHandler {
  const notify = deps.notify ?? emitDataSyncComplete;

  /** Moves to the first other team, or signs out when the account has none left. */
  async function leaveCurrentTenant(tenantId: string): Promise<void> {
    const stored = await deps.auth.getStoredSession();
    const next = stored ? removeTenantFromSession(stored, tenantId).session : null;
    const target = next?.tenant?.currentTenantId;
    if (target) {
      await deps.completeLogin(await deps.auth.switchTenant(target));
      return;
    }
    await deps.auth.logout().catch((error: unknown) => console.warn('[TenantSocket]', 'logout after the last team failed', error));
    deps.endSession();
  }

  /** Drops a team of the account from the stored session; the session is committed only when it changed. */
  async function forgetTenant(tenantId: string): Promise<void> {
    const stored = await deps.auth.getStoredSession();
    if (!stored) return;
    const edit = removeTenantFromSession(stored, tenantId);
    if (edit.changed && edit.session) await deps.completeLogin(edit.session);
  }

  async function accountLost(tenantId: string, view: TenantAuthView): Promise<void> {
    if (tenantId === view.currentTenantId) await leaveCurrentTenant(tenantId);
    else await forgetTenant(tenantId);
  }

  async function employeeJoin(tenantId: string, content: Obj, view: TenantAuthView): Promise<void> {
    if (tenantId === view.currentTenantId) {
      await deps.refreshTenant();
      notify();
      return;
    }
    if (!view.accountId || textOf(content.accountId) !== view.accountId) return;
    const stored = await deps.auth.getStoredSession();
    if (!stored) return;
    await deps.completeLogin(withTenantRelations(stored, await deps.auth.listTenantRelations()));
    notify();
  }

  async function serviceMembers(tenantId: string, serviceNumberId: string, view: TenantAuthView): Promise<void> {
    const boss = view.bossServiceNumber?.id === serviceNumberId ? view.bossServiceNumber : null;
    const memberRoomId = boss?.memberRoomId || '';
    const members = await deps.members.listServiceNumberMembers(serviceNumberId);
    const now = Date.now();
    const statements = serviceMemberStatements(tenantId, serviceNumberId, memberRoomId || serviceNumberId, members, now);
    if (memberRoomId) {
      const roomMembers = await deps.members.listMembers(memberRoomId);
      statements.push({ sql: 'DELETE FROM room_members WHERE tenant_id = ? AND room_id = ?', params: [tenantId, memberRoomId] });
      for (const m of roomMembers) {
        if (!m.memberId) continue;
        statements.push({
          sql:
            'INSERT OR REPLACE INTO room_members (id, create_time, update_time, member_id, type, room_id, account_id, tenant_id, status, service_number_id) ' +
            'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
          params: [`${memberRoomId}:${m.memberId}`, now, now, m.memberId, m.type || 'User', memberRoomId, m.accountId ?? null, tenantId, m.status ?? null, m.serviceNumberId ?? null],
        });
      }
    }
    await deps.db.executeBatch(statements);
    notify();
  }

  async function employeeDelete(tenantId: string, content: Obj, view: TenantAuthView): Promise<void> {
    const employeeId = textOf(content.employeeId) || textOf(objectOf(content.affectedIds).employeeId);
    if (!tenantId || !employeeId) return;
    await deps.db.executeBatch([...removalStatements(tenantId, [employeeId], Date.now()), ...taskMemberRemoval([employeeId])]);
    if (view.accountId && textOf(content.accountId) === view.accountId) await accountLost(tenantId, view);
    notify();
  }

  async function tenantDelete(tenantId: string, content: Obj, view: TenantAuthView): Promise<void> {
    if (!tenantId) return;
    const employeeIds = objectOf(content.affectedIds).employeeIds;
    const ids = Array.isArray(employeeIds) ? employeeIds.map(textOf).filter(Boolean) : [];
    await deps.db.executeBatch([...removalStatements(tenantId, null, Date.now()), ...taskMemberRemoval(ids)]);
    await accountLost(tenantId, view);
    notify();
  }

  async function handle(envelope: SocketEnvelope): Promise<void> {
    const content = objectOf(envelope.content);
    const tenantId = textOf(content.tenantId) || textOf(envelope.tenantId);
    const view = deps.authView();
    if (envelope.code === 'Employee' && envelope.event === 'Join') return employeeJoin(tenantId, content, view);
    if (envelope.code === 'Employee' && envelope.event === 'Delete') return employeeDelete(tenantId, content, view);
    if (envelope.code === 'Tenant' && envelope.event === 'Delete') return tenantDelete(tenantId, content, view);
    const serviceNumberId = textOf(content.serviceNumberId);
    if (envelope.code === 'ServiceMember' && tenantId && tenantId === view.currentTenantId && serviceNumberId) {
      return serviceMembers(tenantId, serviceNumberId, view);
    }
  }

  const CODES = new Set(['Employee', 'ServiceMember', 'Tenant']);
  const EVENTS = new Set(['Join', 'Delete', 'Add', 'Exit']);
  return createDomainHandler(deps.session, '[TenantSocket]', (envelope) => CODES.has(envelope.code) && EVENTS.has(envelope.event), handle);
}
