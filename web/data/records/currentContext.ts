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
  bossServiceNumber?: { id?: string; ownerId?: string; memberRoomId?: string; name?: string } | null;
  employeeInfo?: { id?: string; name?: string } | null;
}

export interface TenantContextView {
  currentTenantId?: string | null;
  tenants?: TenantEntry[];
  currentTenantInfo?: TenantInfo | null;
  currentEmployee?: { id?: string; name?: string; avatarId?: string } | null;
}

export interface SessionView {
  tenantContext?: TenantContextView | null;
  authTenantContext?: TenantContextView | null;
  user?: { id?: string; name?: string } | null;
  account?: { avatarId?: string; personRoomId?: string } | null;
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

export function getBasicRoomIds(session: SessionView = view()): string[] {
  const ids = [
    blankless(session.account?.personRoomId),
    fromContexts(session, (c) => blankless(c.currentTenantInfo?.systemRoomId) ?? blankless(currentEntry(c)?.systemRoomId)),
    fromContexts(session, (c) => blankless(c.currentTenantInfo?.bossServiceNumber?.memberRoomId) ?? blankless(currentEntry(c)?.bossServiceNumberMemberRoomId)),
  ];
  return [...new Set(ids.filter((id): id is string => !!id))];
}
