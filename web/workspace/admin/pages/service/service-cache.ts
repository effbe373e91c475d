// The service tab's settings, kept per service number for the page's lifetime: the tab shows what was read last
// at once, so choosing it paints the form without waiting for the backend. Reads of one service number are
// shared: a read under way is joined, never asked twice. The administration panel reads ahead for a user who
// may see the tab (when it opens, and when the pointer or the keyboard comes to the tab); a read ahead is not
// repeated while the last answer is fresh, so moving over the tab sends nothing more. Only the backend's
// answers are kept: a save is followed by a read, and that answer is what shows.
import { adminCall } from '../../admin-calls';

/** How long an answer counts as current: an older one still shows at once, but is read again behind it. */
export const FRESH_MS = 15_000;

interface Kept {
  at: number;
  settings: unknown;
}

const kept = new Map<string, Kept>();
const underWay = new Map<string, Promise<unknown>>();

/**
 * Reads the settings and keeps the answer; a failure keeps nothing new. A read under way is joined, unless
 * `again` (after a save, when one begun before it may answer with what the save replaced).
 */
export function readServiceConfig(serviceNumberId: string, { again = false, now = Date.now }: { again?: boolean; now?: () => number } = {}): Promise<unknown> {
  const current = underWay.get(serviceNumberId);
  if (current && !again) return current;
  const read: Promise<unknown> = adminCall('getServiceNumberConfig', serviceNumberId)
    .then((settings) => {
      // An earlier read that answers late never replaces a later one's answer.
      if (underWay.get(serviceNumberId) === read) kept.set(serviceNumberId, { at: now(), settings });
      return settings;
    })
    .finally(() => {
      if (underWay.get(serviceNumberId) === read) underWay.delete(serviceNumberId);
    });
  underWay.set(serviceNumberId, read);
  return read;
}

/** The last answer kept, and whether it is still current. */
export function keptServiceConfig(serviceNumberId: string, now = Date.now()): { settings: unknown; fresh: boolean } | undefined {
  const entry = kept.get(serviceNumberId);
  return entry && { settings: entry.settings, fresh: now - entry.at < FRESH_MS };
}

/** Reads ahead unless a read is under way or the answer kept is current. */
export function prefetchServiceConfig(serviceNumberId: string, now = Date.now()): void {
  if (!serviceNumberId || underWay.has(serviceNumberId) || keptServiceConfig(serviceNumberId, now)?.fresh) return;
  // A failed read ahead leaves nothing behind: the tab then reads for itself and shows the failure it meets.
  readServiceConfig(serviceNumberId, { now: () => now }).catch(() => undefined);
}
