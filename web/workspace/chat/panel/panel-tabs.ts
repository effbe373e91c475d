// The tabs of a chat window's right panel: the room type's own panel first, then the five filter tabs,
// then the mini-app tabs opened from the header (the only ones that close). Which tab shows follows the
// seed the window opened the panel with, else the tab the page remembers for the room, and falls back to
// the own panel when a tab goes away.
import type { RightPanelKind } from '../window/right-panel';

export const FILTER_TABS = ['photo', 'video', 'link', 'file', 'todo'] as const;
export type FilterTab = (typeof FILTER_TABS)[number];

export type PanelTab =
  | { id: string; kind: 'own'; panel: RightPanelKind }
  | { id: string; kind: 'filter'; filter: FilterTab }
  | { id: string; kind: 'miniApp'; appId: string; title: string; unread?: number; dot?: boolean };

export interface MiniAppTab {
  appId: string;
  title: string;
  /** The unread count the mini-app reports; its dot when it reports a state without a count. */
  unread?: number;
  dot?: boolean;
  /** Where it was opened from: the room's header and menus, or a message's menu (with that message). */
  placement?: string;
  message?: { id: string; type: string; text: string };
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
    ...miniApps.map((app): PanelTab => ({ id: miniAppTabId(app.appId), kind: 'miniApp', appId: app.appId, title: app.title, unread: app.unread, dot: app.dot })),
  ];
}

export interface TabChoice {
  seed?: PanelSeed;
  /** The tab the page remembers for the room (the one it was left on, or the one a request named). */
  remembered?: string;
  activeFilter?: string;
  activeMiniApp?: string;
}

/**
 * The tab to show: the seed's active tab, else the seed's first tab, else the remembered tab, else the
 * active filter tab, else the active mini-app tab, else the first own tab; a named tab that is not among
 * the tabs is passed over.
 */
export function activeTabOf(tabs: readonly PanelTab[], choice: TabChoice): string {
  const ids = new Set(tabs.map((t) => t.id));
  const candidates = [choice.seed?.activeTab, choice.seed?.tabs?.[0], choice.remembered, choice.activeFilter, choice.activeMiniApp];
  return candidates.find((id): id is string => !!id && ids.has(id)) ?? firstOwnTab(tabs);
}

/**
 * The page of the team home that a remembered tab names ("settings" when the team's home page was asked
 * for): the team home is the one own panel with pages of its own, and a name that is no tab of the strip
 * is one of them.
 */
export function ownPageOf(panel: RightPanelKind, tabs: readonly PanelTab[], remembered: string | undefined): string | undefined {
  if (panel !== 'teamHome' || !remembered || tabs.some((t) => t.id === remembered)) return undefined;
  return remembered;
}

/**
 * Whether the shown tab is news to the page: it is when the remembered tab would not show it, so a team
 * home remembered on one of its pages is not overwritten by the own tab that shows that page.
 */
export function isNewChoice(tabs: readonly PanelTab[], shown: string, remembered: string | undefined): boolean {
  return activeTabOf(tabs, { remembered }) !== shown;
}

export function firstOwnTab(tabs: readonly PanelTab[]): string {
  return (tabs.find((t) => t.kind === 'own') ?? tabs[0])?.id ?? '';
}

/** The tab still shown after the tabs changed: the same one while it exists, else the first own tab. */
export function keptTab(tabs: readonly PanelTab[], current: string): string {
  return tabs.some((t) => t.id === current) ? current : firstOwnTab(tabs);
}
