// Who and where the user is now, read from the session stores (tenant context store first, then the tenant
// context kept in the auth store). The session layer installs the reader when its stores load.

export interface TenantEntry {
  id?: string;
  avatarId?: string;
  systemRoomId?: string;
  bossServiceNumberId?: string;
  bossServiceNumberOwnerId?: string;
  bossServiceNumberMemberRoomId?: string;
  officialServiceNumberId?: string;
  manageServiceNumberId?: string;
}

export interface TenantInfo {
  officialServiceNumberId?: string;
  manageServiceNumberId?: string;
  systemRoomId?: string;
  accountId?: string;
  bossServiceNumber?: { id?: string; ownerId?: string; memberRoomId?: string; name?: string } | null;
  employeeInfo?: { id?: string; name?: string; accountId?: string; personRoomId?: string } | null;
}

export interface EmployeeView {
  id?: string;
  name?: string;
  avatarId?: string;
  accountId?: string;
  personRoomId?: string;
}

export interface TenantContextView {
  currentTenantId?: string | null;
  tenants?: TenantEntry[];
  currentTenantInfo?: TenantInfo | null;
  accountId?: string;
  currentEmployee?: EmployeeView | null;
}

export interface SessionView {
  tenantContext?: TenantContextView | null;
  authTenantContext?: TenantContextView | null;
  user?: { id?: string; name?: string; tenantId?: string } | null;
  account?: { id?: string; avatarId?: string; personRoomId?: string } | null;
}

let reader: () => SessionView = () => ({});

export function installSessionViewSource(read: (() => SessionView) | null): void {
  reader = read ?? (() => ({}));
}

function view(): SessionView {
  try {
    return reader() ?? {};
  } catch {
    return {};
  }
}

const blankless = (value: unknown): string | undefined => (typeof value === 'string' && value.trim() ? value.trim() : undefined);

function contexts(session: SessionView): TenantContextView[] {
  return [session.tenantContext, session.authTenantContext].filter((c): c is TenantContextView => !!c);
}

function currentEntry(context: TenantContextView): TenantEntry | undefined {
  const tenants = Array.isArray(context.tenants) ? context.tenants : [];
  return tenants.find((t) => t?.id && t.id === context.currentTenantId) ?? tenants[0];
}

/** The first value `read` finds in the tenant context store, then in the auth store's context. */
function fromContexts<T>(session: SessionView, read: (context: TenantContextView) => T | undefined): T | undefined {
  for (const context of contexts(session)) {
    const value = read(context);
    if (value !== undefined) return value;
  }
  return undefined;
}

export function getCurrentTenantId(session: SessionView = view()): string {
  return fromContexts(session, (c) => blankless(c.currentTenantId) ?? blankless(currentEntry(c)?.id)) ?? '';
}

export function getCurrentServiceNumberId(session: SessionView = view()): string {
  return (
    fromContexts(session, (c) => {
      const info = c.currentTenantInfo;
      const entry = currentEntry(c);
      return (
        blankless(info?.bossServiceNumber?.id) ?? blankless(info?.officialServiceNumberId) ?? blankless(info?.manageServiceNumberId) ??
        blankless(entry?.bossServiceNumberId) ?? blankless(entry?.officialServiceNumberId) ?? blankless(entry?.manageServiceNumberId)
      );
    }) ?? ''
  );
}

export function getCurrentEmployeeId(session: SessionView = view()): string | null {
  return fromContexts(session, (c) => blankless(c.currentEmployee?.id) ?? blankless(c.currentTenantInfo?.employeeInfo?.id)) ?? null;
}

export function getCurrentActor(session: SessionView = view()): { id: string; name: string } {
  const id = getCurrentEmployeeId(session) ?? blankless(session.user?.id) ?? '';
  const name =
    fromContexts(session, (c) => blankless(c.currentEmployee?.name) ?? blankless(c.currentTenantInfo?.employeeInfo?.name)) ??
    blankless(session.user?.name) ??
    '';
  return { id, name };
}

