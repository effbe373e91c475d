// The team panel: slides in from the left over a dimmed window. The current team with its two ways
// into the team chat, the other teams to switch to, and the menu (settings, help, logout). Closing it
// forgets the expanded menu, its dialogs and errors (they live in its content, which unmounts).
import { Bug, ChevronDown, ChevronRight, Database, HelpCircle, Info, LogOut, RefreshCw, UserPlus, X } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Drawer } from 'vaul';
import { DesktopSettingsEntry } from '@/desktop/settings/DesktopSettingsEntry';
import { frameSizes, sidebarPalette } from '@/ui/tokens';
import { AboutDialog } from './AboutDialog';
import { HeadAvatar } from '@/ui/HeadAvatar';
import { joinedTeamId } from './join-team';
import { JoinTeamDialog } from './JoinTeamDialog';
import { LogoutDialog } from './LogoutDialog';
import { ReportIssueDialog } from './ReportIssueDialog';
import { CountBadge, RoleBadge } from './Sidebar';
import { TEAM_FALLBACK_BACKGROUND, type SidebarTeam } from './sidebar-rules';
import { useSidebarStore } from './sidebar-store';
import { layer } from '@/ui/layers';
import { cn } from '@/ui/cn';

export interface TeamSwitcherDrawerProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  accountId: string | null;
  onSwitchTeam(teamId: string): void;
  onOpenTeamChat(expandHome: boolean): void;
  onLogout(): Promise<void>;
  /** Offered when the frame has the database inspector. */
  onOpenDbInspector?: () => void;
  /** Asks the backend for a newer version (after the drawer has closed). */
  onCheckUpdates(): void;
}

const menuItem = 'flex w-full items-center gap-2 rounded-md px-3 py-2 text-left text-sm text-slate-700 hover:bg-slate-100';

export function TeamSwitcherDrawer(props: TeamSwitcherDrawerProps) {
  // No swipe to close (handle-only, and the panel has no handle): the drawer library reads a release
  // while the panel still slides in as a swipe back out, so a click that came during the slide (a
  // quick user, a busy machine drawing late) closed the panel and the dialog it had just opened.
  // The panel closes by its button, the backdrop and Escape.
  return (
    <Drawer.Root open={props.open} onOpenChange={props.onOpenChange} direction="left" handleOnly>
      <Drawer.Portal>
        <Drawer.Overlay className={cn('fixed inset-0 bg-black/40', layer.drawer)} data-testid="drawer-backdrop" />
        <Drawer.Content
          className={cn('fixed bottom-0 left-0 top-0 flex flex-col bg-white shadow-xl outline-none', layer.drawer)}
          style={{ width: frameSizes.switcherPanelWidth }}
          data-testid="drawer"
          aria-describedby={undefined}
        >
          <DrawerBody {...props} />
        </Drawer.Content>
      </Drawer.Portal>
    </Drawer.Root>
  );
}

function TeamRow({ team, onClick }: { team: SidebarTeam; onClick(): void }) {
  const { t } = useTranslation('layout');
  return (
    <button type="button" className="flex w-full items-center gap-3 rounded-md px-3 py-2 text-left hover:bg-slate-100" onClick={onClick} data-testid={`drawer-team-${team.id}`}>
      <span className="relative">
        <HeadAvatar avatarId={team.avatarId} fallbackText={team.shortName} fallbackBackground={TEAM_FALLBACK_BACKGROUND} sizeClass="size-10" />
        <RoleBadge role={team.role} />
      </span>
      <span className="min-w-0 flex-1">
        <span className="block truncate text-sm font-medium text-slate-900">{team.name}</span>
        <span className="block text-xs text-slate-500">{t(`switcher.roles.${team.role}`)}</span>
      </span>
      <CountBadge count={team.unreadCount} testId={`drawer-team-${team.id}-unread`} />
    </button>
  );
}

