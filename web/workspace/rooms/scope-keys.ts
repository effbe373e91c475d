// Where a room list's paging stands is remembered per scope (team, service number, and for the
// processing list the `all`/`mine` choice), so switching between scopes keeps each position.
import { localId } from '@/data/local/local-ids';

export type ProcessingScope = 'all' | 'mine';
export type ListFamily = 'robot' | 'done' | 'lineGroup';

export interface ScopeSession {
  tenantId?: string | null;
  serviceNumberId?: string | null;
  employeeId?: string | null;
}

const part = (value: string | null | undefined, fallback: string): string => value?.trim() || fallback;

/** The member a processing scope is narrowed to: the employee for `mine`, else none. */
export function effectiveScopeMember(scope: ProcessingScope, session: ScopeSession): string | null {
  return scope === 'mine' ? session.employeeId?.trim() || null : null;
}

export function processingScopeKey(scope: ProcessingScope, session: ScopeSession): string {
  return [
    'processing',
    part(session.tenantId, 'no-tenant'),
    part(session.serviceNumberId, 'no-service-number'),
    scope,
    effectiveScopeMember(scope, session) ?? 'all',
  ].join(':');
}

export function listScopeKey(family: ListFamily, session: ScopeSession): string {
  return [family, part(session.tenantId, 'no-tenant'), part(session.serviceNumberId, 'no-service-number')].join(':');
}

/** "tenant::serviceNumber" when both are known, else null. */
export function scopeSignatureOf(session: ScopeSession): string | null {
  const tenant = session.tenantId?.trim();
  const serviceNumber = session.serviceNumberId?.trim();
  return tenant && serviceNumber ? `${tenant}::${serviceNumber}` : null;
}

/**
 * A cursor of the current scope: its entry in the by-scope map, else the flat value when the flat
 * value was stored under this very key, else 0.
 */
export function readScopeCursor(byScope: Record<string, number>, key: string, flatKey: string | null, flat: number): number {
  if (Object.prototype.hasOwnProperty.call(byScope, key)) return byScope[key]!;
  return flatKey === key ? flat : 0;
}

/** A has-more flag of the current scope: its entry, else the flat flag. */
export function readScopeHasMore(byScope: Record<string, boolean>, key: string, flat: boolean): boolean {
  return Object.prototype.hasOwnProperty.call(byScope, key) ? byScope[key]! : flat;
}

/** A processing refresh's trace id: "processing-<ms>-<six base-36 characters>". */
export function processingTraceId(now: number = Date.now()): string {
  return localId('processing-', now);
}
