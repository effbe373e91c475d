// Who the chat store works for: the current team, service number and employee, and whether the user
// owns the team. Every store write is tied to an epoch of this session and scope, so an answer that
// arrives after a logout, a team switch or a scope change never lands in the next one.
import { useTenantContextStore } from '@/auth/tenant-context-store';
import {
  getCurrentAccountId, getCurrentEmployeeId, getCurrentServiceNumberId, getCurrentTenantId, getOwnIds,
} from '@/data/records/currentContext';
import type { ScopeSession } from '../rooms/scope-keys';

export function currentScopeSession(): ScopeSession {
  return { tenantId: getCurrentTenantId(), serviceNumberId: getCurrentServiceNumberId(), employeeId: getCurrentEmployeeId() };
}

/** The user's id in the team: the current employee, else the account's user. */
export function currentUserId(): string | null {
  return getCurrentEmployeeId() ?? getCurrentAccountId();
}

export function isOwnId(id: string | undefined): boolean {
  return !!id && getOwnIds().has(id);
}

/** `owner` when the current team relation belongs to the account of the tenant context, else `secretary`. */
export function currentRole(): 'owner' | 'secretary' {
  const context = useTenantContextStore.getState().context;
  const relation = context?.tenants?.find((t) => t.id === context.currentTenantId);
  return relation?.accountId && relation.accountId === context?.accountId ? 'owner' : 'secretary';
}

let epoch = 0;

export const currentEpoch = (): number => epoch;

/** A new session or scope: every write begun before this is dropped when it arrives. */
export function advanceEpoch(): number {
  epoch += 1;
  return epoch;
}
