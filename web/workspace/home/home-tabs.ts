// The personal home's tabs: the home tab, then the host's tabs ("extra:<id>"), then the mini-app tabs
// ("nubo:<id>"). The strip itself keeps the order of recent use.
export const HOME_TAB = 'home';
export const LEGACY_NUBO_TAB = 'legacy';

export const extraTabId = (id: string) => `extra:${id}`;
export const nuboTabId = (id: string) => `nubo:${id}`;

export interface TabSeed {
  activeTabId?: string;
  tabIds?: readonly string[];
}

export interface FirstTabInput {
  seed?: TabSeed;
  activeExtraTabId?: string | null;
  /** The active mini-app tab, else the single tab's key. */
  activeNuboTabId?: string | null;
}

/** The seed's active tab, else its first tab, else the host's active tab, else the active mini-app tab, else home. */
export function firstActiveTab({ seed, activeExtraTabId, activeNuboTabId }: FirstTabInput): string {
  if (seed?.activeTabId) return seed.activeTabId;
  if (seed?.tabIds?.[0]) return seed.tabIds[0];
  if (activeExtraTabId) return extraTabId(activeExtraTabId);
  if (activeNuboTabId) return nuboTabId(activeNuboTabId);
  return HOME_TAB;
}

/** The active tab while it still exists, else home. */
export const keptActive = (active: string, ids: readonly string[]): string => (ids.includes(active) ? active : HOME_TAB);

/** What a choice reports to the host: a host tab, a mini-app tab, or neither for home. */
export function reportOf(id: string): { extra: string | null; nubo: string | null } {
  if (id.startsWith('extra:')) return { extra: id.slice('extra:'.length), nubo: null };
  if (id.startsWith('nubo:')) return { extra: null, nubo: id.slice('nubo:'.length) };
  return { extra: null, nubo: null };
}
