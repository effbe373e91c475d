// The right panel of the user's personal rooms: a strip of tabs (home, the host's tabs, mini-app tabs)
// over the chosen tab. The home tab is the user's own profile card.
import { clsx } from 'clsx';
import { X } from 'lucide-react';
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { HomeProfileCard } from './HomeProfileCard';
import { extraTabId, firstActiveTab, HOME_TAB, keepExisting, nuboTabId, reportOf, touchRecent, type TabSeed } from './home-tabs';
import type { HostUser } from './profile-rules';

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

const NO_TABS: readonly HomeTabSpec[] = [];

export function PersonalHome({
  onClose, currentUser, extraTabs = NO_TABS, activeExtraTabId, onExtraTabActivate, nuboTabs = NO_TABS, activeNuboTabId, onNuboTabActivate, onNuboTabCloseById, tabOrderSeed,
}: PersonalHomeProps) {
  const { t } = useTranslation('tenant');
  const tabs = useMemo(
    () => [
      { id: HOME_TAB, label: t('personalHome.tabs.home'), icon: null as ReactNode, content: null as ReactNode, closable: false },
      ...extraTabs.map((tab) => ({ ...tab, id: extraTabId(tab.id), closable: false })),
      ...nuboTabs.map((tab) => ({ ...tab, id: nuboTabId(tab.id), closable: !!onNuboTabCloseById })),
    ],
    [t, extraTabs, nuboTabs, onNuboTabCloseById],
  );
  const ids = useMemo(() => tabs.map((tab) => tab.id), [tabs]);
  const [active, setActive] = useState(() => firstActiveTab({ seed: tabOrderSeed, activeExtraTabId, activeNuboTabId }));
  const [recent, setRecent] = useState<string[]>(() => (tabOrderSeed?.tabIds ?? []).filter((id) => id !== HOME_TAB));

  // The host moved to another of its tabs: it becomes active and moves up in the recent order.
  useEffect(() => {
    const id = activeExtraTabId ? extraTabId(activeExtraTabId) : activeNuboTabId ? nuboTabId(activeNuboTabId) : null;
    if (!id) return;
    setActive(id);
    setRecent((current) => touchRecent(current, id));
  }, [activeExtraTabId, activeNuboTabId]);
  // A tab that went away gives way to home.
  useEffect(() => {
    const kept = keepExisting(active, recent, ids);
    if (kept.active !== active) setActive(kept.active);
    if (kept.recent.length !== recent.length) setRecent(kept.recent);
  }, [ids]);

  const choose = (id: string) => {
    setActive(id);
    setRecent((current) => touchRecent(current, id));
    // A host tab is reported with no mini-app tab, a mini-app tab with no host tab, home with neither.
    const report = reportOf(id);
    onExtraTabActivate?.(report.extra);
    onNuboTabActivate?.(report.nubo);
  };
  const close = (id: string) => {
    const { nubo } = reportOf(id);
    if (nubo === null) return;
    setActive(HOME_TAB);
    setRecent((current) => current.filter((tab) => tab !== id));
    onNuboTabCloseById?.(nubo);
  };
  const current = tabs.find((tab) => tab.id === active) ?? tabs[0]!;

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="personal-home" data-active-tab={current.id}>
      <div className="flex shrink-0 items-center border-b bg-white" role="tablist" aria-label={t('personalHome.actions.allTabs')}>
        <div className="flex min-w-0 flex-1 overflow-x-auto">
          {tabs.map((tab) => (
            <span key={tab.id} className="flex shrink-0 items-center">
              <button
                type="button"
                role="tab"
                aria-selected={tab.id === current.id}
                className={clsx('flex items-center gap-1 whitespace-nowrap px-3 py-2 text-sm', tab.id === current.id ? 'border-b-2 border-blue-500 font-medium text-blue-600' : 'text-slate-600 hover:text-slate-900')}
                onClick={() => choose(tab.id)}
                data-testid={`personal-home-tab-${tab.id}`}
              >
                {tab.icon}
                {tab.label}
              </button>
              {tab.closable && (
                <button type="button" aria-label={t('personalHome.actions.close')} className="rounded p-0.5 text-slate-400 hover:text-slate-700" onClick={() => close(tab.id)}>
                  <X className="size-3" />
                </button>
              )}
            </span>
          ))}
        </div>
        {onClose && (
          <button type="button" aria-label={t('personalHome.actions.close')} title={t('personalHome.actions.close')} className="shrink-0 px-2 py-2 text-slate-500 hover:text-slate-800" onClick={onClose}>
            <X className="size-4" />
          </button>
        )}
      </div>
      <div className="min-h-0 flex-1 overflow-auto bg-slate-50">{current.id === HOME_TAB ? <HomeProfileCard currentUser={currentUser ?? null} /> : current.content}</div>
    </div>
  );
}
