// What the sidebar shows, from the session: the user, the teams with their roles, the four navigation
// items and their badges. Pure rules; the sidebar store feeds them.
import type { AuthContext, AuthUser, TenantContext, TenantRelation } from '@/auth/records';
import type { TenantUnreadSummary } from '@/auth/tenant-unread-summary';

export type TeamRole = 'owner' | 'secretary';

export interface SidebarUser {
  id: string;
  name: string;
  avatarId?: string;
}

export interface SidebarTeam {
  id: string;
  name: string;
  shortName: string;
  avatarId?: string;
  unreadCount: number;
  accountId?: string;
  role: TeamRole;
  colorClass: string;
}

export type NavId = 'messages' | 'task' | 'customers' | 'todo';
export type NavKind = 'chat' | 'task' | 'customer' | 'memo';

export interface NavItem {
  id: NavId;
  kind: NavKind;
  labelKey: string;
}

export const NAV_ITEMS: readonly NavItem[] = [
  { id: 'messages', kind: 'chat', labelKey: 'sidebar.nav.messages' },
  { id: 'task', kind: 'task', labelKey: 'sidebar.nav.tasks' },
  { id: 'customers', kind: 'customer', labelKey: 'sidebar.nav.customers' },
  { id: 'todo', kind: 'memo', labelKey: 'sidebar.nav.memos' },
];

export type UnreadByNav = Record<NavId, number>;

export const NO_UNREAD: UnreadByNav = { messages: 0, task: 0, customers: 0, todo: 0 };

const DEFAULT_TEAM_COLOR = 'bg-slate-600';
/** The colour behind a team's initials when it has no picture (the default class's colour). */
export const TEAM_FALLBACK_BACKGROUND = '#475569';

/** The badge text of a count: nothing at 0 (or below), the number up to 99, "99+" above. */
export function badgeText(count: number): string {
  if (!(count > 0)) return '';
  return count > 99 ? '99+' : String(Math.floor(count));
}

export function sidebarUserOf(auth: AuthContext | null, user: AuthUser | null, tenant: TenantContext | null): SidebarUser {
  const id = auth?.account.id || user?.id || '';
  const name = auth?.account.name || user?.name || '未命名';
  const avatarId = tenant?.currentEmployee?.avatarId || auth?.account.avatarId || user?.avatar || undefined;
  return { id, name, avatarId };
}

/** A team as the sidebar shows it: the boss service number's name and picture when it has them. */
export function sidebarTeamOf(relation: TenantRelation, contextAccountId: string | undefined): SidebarTeam {
  const bossName = relation.bossServiceNumberName?.trim();
  const name = bossName || relation.name || '';
  const shortName = bossName || relation.shortName?.trim() || name.charAt(0) || '?';
  return {
    id: relation.id,
    name,
    shortName,
    avatarId: relation.bossServiceNumberAvatarId || relation.avatarId || undefined,
    unreadCount: Math.max(0, Number(relation.unreadCount) || 0),
    accountId: relation.accountId,
    role: relation.accountId && relation.accountId === contextAccountId ? 'owner' : 'secretary',
    colorClass: DEFAULT_TEAM_COLOR,
  };
}

export function sidebarTeamsOf(tenant: TenantContext | null): SidebarTeam[] {
  return (tenant?.tenants ?? []).map((relation) => sidebarTeamOf(relation, tenant?.accountId));
}

/** The team to select: the requested one, else the context's current one, else the previous, else the first. */
export function selectTeamId(teams: readonly SidebarTeam[], ...candidates: (string | null | undefined)[]): string | null {
  for (const id of candidates) if (id && teams.some((team) => team.id === id)) return id;
  return teams[0]?.id ?? null;
}

export function hasOtherTenantUnread(teams: readonly SidebarTeam[], selectedId: string | null): boolean {
  return teams.some((team) => team.id !== selectedId && team.unreadCount > 0);
}

/**
 * The badges of the navigation: messages and tasks from the backend's tab counts when it answered,
 * else the last counts received for the team; customers and memos never count.
 */
export function unreadByNavOf(summary: TenantUnreadSummary | null, cached: Partial<UnreadByNav>): UnreadByNav {
  return {
    ...NO_UNREAD,
    messages: Math.max(0, summary ? summary.messageTabUnread : cached.messages ?? 0),
    task: Math.max(0, summary ? summary.taskTabUnread : cached.task ?? 0),
  };
}

/** The user's role in a team of the tenant context (secretary when the team is not listed). */
export function roleInTeam(tenant: TenantContext | null, teamId: string): TeamRole {
  const relation = tenant?.tenants.find((candidate) => candidate.id === teamId);
  return relation ? sidebarTeamOf(relation, tenant?.accountId).role : 'secretary';
}
