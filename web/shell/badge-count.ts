/** The largest count the launcher badge holds (an unsigned 32-bit number). */
export const MAX_BADGE_COUNT = 4294967295;

/** The count sent to the launcher badge: a finite number above 0 as its floor, at most what the badge holds; else 0. */
export function badgeCount(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.min(Math.floor(value), MAX_BADGE_COUNT) : 0;
}
