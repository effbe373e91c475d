// How a strip of tabs decides what it shows in a row of limited width: the first tab always, the active
// tab, then the recently used ones, and the rest behind an overflow menu; and how the recently used ids
// follow the user's choices.

export interface StripTab {
  id: string;
}

export interface StripTabs<T extends StripTab> {
  native: readonly T[];
  dynamic: readonly T[];
  trailing: readonly T[];
}

export interface StripLayout<T extends StripTab> {
  visible: T[];
  overflow: T[];
}

/** The first native tab, else the first dynamic, else the first trailing one. */
export function anchorOf<T extends StripTab>(tabs: StripTabs<T>): T | undefined {
  return tabs.native[0] ?? tabs.dynamic[0] ?? tabs.trailing[0];
}

export function allTabs<T extends StripTab>(tabs: StripTabs<T>): T[] {
  return [...tabs.native, ...tabs.dynamic, ...tabs.trailing];
}

/**
 * The layout for a capacity: the anchor, the active tab when there is room, then the candidates (the other
 * native tabs, the dynamic tabs that are active or recent, the trailing tabs; recent ones first in their
 * recent order) until the visible count reaches the capacity (at least 2 with an active candidate, else 1).
 * Dynamic tabs that are neither active nor recent are in neither list.
 */
export function stripLayout<T extends StripTab>(tabs: StripTabs<T>, activeId: string | null, recentIds: readonly string[], capacity: number): StripLayout<T> {
  const anchor = anchorOf(tabs);
  if (!anchor) return { visible: [], overflow: [] };
  const recent = new Set(recentIds);
  const candidates = [
    ...tabs.native.filter((t) => t.id !== anchor.id),
    ...tabs.dynamic.filter((t) => t.id !== anchor.id && (t.id === activeId || recent.has(t.id))),
    ...tabs.trailing.filter((t) => t.id !== anchor.id),
  ];
  const rank = new Map(recentIds.map((id, index) => [id, index]));
  const ordered = [
    ...candidates.filter((t) => rank.has(t.id)).sort((a, b) => rank.get(a.id)! - rank.get(b.id)!),
    ...candidates.filter((t) => !rank.has(t.id)),
  ];
  const active = ordered.find((t) => t.id === activeId);
  const limit = Math.max(capacity, active ? 2 : 1);
  const visible: T[] = [anchor];
  if (active && visible.length < limit) visible.push(active);
  for (const tab of ordered) {
    if (visible.length >= limit) break;
    if (!visible.includes(tab)) visible.push(tab);
  }
  return { visible, overflow: ordered.filter((t) => !visible.includes(t)) };
}

export interface StripWidths {
  container: number;
  overflowButton: number;
  gap: number;
  /** Each tab's measured width by id. */
  tabs: ReadonlyMap<string, number>;
}

/** The width a layout takes: its shown tabs, the overflow button when anything overflows, and the gaps between them. */
function usedWidth<T extends StripTab>(layout: StripLayout<T>, widths: StripWidths): number {
  const shown = layout.visible.length + (layout.overflow.length ? 1 : 0);
  return (
    layout.visible.reduce((sum, t) => sum + (widths.tabs.get(t.id) ?? 0), 0) +
    (layout.overflow.length ? widths.overflowButton : 0) +
    widths.gap * Math.max(0, shown - 1)
  );
}

/**
 * The largest capacity whose layout fits the container: the visible tabs, the overflow button when anything
 * overflows, and the gaps between the shown items. Undefined while some width is unknown (or 0).
 */
export function fittingCapacity<T extends StripTab>(tabs: StripTabs<T>, activeId: string | null, recentIds: readonly string[], widths: StripWidths): number | undefined {
  const every = allTabs(tabs);
  if (widths.container <= 0 || widths.overflowButton <= 0 || every.some((t) => !((widths.tabs.get(t.id) ?? 0) > 0))) return undefined;
  for (let capacity = every.length; capacity >= 1; capacity--) {
    if (usedWidth(stripLayout(tabs, activeId, recentIds, capacity), widths) <= widths.container) return capacity;
  }
  return 1;
}

/**
 * The shown tab is never cut: when even the first tab and the active one do not fit beside the overflow
 * button, the active one shows alone and the first tab goes into the overflow with the rest.
 */
export function activeAloneWhenCramped<T extends StripTab>(layout: StripLayout<T>, activeId: string | null, widths: StripWidths): StripLayout<T> {
  const [anchor, active] = layout.visible;
  if (layout.visible.length !== 2 || !anchor || active?.id !== activeId || usedWidth(layout, widths) <= widths.container) return layout;
  return { visible: [active], overflow: [anchor, ...layout.overflow] };
}

/** The capacity while widths are unknown: the given fallback, else 4 without a container width, else what the minimum tab width allows. */
export function fallbackCapacity(options: { fallbackVisibleCapacity?: number; containerWidth: number; overflowButtonWidth: number; tabMinWidth: number }): number {
  if (options.fallbackVisibleCapacity !== undefined) return options.fallbackVisibleCapacity;
  if (options.containerWidth <= 0) return 4;
  return Math.max(1, Math.floor((options.containerWidth - options.overflowButtonWidth) / options.tabMinWidth));
}

const sameIds = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((id, i) => id === b[i]);
const keepIfSame = (before: string[], after: string[]) => (sameIds(before, after) ? before : after);

/** Making a tab active moves it to the front; the anchor never stays among the recent ids. */
export function recentAfterActivate(recent: string[], id: string, anchorId: string | undefined): string[] {
  const rest = recent.filter((r) => r !== id && r !== anchorId);
  return keepIfSame(recent, id === anchorId ? rest : [id, ...rest]);
}

export function recentAfterClose(recent: string[], id: string): string[] {
  return keepIfSame(recent, recent.filter((r) => r !== id));
}

/** A seed's ids (non-blank, once, not the anchor) go in front of the rest, in seed order. */
export function recentWithSeed(recent: string[], seedIds: readonly string[], anchorId: string | undefined): string[] {
  const seeded: string[] = [];
  for (const id of seedIds) if (id.trim() && id !== anchorId && !seeded.includes(id)) seeded.push(id);
  return keepIfSame(recent, [...seeded, ...recent.filter((r) => !seeded.includes(r))]);
}
