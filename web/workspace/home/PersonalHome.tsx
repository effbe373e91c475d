// The right panel of the user's personal rooms: a strip of tabs (home, the host's tabs, mini-app tabs)
// over the chosen tab. The home tab is the user's own profile card.
import { X } from 'lucide-react';
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { AdaptiveTabStrip } from '@/ui/AdaptiveTabStrip';
import { recentAfterActivate, recentAfterClose, recentWithSeed } from '@/ui/adaptive-tab-rules';
import { HomeProfileCard } from './HomeProfileCard';
import { extraTabId, firstActiveTab, HOME_TAB, keptActive, nuboTabId, reportOf, type TabSeed } from './home-tabs';
import type { HostUser } from './profile-rules';
import { useHostActivation } from './use-host-activation';

export interface HomeTabSpec {
  id: string;
  label: string;
  icon?: ReactNode;
  content: ReactNode;
}

export interface PersonalHomeProps {
  onClose?(): void;
  currentUser?: HostUser | null;
  extraTabs?: readonly HomeTabSpec[];
  activeExtraTabId?: string | null;
  onExtraTabActivate?(id: string | null): void;
  nuboTabs?: readonly HomeTabSpec[];
  activeNuboTabId?: string | null;
  onNuboTabActivate?(id: string | null): void;
  onNuboTabCloseById?(id: string): void;
  tabOrderSeed?: TabSeed;
}

interface ShownTab {
  id: string;
  label: string;
  icon?: ReactNode;
  content?: ReactNode;
}

const NO_TABS: readonly HomeTabSpec[] = [];

export function PersonalHome({
  onClose, currentUser, extraTabs = NO_TABS, activeExtraTabId, onExtraTabActivate, nuboTabs = NO_TABS, activeNuboTabId, onNuboTabActivate, onNuboTabCloseById, tabOrderSeed,
}: PersonalHomeProps) {
  const { t } = useTranslation('tenant');
  const hostTabs = useMemo<ShownTab[]>(() => extraTabs.map((tab) => ({ ...tab, id: extraTabId(tab.id) })), [extraTabs]);
  const fixedTabs = useMemo<ShownTab[]>(() => [{ id: HOME_TAB, label: t('personalHome.tabs.home') }, ...hostTabs], [t, hostTabs]);
  const appTabs = useMemo<ShownTab[]>(() => nuboTabs.map((tab) => ({ ...tab, id: nuboTabId(tab.id) })), [nuboTabs]);
  const ids = useMemo(() => [HOME_TAB, ...hostTabs.map((tab) => tab.id), ...appTabs.map((tab) => tab.id)], [hostTabs, appTabs]);
  const [active, setActive] = useState(() => firstActiveTab({ seed: tabOrderSeed, activeExtraTabId, activeNuboTabId }));
  const [recent, setRecent] = useState<string[]>(() => recentWithSeed([], tabOrderSeed?.tabIds ?? [], HOME_TAB));

  // The host moved to another of its tabs: it becomes active and moves up in the recent order.
  useHostActivation(activeExtraTabId, activeNuboTabId, (id) => {
    setActive(id);
    setRecent((current) => recentAfterActivate(current, id, HOME_TAB));
  });
  // A tab that went away gives way to home.
  useEffect(() => {
    setActive((current) => keptActive(current, ids));
    setRecent((current) => current.filter((id) => ids.includes(id)));
  }, [ids]);

  const choose = (tab: ShownTab) => {
    setActive(tab.id);
    setRecent((current) => recentAfterActivate(current, tab.id, HOME_TAB));
    // A host tab is reported with no mini-app tab, a mini-app tab with no host tab, home with neither.
    const report = reportOf(tab.id);
    onExtraTabActivate?.(report.extra);
    onNuboTabActivate?.(report.nubo);
  };
  const close = (tab: ShownTab) => {
    const { nubo } = reportOf(tab.id);
    if (nubo === null) return;
    setActive(HOME_TAB);
    setRecent((current) => recentAfterClose(current, tab.id));
    onNuboTabCloseById?.(nubo);
  };
  const shown = [...hostTabs, ...appTabs].find((tab) => tab.id === active);

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="personal-home" data-active-tab={shown?.id ?? HOME_TAB}>
      <div className="flex shrink-0 items-center border-b bg-white">
        <AdaptiveTabStrip
          className="min-w-0 flex-1"
          nativeTabs={fixedTabs}
          dynamicTabs={appTabs}
          activeTabId={shown?.id ?? HOME_TAB}
          recentTabIds={recent}
          onSelect={choose}
          {...(onNuboTabCloseById ? { onClose: close, canClose: (tab: ShownTab) => tab.id.startsWith('nubo:') } : {})}
          getLabel={(tab) => tab.label}
          getIcon={(tab) => tab.icon}
          getTestId={(tab) => `personal-home-tab-${tab.id}`}
          overflowLabel={t('personalHome.actions.allTabs')}
          closeLabel={t('personalHome.actions.close')}
          stripTestId="personal-home-tabs"
        />
        {onClose && (
          <button type="button" aria-label={t('personalHome.actions.close')} title={t('personalHome.actions.close')} className="shrink-0 px-2 py-2 text-slate-500 hover:text-slate-800" onClick={onClose}>
            <X className="size-4" />
          </button>
        )}
      </div>
      <div className="min-h-0 flex-1 overflow-auto bg-slate-50">{shown ? shown.content : <HomeProfileCard currentUser={currentUser ?? null} />}</div>
    </div>
  );
}
