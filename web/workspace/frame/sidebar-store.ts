// The sidebar's data: who is signed in, the teams, the selected team and the badges of its navigation.
// Unread counts come from the backend's summary of the selected team, from the unread updates the chat
// workspace announces, and from the counts last seen for each team. A summary that answers after the
// selection moved on is dropped (each load, switch and refresh starts a new subscription); one that a
// pushed count or a new-message notice overtook while it ran is dropped and read again.
import { create } from 'zustand';
import { useAuthStore } from '@/auth/auth-store';
import { onSessionReset } from '@/auth/session-reset';
import { dataClient } from '@/data/data-client';
import type { TenantUnreadSummary } from '@/auth/tenant-unread-summary';
import { accountBadgeUnread } from '@/desktop';
import { readNotOvertaken } from './overtaken';
import {
  hasOtherTenantUnread,
  NO_UNREAD,
  selectTeamId,
  sidebarTeamsOf,
  sidebarUserOf,
  unreadByNavOf,
  type NavId,
  type SidebarTeam,
  type SidebarUser,
  type UnreadByNav,
} from './sidebar-rules';

const TAG = '[SidebarDataSource]';

export type SidebarStatus = 'loading' | 'ready' | 'error';

interface SidebarState {
  status: SidebarStatus;
  error: string | null;
  user: SidebarUser | null;
  teams: SidebarTeam[];
  selectedTeamId: string | null;
  byNav: UnreadByNav;
  otherTenantUnread: boolean;
  switching: boolean;
}

interface SidebarActions {
  /** Reads user, teams and selection again; a reload for the panel keeps an error the sidebar shows. */
  load(requestedTeamId?: string | null, options?: { keepError?: boolean }): Promise<void>;
  refreshSummary(): Promise<void>;
  applyUnreadUpdate(update: { navId: string; unreadCount: number; tenantId?: string }): void;
  setError(error: string | null): void;
  clearBadges(): void;
  setSwitching(switching: boolean): void;
  /** Drops the summary subscription (unmount, and the start of a team switch). */
  unsubscribe(): void;
}

export type SidebarStore = SidebarState & SidebarActions;

const initial: SidebarState = {
  status: 'loading',
  error: null,
  user: null,
  teams: [],
  selectedTeamId: null,
  byNav: NO_UNREAD,
  otherTenantUnread: false,
  switching: false,
};

/** Per team, the last counts received and whether its navigation has been read once. */
const lastCounts = new Map<string, Partial<UnreadByNav>>();
const navLoaded = new Set<string>();
let subscription = 0;
/** Counts pushed into the sidebar so far. */
let pushes = 0;
/** Every change a summary read before it would be older than. */
const summaryChanges = () => pushes + accountBadgeUnread.noticeCount();

/** The boss service number that the team's summary is asked for. */
function summaryServiceNumberId(teamId: string): string | null {
  const tenant = useAuthStore.getState().tenantContext;
  if (tenant?.currentTenantId === teamId && tenant.currentTenantInfo?.bossServiceNumber?.id) return tenant.currentTenantInfo.bossServiceNumber.id;
  return tenant?.tenants.find((relation) => relation.id === teamId)?.bossServiceNumberId || null;
}

async function readSummary(teamId: string): Promise<TenantUnreadSummary | null> {
  const serviceNumberId = summaryServiceNumberId(teamId);
  if (!serviceNumberId) {
    console.info(TAG, 'tenantUnreadStatistics', 'skipped', { teamId });
    return null;
  }
  console.info(TAG, 'tenantUnreadStatistics', 'request', { teamId, serviceNumberId });
  try {
    const summary = await dataClient.auth.getTenantUnreadSummary(teamId, serviceNumberId);
    console.info(TAG, 'tenantUnreadStatistics', summary ? 'result' : 'empty', { teamId, summary });
    return summary;
  } catch (error) {
    console.info(TAG, 'tenantUnreadStatistics', 'error', { teamId, error: error instanceof Error ? error.message : String(error) });
    return null;
  }
}

export const useSidebarStore = create<SidebarStore>()((set, get) => ({
  ...initial,

  async load(requestedTeamId, options = {}) {
    const auth = useAuthStore.getState();
    const teams = sidebarTeamsOf(auth.tenantContext);
    const user = sidebarUserOf(auth.authContext, auth.user, auth.tenantContext);
    const selectedTeamId = selectTeamId(teams, requestedTeamId, auth.tenantContext?.currentTenantId, get().selectedTeamId);
    set({
      user,
      teams,
      selectedTeamId,
      ...(options.keepError && get().error ? {} : { status: 'ready' as const, error: null }),
      otherTenantUnread: hasOtherTenantUnread(teams, selectedTeamId),
      byNav: selectedTeamId ? unreadByNavOf(null, lastCounts.get(selectedTeamId) ?? {}) : NO_UNREAD,
    });
    await get().refreshSummary();
  },

  async refreshSummary() {
    const teamId = get().selectedTeamId;
    const mine = ++subscription;
    if (!teamId) return;
    const current = () => mine === subscription && get().selectedTeamId === teamId;
    const summary = await readNotOvertaken(summaryChanges, async () => (current() ? readSummary(teamId) : null));
    if (!current()) return;
    navLoaded.add(teamId);
    const byNav = unreadByNavOf(summary, lastCounts.get(teamId) ?? {});
    lastCounts.set(teamId, { messages: byNav.messages, task: byNav.task });
    set({ byNav });
  },

  applyUnreadUpdate({ navId, unreadCount, tenantId }) {
    const { selectedTeamId, teams, byNav } = get();
    if (!selectedTeamId || (tenantId && tenantId !== selectedTeamId)) return;
    if (!(navId in NO_UNREAD)) return;
    const count = Math.max(0, Number(unreadCount) || 0);
    // Before the team's navigation was read once, a 0 for messages says nothing about its real count.
    if (navId === 'messages' && count === 0 && !navLoaded.has(selectedTeamId)) return;
    const id = navId as NavId;
    pushes++;
    lastCounts.set(selectedTeamId, { ...lastCounts.get(selectedTeamId), [id]: count });
    const nextTeams = id === 'messages' ? teams.map((team) => (team.id === selectedTeamId ? { ...team, unreadCount: count } : team)) : teams;
    set({ byNav: { ...byNav, [id]: count }, teams: nextTeams, otherTenantUnread: hasOtherTenantUnread(nextTeams, selectedTeamId) });
  },

  setError: (error) => set(error ? { error, status: 'error' } : { error: null }),
  clearBadges: () => set({ byNav: NO_UNREAD }),
  setSwitching: (switching) => set({ switching }),
  unsubscribe: () => {
    subscription++;
  },
}));

// The user's own name and picture change from the personal home, which installs a new session: the
// avatar at the top follows it (the teams and badges keep their own reads).
useAuthStore.subscribe((auth, before) => {
  if (auth.authContext === before.authContext && auth.user === before.user && auth.tenantContext === before.tenantContext) return;
  if (useSidebarStore.getState().status === 'loading') return;
  useSidebarStore.setState({ user: sidebarUserOf(auth.authContext, auth.user, auth.tenantContext) });
});

/** Session ended: the next sign-in starts from nothing. */
export function resetSidebarStore(): void {
  subscription++;
  lastCounts.clear();
  navLoaded.clear();
  useSidebarStore.setState(initial);
}

onSessionReset(resetSidebarStore);
