// The right panel of a chat window: a strip of tabs (the room type's own panel, the five filter tabs, the
// open mini-apps) over the chosen tab's content. Tabs that do not fit go whole into the "all tabs" menu,
// the shown one always stays in the strip. The page remembers the tab per room, so a panel opened again
// comes back where the agent left it.
import { AdaptiveTabStrip } from '@/ui/AdaptiveTabStrip';
import { recentAfterActivate } from '@/ui/adaptive-tab-rules';
import { X } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { ChatRoom } from '@/data/records';
import type { RightPanelKind } from '../window/right-panel';
import { badgeText } from '@/desktop/unread/unread-rules';
import { FilterPanel } from './FilterPanel';
import { OwnPanel } from './OwnPanel';
import { activeTabOf, isNewChoice, keptTab, ownPageOf, panelTabs, type MiniAppTab, type PanelSeed, type PanelTab } from './panel-tabs';

const NO_APPS: readonly MiniAppTab[] = [];

export interface RightPanelHostProps {
  roomId: string;
  room: ChatRoom | undefined;
  kind: RightPanelKind;
  /** The tab the window opened the panel on (the filter entry opens the photo tab). */
  seed?: PanelSeed;
  /** The tab the page remembers for the room: a tab of the strip, or a page of the team home ("settings"). */
  rememberedTab?: string;
  /** Another tab is shown; the page remembers it for the room. */
  onTabChange?(tab: string): void;
  miniApps?: readonly MiniAppTab[];
  onCloseMiniApp?(appId: string): void;
  renderMiniApp?(appId: string): ReactNode;
  /** The own tab's content when the host gives it (a task's details). */
  ownPanel?: ReactNode;
  onClose(): void;
}

export function RightPanelHost({ roomId, room, kind, seed, rememberedTab, onTabChange, miniApps = NO_APPS, onCloseMiniApp, renderMiniApp, ownPanel, onClose }: RightPanelHostProps) {
  const { t } = useTranslation('chat');
  const tabs = useMemo(() => panelTabs(kind, miniApps), [kind, miniApps]);
  const ownAndFilters = useMemo(() => tabs.filter((tab) => tab.kind !== 'miniApp'), [tabs]);
  const appTabs = useMemo(() => tabs.filter((tab) => tab.kind === 'miniApp'), [tabs]);
  const [active, setActive] = useState(() => activeTabOf(tabs, { seed, remembered: rememberedTab }));
  // The tabs last shown, most recent first: the strip keeps them beside the own tab while there is room.
  const [recent, setRecent] = useState<string[]>([]);

  // A new seed (the toggle, the filter entry, a mini-app opened) chooses again in the same render, so the chosen
  // tab is drawn at once rather than after a first drawing of the one before; a tab that went away gives way to
  // the own panel.
  const [seedSeen, setSeedSeen] = useState(seed);
  if (seedSeen !== seed) {
    setSeedSeen(seed);
    setActive(activeTabOf(tabs, { seed, remembered: rememberedTab }));
  }
  useEffect(() => setActive((current) => keptTab(tabs, current)), [tabs]);
  // The page named another tab for the room (the team's home page was asked for while the panel was
  // open): it shows. What the panel itself reported comes back unchanged and moves nothing.
  const previousRemembered = useRef(rememberedTab);
  useEffect(() => {
    if (previousRemembered.current === rememberedTab) return;
    previousRemembered.current = rememberedTab;
    setActive((current) => (isNewChoice(tabs, current, rememberedTab) ? activeTabOf(tabs, { remembered: rememberedTab }) : current));
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a new remembered tab moves the choice; the tabs are read as they are then.
  }, [rememberedTab]);

  const label = (tab: PanelTab) =>
    tab.kind === 'own' ? t(`rightPanel.tooltips.${tab.panel}`) : tab.kind === 'filter' ? t(`filter.tabs.${tab.filter}`) : tab.title;
  const current = tabs.find((tab) => tab.id === active) ?? tabs[0]!;
  const report = useRef(onTabChange);
  report.current = onTabChange;
  // The team home's own pages are remembered like the strip's tabs (one callback for the panel's life, so
  // the administration it holds is not drawn again for it).
  const reportPage = useCallback((page: string) => report.current?.(page), []);
  useEffect(() => {
    if (isNewChoice(tabs, current.id, rememberedTab)) report.current?.(current.id);
    setRecent((ids) => recentAfterActivate(ids, current.id, tabs[0]?.id));
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a choice is reported when it changes, not when the tabs or the remembered tab do.
  }, [current.id]);
  // A mini-app may be asked first and stay; once its tab goes, the panel falls back to the own tab.
  const closeMiniApp = (tab: PanelTab) => {
    if (tab.kind === 'miniApp') onCloseMiniApp?.(tab.appId);
  };

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="right-panel" data-active-tab={current.id}>
      <div className="flex shrink-0 items-center border-b bg-white">
        {/* Mini-app tabs come last and stay listed (in the strip or its menu) however rarely they are shown. */}
        <AdaptiveTabStrip
          className="min-w-0 flex-1"
          nativeTabs={ownAndFilters}
          trailingTabs={appTabs}
          activeTabId={current.id}
          recentTabIds={recent}
          onSelect={(tab) => setActive(tab.id)}
          onClose={closeMiniApp}
          canClose={(tab) => tab.kind === 'miniApp'}
          getLabel={label}
          getBadge={(tab) => (tab.kind === 'miniApp' ? <MiniAppBadge unread={tab.unread} dot={tab.dot} /> : null)}
          getTestId={(tab) => `right-panel-tab-${tab.id}`}
          labelClassName="inline-block max-w-[8rem] truncate align-bottom"
          overflowLabel={t('rightPanel.actions.allTabs')}
          closeLabel={t('rightPanel.actions.close')}
          stripTestId="right-panel-tabs"
        />
        <button type="button" className="shrink-0 px-2 py-2 text-slate-500 hover:text-slate-800" aria-label={t('rightPanel.actions.close')} title={t('rightPanel.actions.close')} onClick={onClose} data-testid="chat-window-panel-close">
          <X className="size-4" />
        </button>
      </div>
      <div className="min-h-0 flex-1 overflow-auto">
        {current.kind === 'own' && ownPanel}
        {current.kind === 'own' && !ownPanel && <OwnPanel kind={current.panel} roomId={roomId} room={room} page={ownPageOf(kind, tabs, rememberedTab)} onPageChange={onTabChange ? reportPage : undefined} onClose={onClose} />}
        {current.kind === 'filter' && <FilterPanel key={current.filter} roomId={roomId} tab={current.filter} />}
        {current.kind === 'miniApp' && renderMiniApp?.(current.appId)}
      </div>
    </div>
  );
}

/** A mini-app tab's unread state: its count when above 0, else a dot when it asks for one. */
function MiniAppBadge({ unread, dot }: { unread?: number; dot?: boolean }) {
  const count = badgeText(unread ?? 0);
  if (!count && !dot) return null;
  return (
    <span className="ml-1 inline-flex min-w-4 items-center justify-center rounded-full bg-red-500 px-1 text-[10px] leading-4 text-white" data-testid="right-panel-tab-unread" data-unread={unread ?? 0}>
      {count || '●'}
    </span>
  );
}
