// The service tab's settings, kept per account and service number for the page's lifetime: the service
// configuration and the robot configuration, read together because the tab saves them together (the robot
// configuration goes back as it was read). The tab shows what was read last at once, so choosing it paints the
// form without waiting for the backend. Reads of one service number are shared: a read under way is joined, never
// asked twice. The administration panel reads ahead for a user who may see the tab (when it opens, and when the
// pointer or the keyboard comes to the tab); a read ahead is not repeated while the last answer is fresh. Only
// the backend's answers are kept: a save is followed by a read, and that answer is what shows.
//
// The robot tab saves the robot configuration on its own. What was kept from before such a save (or read while it
// was under way) would put the old robot configuration back with the next service save, so that save drops it.
// Everything goes at sign-out, and every key names the account: another account never sees these settings.
import { onSessionReset } from '@/auth/session-reset';
import { adminCall } from '../../admin-calls';
import { accountKeyOf, type AccountScope } from '../../held-answers';

/** How long an answer counts as current: an older one still shows at once, but is read again behind it. */
export const FRESH_MS = 15_000;

/** Whose settings: the service number, as read by the signed-in account. */
export type SettingsSource = AccountScope & { serviceNumberId: string };

/** The backend's answers as they came: the service configuration and the robot configuration. */
export interface ServicePair {
  config: unknown;
  robot: unknown;
}

const kept = new Map<string, { at: number; pair: ServicePair }>();
const underWay = new Map<string, Promise<ServicePair>>();
let session = 0;
onSessionReset(() => {
  session += 1;
  kept.clear();
  underWay.clear();
});

const keyOf = (source: SettingsSource) => accountKeyOf(source, source.serviceNumberId);

/**
 * Reads both configurations side by side and keeps the pair; a failure keeps nothing new. A read under way is
 * joined, unless `again` (after a save, when one begun before it may answer with what the save replaced).
 */
export function readServiceSettings(source: SettingsSource, { again = false, now = Date.now }: { again?: boolean; now?: () => number } = {}): Promise<ServicePair> {
  const key = keyOf(source);
  const current = underWay.get(key);
  if (current && !again) return current;
  const begun = session;
  const read: Promise<ServicePair> = Promise.all([
    adminCall('getServiceNumberConfig', source.serviceNumberId),
    adminCall('getServiceNumberRobot', source.serviceNumberId),
  ]).then(
    ([config, robot]): ServicePair | Promise<ServicePair> => {
      if (begun !== session) throw new Error('signed out while the service settings were read');
      if (underWay.get(key) === read) {
        underWay.delete(key);
        const pair = { config, robot };
        kept.set(key, { at: now(), pair });
        return pair;
      }
      // Replaced while under way: a later read's answer counts; after a robot save, nothing read before it does.
      return underWay.get(key) ?? kept.get(key)?.pair ?? readServiceSettings(source, { again: true, now });
    },
    (error: unknown) => {
      if (underWay.get(key) === read) underWay.delete(key);
      throw error;
    },
  );
  underWay.set(key, read);
  return read;
}

/** The last pair kept, and whether it is still current. */
export function keptServiceSettings(source: SettingsSource, now = Date.now()): { pair: ServicePair; fresh: boolean } | undefined {
  const entry = kept.get(keyOf(source));
  return entry && { pair: entry.pair, fresh: now - entry.at < FRESH_MS };
}

/** The robot configuration a service save sends back: the one kept, else read now (a robot save dropped it). */
export async function robotToSaveWith(source: SettingsSource): Promise<unknown> {
  return (kept.get(keyOf(source))?.pair ?? (await readServiceSettings(source))).robot;
}

/** The robot tab saved the robot configuration: nothing read before that save may be sent back. */
export function robotSettingsSaved(source: SettingsSource): void {
  const key = keyOf(source);
  kept.delete(key);
  underWay.delete(key);
}

/** Reads ahead unless a read is under way or the pair kept is current. */
export function prefetchServiceSettings(source: SettingsSource, now = Date.now()): void {
  if (!source.serviceNumberId || underWay.has(keyOf(source)) || keptServiceSettings(source, now)?.fresh) return;
  // A failed read ahead leaves nothing behind: the tab then reads for itself and shows the failure it meets.
  readServiceSettings(source, { now: () => now }).catch(() => undefined);
}
