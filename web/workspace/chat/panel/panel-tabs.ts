// The tabs of a chat window's right panel: the room type's own panel first, then the five filter tabs,
// then the mini-app tabs opened from the header (the only ones that close). Which tab shows follows the
// seed the window opened the panel with, and falls back to the own panel when a tab goes away.
import type { RightPanelKind } from '../window/right-panel';

export const FILTER_TABS = ['photo', 'video', 'link', 'file', 'todo'] as const;
export type FilterTab = (typeof FILTER_TABS)[number];

export type PanelTab =
  | { id: string; kind: 'own'; panel: RightPanelKind }
  | { id: string; kind: 'filter'; filter: FilterTab }
  | { id: string; kind: 'miniApp'; appId: string; title: string };

export interface MiniAppTab {
  appId: string;
  title: string;
}

/** What the window asks for when it opens the panel: a tab to show, or tabs of which the first shows. */
export interface PanelSeed {
  activeTab?: string;
  tabs?: string[];
}

export const filterTabId = (filter: FilterTab): string => `filter:${filter}`;
export const miniAppTabId = (appId: string): string => `app:${appId}`;

export function panelTabs(panel: RightPanelKind, miniApps: readonly MiniAppTab[] = []): PanelTab[] {
  return [
    { id: panel, kind: 'own', panel },
    ...FILTER_TABS.map((filter): PanelTab => ({ id: filterTabId(filter), kind: 'filter', filter })),
    ...miniApps.map((app): PanelTab => ({ id: miniAppTabId(app.appId), kind: 'miniApp', appId: app.appId, title: app.title })),
  ];
}

/**
 * The tab to show: the seed's active tab, else the seed's first tab, else the active filter tab, else the
 * active mini-app tab, else the first own tab; a named tab that is not among the tabs is passed over.
 */
export function activeTabOf(tabs: readonly PanelTab[], choice: { seed?: PanelSeed; activeFilter?: string; activeMiniApp?: string }): string {
  const ids = new Set(tabs.map((t) => t.id));
  const candidates = [choice.seed?.activeTab, choice.seed?.tabs?.[0], choice.activeFilter, choice.activeMiniApp];
  return candidates.find((id): id is string => !!id && ids.has(id)) ?? firstOwnTab(tabs);
}

export function firstOwnTab(tabs: readonly PanelTab[]): string {
  return (tabs.find((t) => t.kind === 'own') ?? tabs[0])?.id ?? '';
}

/** The tab still shown after the tabs changed: the same one while it exists, else the first own tab. */
export function keptTab(tabs: readonly PanelTab[], current: string): string {
  return tabs.some((t) => t.id === current) ? current : firstOwnTab(tabs);
}