export function getCurrentUserAvatar(session: SessionView = view()): string | undefined {
  return fromContexts(session, (c) => blankless(c.currentEmployee?.avatarId)) ?? blankless(session.account?.avatarId);
}

export function getCurrentTenantAvatar(session: SessionView = view()): string | undefined {
  return fromContexts(session, (c) => blankless(currentEntry(c)?.avatarId));
}

export function getBossServiceNumberOwnerId(session: SessionView = view()): string | undefined {
  return fromContexts(session, (c) => blankless(c.currentTenantInfo?.bossServiceNumber?.ownerId) ?? blankless(currentEntry(c)?.bossServiceNumberOwnerId));
}

/** The team's system room. */
export function getSystemRoomId(session: SessionView = view()): string | undefined {
  return fromContexts(session, (c) => blankless(c.currentTenantInfo?.systemRoomId) ?? blankless(currentEntry(c)?.systemRoomId));
}

/** The team room: the member room of the boss service number. */
export function getTeamRoomId(session: SessionView = view()): string | undefined {
  return fromContexts(session, (c) => blankless(c.currentTenantInfo?.bossServiceNumber?.memberRoomId) ?? blankless(currentEntry(c)?.bossServiceNumberMemberRoomId));
}

export function getBasicRoomIds(session: SessionView = view()): string[] {
  const ids = [blankless(session.account?.personRoomId), getSystemRoomId(session), getTeamRoomId(session)];
  return [...new Set(ids.filter((id): id is string => !!id))];
}

/** The tenant context's current employee, else the current tenant info's employee. */
export function getCurrentEmployee(session: SessionView = view()): EmployeeView | null {
  return fromContexts(session, (c) => (blankless(c.currentEmployee?.id) ? c.currentEmployee ?? undefined : undefined)) ?? null;
}

/** The signed-in account: the auth account's id, else the user's. */
export function getCurrentAccountId(session: SessionView = view()): string | null {
  return blankless(session.account?.id) ?? blankless(session.user?.id) ?? null;
}

/** Every id that names the signed-in person in member lists (account, person room, employee). */
export function getOwnIds(session: SessionView = view()): Set<string> {
  const ids = [session.account?.id, session.account?.personRoomId, session.user?.id];
  for (const c of contexts(session)) {
    ids.push(c.accountId, c.currentEmployee?.id, c.currentEmployee?.accountId, c.currentEmployee?.personRoomId);
    ids.push(c.currentTenantInfo?.accountId, c.currentTenantInfo?.employeeInfo?.id, c.currentTenantInfo?.employeeInfo?.accountId);
    ids.push(c.currentTenantInfo?.employeeInfo?.personRoomId);
  }
  return new Set(ids.map(blankless).filter((id): id is string => !!id));
}

/** The memo scope: the account and the current tenant (else the user's tenant); none without both. */
export function getMemoScope(session: SessionView = view()): { accountId: string; tenantId: string } | null {
  const accountId = getCurrentAccountId(session);
  const tenantId = blankless(getCurrentTenantId(session)) ?? blankless(session.user?.tenantId);
  return accountId && tenantId ? { accountId, tenantId } : null;
}

/** The current team's boss service number: its id and its member room, each from the first context that names it. */
export function getBossServiceNumberRefs(session: SessionView = view()): { id: string; memberRoomId: string } {
  return {
    id: fromContexts(session, (c) => blankless(c.currentTenantInfo?.bossServiceNumber?.id) ?? blankless(currentEntry(c)?.bossServiceNumberId)) ?? '',
    memberRoomId: fromContexts(session, (c) => blankless(c.currentTenantInfo?.bossServiceNumber?.memberRoomId) ?? blankless(currentEntry(c)?.bossServiceNumberMemberRoomId)) ?? '',
  };
}