function DrawerBody({ onOpenChange, accountId, onSwitchTeam, onOpenTeamChat, onLogout, onOpenDbInspector, onCheckUpdates }: TeamSwitcherDrawerProps) {
  const { t } = useTranslation('layout');
  const teams = useSidebarStore((s) => s.teams);
  const selectedTeamId = useSidebarStore((s) => s.selectedTeamId);
  const [helpOpen, setHelpOpen] = useState(false);
  const [aboutOpen, setAboutOpen] = useState(false);
  const [logoutOpen, setLogoutOpen] = useState(false);
  const [joinOpen, setJoinOpen] = useState(false);
  const [joinFailed, setJoinFailed] = useState(false);
  const [reportOpen, setReportOpen] = useState(false);
  const [loggingOut, setLoggingOut] = useState(false);
  const current = teams.find((team) => team.id === selectedTeamId) ?? null;
  const others = teams.filter((team) => team.id !== selectedTeamId);

  const onJoined = (result: unknown) => {
    const teamId = joinedTeamId(result);
    setJoinFailed(!teamId);
    if (teamId) onSwitchTeam(teamId);
  };
  const joinButton = (
    <button type="button" className="flex items-center gap-1 text-xs text-sky-700 hover:underline" onClick={() => setJoinOpen(true)} data-testid="drawer-join">
      <UserPlus size={14} />
      {t('joinTeam.entry')}
    </button>
  );

  const confirmLogout = async () => {
    setLoggingOut(true);
    await onLogout();
    onOpenChange(false);
  };

  return (
    <>
      <div className="px-4 pb-4 pt-3 text-white" style={{ background: sidebarPalette.headerGradient }} data-testid="drawer-current-team">
        <div className="flex items-center justify-between">
          <Drawer.Title className="text-sm font-medium">{t('switcher.currentTeam')}</Drawer.Title>
          <button type="button" aria-label={t('about.close')} onClick={() => onOpenChange(false)} data-testid="drawer-close">
            <X size={18} />
          </button>
        </div>
        {current ? (
          <>
            <div className="mt-3 flex items-center gap-3">
              <span className="relative">
                <HeadAvatar avatarId={current.avatarId} fallbackText={current.shortName} fallbackBackground={TEAM_FALLBACK_BACKGROUND} sizeClass="size-12" />
                <RoleBadge role={current.role} />
              </span>
              <span className="min-w-0 flex-1">
                <span className="block truncate font-semibold" data-testid="drawer-current-team-name">{current.name}</span>
                <span className="block text-xs opacity-80">{t(`switcher.roles.${current.role}`)}</span>
              </span>
              <CountBadge count={current.unreadCount} testId="drawer-current-team-badge" />
            </div>
            <div className="mt-3 flex flex-col gap-1.5">
              {[false, true].map((expandHome) => (
                <button
                  key={String(expandHome)}
                  type="button"
                  className="rounded-md bg-white/15 px-3 py-1.5 text-left text-xs hover:bg-white/25"
                  onClick={() => {
                    onOpenTeamChat(expandHome);
                    onOpenChange(false);
                  }}
                  data-testid={expandHome ? 'drawer-open-team-home' : 'drawer-open-team-chat'}
                >
                  {t(expandHome ? 'switcher.openTeamHome' : 'switcher.openTeamChat')}
                </button>
              ))}
            </div>
          </>
        ) : null}
      </div>

      <div className="flex-1 overflow-y-auto px-2 py-3">
        {others.length > 0 ? (
          <>
            <div className="flex items-center justify-between px-3 pb-1">
              <span className="text-xs font-medium text-slate-500">{t('switcher.otherTeams')}</span>
              {joinButton}
            </div>
            {others.map((team) => (
              <TeamRow key={team.id} team={team} onClick={() => onSwitchTeam(team.id)} />
            ))}
          </>
        ) : (
          <div className="flex flex-col items-center gap-1 px-3 py-4 text-center" data-testid="drawer-no-other-teams">
            <span className="text-sm font-medium text-slate-700">{t('joinTeam.emptyTitle')}</span>
            <span className="text-xs text-slate-500">{t('joinTeam.emptyDescription')}</span>
            {joinButton}
          </div>
        )}
      </div>

      <div className="border-t border-slate-200 px-2 py-2" data-testid="drawer-menu">
        {joinFailed ? (
          <p className="px-3 py-1 text-sm text-red-600" role="alert" data-testid="drawer-join-error">
            {t('joinTeam.error.unknown')}
          </p>
        ) : null}
        <DesktopSettingsEntry accountId={accountId} tenantId={selectedTeamId} />
        <button type="button" className={menuItem} onClick={() => setReportOpen(true)} data-testid="drawer-report-issue">
          <Bug size={16} />
          {t('switcher.reportIssue')}
        </button>
        <button type="button" className={menuItem} onClick={() => setHelpOpen((v) => !v)} data-testid="drawer-help">
          <HelpCircle size={16} />
          <span className="flex-1">{t('switcher.help')}</span>
          {helpOpen ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
        </button>
        {helpOpen ? (
          <div className="pl-5">
            <button
              type="button"
              className={menuItem}
              onClick={() => {
                onOpenChange(false);
                onCheckUpdates();
              }}
              data-testid="drawer-check-updates"
            >
              <RefreshCw size={16} />
              {t('switcher.checkUpdates')}
            </button>
            <button type="button" className={menuItem} onClick={() => setAboutOpen(true)} data-testid="drawer-about">
              <Info size={16} />
              {t('switcher.about')}
            </button>
            {onOpenDbInspector ? (
              <button
                type="button"
                className={menuItem}
                onClick={() => {
                  onOpenDbInspector();
                  onOpenChange(false);
                }}
                data-testid="drawer-sqlite-debug"
              >
                <Database size={16} />
                {t('switcher.sqliteDebug')}
              </button>
            ) : null}
          </div>
        ) : null}
        <button type="button" className={menuItem} onClick={() => setLogoutOpen(true)} data-testid="drawer-logout">
          <LogOut size={16} />
          {t('switcher.logout')}
        </button>
      </div>
      <AboutDialog open={aboutOpen} onOpenChange={setAboutOpen} />
      <JoinTeamDialog open={joinOpen} onOpenChange={setJoinOpen} onJoined={onJoined} />
      <ReportIssueDialog open={reportOpen} onOpenChange={setReportOpen} />
      <LogoutDialog open={logoutOpen} onOpenChange={setLogoutOpen} onConfirm={() => void confirmLogout()} busy={loggingOut} />
    </>
  );
}
