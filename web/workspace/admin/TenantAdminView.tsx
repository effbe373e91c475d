// The team's administration panel: the tabs the user may see, with the tabs its container hands in (its
// own tabs and mini-app tabs), in a strip that fits its width, over the chosen tab's page. A tab the user
// may not see (asked for by address) gives the team's home tab, and its page is never mounted, so nothing
// is asked of the backend for it.
import { Maximize2, Minimize2, X } from 'lucide-react';
import { memo, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { cn } from '@/ui/cn';
import { AdaptiveTabStrip } from '@/ui/AdaptiveTabStrip';
import { recentAfterActivate, recentAfterClose, recentWithSeed } from '@/ui/adaptive-tab-rules';
import { extraTabId, LEGACY_NUBO_TAB, nuboTabId, reportOf, type TabSeed } from '@/workspace/home/home-tabs';
import { useHostActivation } from '@/workspace/home/use-host-activation';
import { ADMIN_PAGES } from './admin-pages';
import { ADMIN_TAB_IDS, allowedTabs, shownTabOf, type AdminTabId } from './admin-tabs';
import { prefetchServiceSettings } from './pages/service/service-cache';
import { useAdminTeam, usePrivilege } from './use-admin-team';

/** A tab the container hands in: its own tab, or a mini-app's. */
export interface AdminHostTab {
  id: string;
  label: string;
  icon?: ReactNode;
  content: ReactNode;
}

export type PanelWidthPreference = 'large' | 'medium';

export interface TenantAdminViewProps {
  tenantId?: string;
  /** The tab asked for (by the container or an address); the panel's own choice when absent. */
  activeTab?: string;
  defaultActiveTab?: string;
  onTabChange?(tab: AdminTabId): void;
  onClose?(): void;
  hideCloseButton?: boolean;
  rightPanelEmbedded?: boolean;
  extraTabs?: readonly AdminHostTab[];
  activeExtraTabId?: string | null;
  onExtraTabActivate?(id: string | null): void;
  /** A single mini-app tab of older containers, and its label. */
  nuboTab?: ReactNode;
  nuboTabLabel?: string;
  nuboTabKey?: string;
  onNuboTabClose?(): void;
  nuboTabs?: readonly AdminHostTab[];
  activeNuboTabId?: string | null;
  onNuboTabActivate?(id: string | null): void;
  onNuboTabCloseById?(id: string): void;
  /** The width the chat window gives its right panel; the button shows only with its change callback. */
  panelWidthPreference?: PanelWidthPreference;
  onPanelWidthPreferenceChange?(preference: PanelWidthPreference): void;
  tabOrderSeed?: TabSeed;
}

interface FrameTab {
  id: string;
  label: ReactNode;
  icon?: ReactNode;
  content?: ReactNode;
  closable?: boolean;
}

const NO_TABS: readonly AdminHostTab[] = [];
const LEGACY_ID = nuboTabId(LEGACY_NUBO_TAB);
const isHostTab = (id: string | undefined): id is string => !!id && (id.startsWith('extra:') || id.startsWith('nubo:'));

// Drawn again only when its own inputs or what it reads change: the chat window around it redraws on every
// change of the room and its messages, which says nothing new to the panel.
export const TenantAdminView = memo(function TenantAdminView(props: TenantAdminViewProps) {
  const {
    tenantId, activeTab, defaultActiveTab = 'settings', onTabChange, onClose, hideCloseButton = false, rightPanelEmbedded, extraTabs = NO_TABS, activeExtraTabId,
    onExtraTabActivate, nuboTab, nuboTabLabel = 'Nubo', nuboTabKey, onNuboTabClose, nuboTabs = NO_TABS, activeNuboTabId, onNuboTabActivate, onNuboTabCloseById,
    panelWidthPreference, onPanelWidthPreferenceChange, tabOrderSeed,
  } = props;
  const { t } = useTranslation('tenant');
  const team = useAdminTeam(tenantId);
  const privilege = usePrivilege(team);
  const allowed = useMemo(() => allowedTabs(privilege, team.role), [privilege, team.role]);
  const tabs = useMemo<FrameTab[]>(() => ADMIN_TAB_IDS.filter((id) => allowed.includes(id) && ADMIN_PAGES[id]).map((id) => ({ id, label: t(`tenantManagement.tabs.${id}`) })), [allowed, t]);
  const hostTabs = useMemo<FrameTab[]>(
    () => [
      ...extraTabs.map((tab) => ({ ...tab, id: extraTabId(tab.id) })),
      ...(nuboTab !== undefined ? [{ id: LEGACY_ID, label: nuboTabLabel, content: nuboTab, closable: !!onNuboTabClose }] : []),
      ...nuboTabs.map((tab) => ({ ...tab, id: nuboTabId(tab.id), closable: !!onNuboTabCloseById })),
    ],
    [extraTabs, nuboTab, nuboTabLabel, onNuboTabClose, nuboTabs, onNuboTabCloseById],
  );

  const seedTab = tabOrderSeed?.activeTabId || tabOrderSeed?.tabIds?.[0];
  const [own, setOwn] = useState<string>(() => (seedTab && !isHostTab(seedTab) ? seedTab : defaultActiveTab));
  const shown = shownTabOf(activeTab ?? own, tabs.map((tab) => tab.id));
  // The container's tab shown instead of the native one (null: the native tab shows).
  const [hosted, setHosted] = useState<string | null>(() =>
    isHostTab(seedTab) ? seedTab : activeExtraTabId ? extraTabId(activeExtraTabId) : activeNuboTabId ? nuboTabId(activeNuboTabId) : nuboTabKey ? LEGACY_ID : null,
  );
  const hostedTab = hostTabs.find((tab) => tab.id === hosted);
  const shownId = hostedTab?.id ?? shown;
  const anchor = tabs[0]?.id;
  const [recent, setRecent] = useState<string[]>(() => recentWithSeed([shownId, ...hostTabs.map((tab) => tab.id)], tabOrderSeed?.tabIds ?? [], 'settings'));
  // The strip lists only the container's tabs among the recent ids: one handed in joins them at the end, one
  // taken away leaves them.
  useEffect(() => {
    const ids = hostTabs.map((tab) => tab.id);
    setRecent((current) => {
      const kept = current.filter((id) => !isHostTab(id) || ids.includes(id));
      const added = ids.filter((id) => !kept.includes(id));
      return added.length || kept.length !== current.length ? [...kept, ...added] : current;
    });
  }, [hostTabs]);

  // A controlling container is told when the tab it asked for was replaced.
  useEffect(() => {
    if (activeTab !== undefined && activeTab !== shown && privilege !== undefined) onTabChange?.(shown);
  }, [activeTab, shown, privilege, onTabChange]);
  // The container moved to one of its tabs: it shows and moves up in the recent order.
  useHostActivation(activeExtraTabId, activeNuboTabId, (id) => {
    setHosted(id);
    setRecent((current) => recentAfterActivate(current, id, anchor));
  });
  // The container asked for a native tab: it shows, unless it keeps one of its own tabs active.
  useEffect(() => {
    if (activeTab !== undefined && !activeExtraTabId && !activeNuboTabId) setHosted(null);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a new native tab moves the choice.
  }, [activeTab]);

  // The service tab's settings are read ahead for a user known to administer the team: once the member list
  // says so, when the team changes (unless the tab already shows), and whenever the pointer or the keyboard
  // comes to the tab. A guess from the team role is not enough: a plain member's address must ask nothing.
  const administers = privilege === 'Owner' || privilege === 'Manager';
  const readAhead = () => administers && prefetchServiceSettings(team);
  const shownNow = useRef(shownId);
  shownNow.current = shownId;
  const teamNow = useRef(team);
  teamNow.current = team;
  const selfKey = team.selfIds.join(',');
  useEffect(() => {
    if (administers && shownNow.current !== 'service') prefetchServiceSettings(teamNow.current);
  }, [administers, team.serviceNumberId, selfKey]);

  const select = (tab: FrameTab) => {
    setRecent((ids) => recentAfterActivate(ids, tab.id, anchor));
    const report = reportOf(tab.id);
    onExtraTabActivate?.(report.extra);
    onNuboTabActivate?.(report.nubo);
    if (isHostTab(tab.id)) return setHosted(tab.id);
    setHosted(null);
    if (activeTab === undefined) setOwn(tab.id);
    onTabChange?.(tab.id as AdminTabId);
  };
  const close = (tab: FrameTab) => {
    setRecent((ids) => recentAfterClose(ids, tab.id));
    setHosted(null);
    if (activeTab === undefined) setOwn('settings');
    else onTabChange?.('settings');
    onNuboTabActivate?.(null);
    if (tab.id === LEGACY_ID) onNuboTabClose?.();
    else onNuboTabCloseById?.(reportOf(tab.id).nubo ?? '');
  };
  const testIdOf = (tab: FrameTab) => (tab.id.startsWith('nubo:') ? `tenant-management-tab-nubo-${reportOf(tab.id).nubo}` : `tenant-management-tab-${tab.id.replace(':', '-')}`);
  const Page = ADMIN_PAGES[shown];
  const large = panelWidthPreference === 'large';
  const widthLabel = t(large ? 'tenantManagement.actions.narrowPanel' : 'tenantManagement.actions.widenPanel');

  return (
    <div
      className={cn('tenant-management flex h-full min-h-0 flex-col bg-white', rightPanelEmbedded && 'tenant-management--right-panel-embedded')}
      data-testid="tenant-management"
      data-active-tab={shownId}
      data-privilege={privilege ?? 'unknown'}
    >
      <div className="flex shrink-0 items-center border-b">
        <AdaptiveTabStrip
          className="min-w-0 flex-1"
          nativeTabs={tabs}
          dynamicTabs={hostTabs}
          activeTabId={shownId}
          recentTabIds={recent}
          onSelect={select}
          onClose={close}
          canClose={(tab) => !!tab.closable}
          onIntent={(tab) => tab.id === 'service' && readAhead()}
          getLabel={(tab) => tab.label}
          getIcon={(tab) => tab.icon}
          getTestId={testIdOf}
          getCloseTestId={(tab) => (tab.id.startsWith('nubo:') ? `tenant-management-tab-nubo-close-${reportOf(tab.id).nubo}` : undefined)}
          overflowLabel={t('tenantManagement.actions.allTabs')}
          closeLabel={t('tenantManagement.actions.close')}
          stripTestId="tenant-management-tabs"
        />
        {panelWidthPreference && onPanelWidthPreferenceChange ? (
          <div role="group" aria-label={t('tenantManagement.actions.panelWidth')} className="flex shrink-0">
            <button
              type="button"
              aria-label={widthLabel}
              title={widthLabel}
              className="px-2 py-2 text-slate-500 hover:text-slate-800"
              onClick={() => onPanelWidthPreferenceChange(large ? 'medium' : 'large')}
              data-testid="tenant-management-panel-width"
              data-preference={panelWidthPreference}
            >
              {large ? <Minimize2 className="size-4" /> : <Maximize2 className="size-4" />}
            </button>
          </div>
        ) : null}
        {onClose && !hideCloseButton ? (
          <button type="button" aria-label={t('tenantManagement.actions.close')} title={t('tenantManagement.actions.close')} className="shrink-0 px-2 py-2 text-slate-500 hover:text-slate-800" onClick={onClose}>
            <X className="size-4" />
          </button>
        ) : null}
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto [scrollbar-gutter:stable]" data-testid="tenant-management-page">
        {hostedTab ? <div className="h-full">{hostedTab.content}</div> : Page ? <Page key={`${shown}:${team.tenantId}`} team={team} /> : null}
      </div>
    </div>
  );
});
