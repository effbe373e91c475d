// The narrow column at the left of the frame: the team (opens the team panel), me (opens my own chat
// room) and the four navigation items with their unread badges.
import { CheckSquare, Crown, MessageSquare, NotebookPen, UserCog, Users } from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { frameSizes, sidebarPalette } from '@/ui/tokens';
import { HeadAvatar } from '@/ui/HeadAvatar';
import { Tip } from '@/ui/Tip';
import type { ViewKey } from './routes';
import { badgeText, NAV_ITEMS, TEAM_FALLBACK_BACKGROUND, type NavKind, type TeamRole } from './sidebar-rules';
import { useSidebarStore } from './sidebar-store';
import { SidebarMiniApps } from './SidebarMiniApps';
import { SidebarItem } from './SidebarItem';
import { cn } from '@/ui/cn';

const NAV_ICONS: Record<NavKind, ReactNode> = {
  chat: <MessageSquare size={20} />,
  task: <CheckSquare size={20} />,
  customer: <Users size={20} />,
  memo: <NotebookPen size={20} />,
};

export function RoleBadge({ role, testId }: { role: TeamRole; testId?: string }) {
  return (
    <span
      className="absolute -bottom-0.5 -right-0.5 flex size-4 items-center justify-center rounded-full"
      style={{ background: sidebarPalette.roleBadgeBackground, color: sidebarPalette.roleBadgeText }}
      data-testid={testId}
      data-role={role}
    >
      {role === 'owner' ? <Crown size={10} /> : <UserCog size={10} />}
    </span>
  );
}

export function CountBadge({ count, testId, className = '' }: { count: number; testId?: string; className?: string }) {
  const text = badgeText(count);
  if (!text) return null;
  return (
    <span
      className={cn('flex min-w-[18px] items-center justify-center rounded-full bg-red-500 px-1 text-[10px] font-semibold leading-none text-white', className)}
      style={{ height: frameSizes.navBadgeHeight }}
      data-testid={testId}
    >
      {text}
    </span>
  );
}

export interface SidebarProps {
  view: ViewKey;
  /** The mini-app the mini-app view shows. */
  nuboId?: string | null;
  onNavigate(view: ViewKey, params?: Record<string, string>): void;
  onOpenTeamPanel(): void;
}

export function Sidebar({ view, nuboId = null, onNavigate, onOpenTeamPanel }: SidebarProps) {
  const { t } = useTranslation('layout');
  const { status, error, user, teams, selectedTeamId, byNav, otherTenantUnread } = useSidebarStore();
  const load = useSidebarStore((s) => s.load);
  const team = teams.find((candidate) => candidate.id === selectedTeamId) ?? null;

  const column = (children: ReactNode) => (
    <nav
      className="flex h-full flex-col items-center gap-2 py-3"
      style={{ width: frameSizes.sidebarWidth, background: sidebarPalette.surface, color: sidebarPalette.textPrimary }}
      data-testid="sidebar"
      data-status={status}
    >
      {children}
    </nav>
  );

  if (status === 'loading')
    return column(
      <div className="flex flex-col items-center gap-3" data-testid="sidebar-skeleton">
        {[0, 1].map((i) => <span key={`a${i}`} className="size-11 animate-pulse rounded-full bg-white/15" />)}
        {[0, 1, 2].map((i) => <span key={`i${i}`} className="size-10 animate-pulse rounded-lg bg-white/10" />)}
      </div>,
    );
  const retry = (label: string, testId: string) => (
    <button type="button" className="rounded px-1 py-0.5 text-[11px] underline" onClick={() => void load(selectedTeamId)} data-testid={testId}>
      {label}
    </button>
  );
  if (status === 'error')
    return column(
      <div className="flex flex-col items-center gap-1 px-1 text-center text-[11px]" data-testid="sidebar-error" title={error ?? undefined}>
        <span>{t('sidebar.loadFailed')}</span>
        {retry(t('sidebar.retry'), 'sidebar-retry')}
      </div>,
    );
  if (!team)
    return column(
      <div className="flex flex-col items-center gap-1 px-1 text-center text-[11px]" data-testid="sidebar-no-team">
        <span>{t('sidebar.noTeam')}</span>
        {retry(t('sidebar.reload'), 'sidebar-reload')}
      </div>,
    );

  const myName = user?.name?.trim();
  const teamTip = otherTenantUnread ? `${team.name}\n${t('sidebar.otherTenantUnread')}` : team.name;
  return column(
    <>
      <Tip text={teamTip} testId="sidebar-team-tip">
        <button type="button" className="relative" aria-label={teamTip} onClick={onOpenTeamPanel} data-testid="sidebar-team">
          <HeadAvatar avatarId={team.avatarId} fallbackText={team.shortName} fallbackBackground={TEAM_FALLBACK_BACKGROUND} sizeClass="size-11" testIdPrefix="sidebar-team-avatar" />
          <RoleBadge role={team.role} testId="sidebar-team-role" />
          {otherTenantUnread ? <span className="absolute -right-0.5 -top-0.5 size-2.5 rounded-full bg-red-500" data-testid="sidebar-other-unread" /> : null}
        </button>
      </Tip>
      <Tip text={t('sidebar.me')} testId="sidebar-me-tip">
        <button type="button" aria-label={t('sidebar.me')} onClick={() => onNavigate('messages', { self: '1' })} data-testid="sidebar-me">
          <HeadAvatar avatarId={user?.avatarId} fallbackText={myName ? myName.charAt(0) : '我'} sizeClass="size-9" testIdPrefix="sidebar-me-avatar" />
        </button>
      </Tip>
      <div className="my-1 h-px w-8" style={{ background: sidebarPalette.border }} />
      {NAV_ITEMS.map((item) => {
        const active = item.id === view;
        return (
          <SidebarItem
            key={item.id}
            tip={t(item.labelKey)}
            tipTestId={`sidebar-nav-${item.id}-tip`}
            active={active}
            className="relative"
            onClick={() => onNavigate(item.id)}
            data-testid={`sidebar-nav-${item.id}`}
          >
            {NAV_ICONS[item.kind]}
            <span>{t(item.labelKey)}</span>
            <CountBadge count={byNav[item.id]} className="absolute -right-1 -top-1" testId={`sidebar-nav-${item.id}-badge`} />
          </SidebarItem>
        );
      })}
      <SidebarMiniApps activeId={view === 'nubo' ? nuboId : null} onOpen={(id) => onNavigate('nubo', { nuboId: id })} />
    </>,
  );
}
