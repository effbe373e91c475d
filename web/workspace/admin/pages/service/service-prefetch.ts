// The service tab's settings read ahead: when the administration panel opens for a user who may see every
// tab, and again when the pointer or the keyboard comes to the service tab, so the tab shows its form as
// soon as it is chosen. A read ahead serves the next opening of the tab once, and only while it is fresh;
// a read ahead already under way or fresh is not asked again, so moving over the tab sends nothing more.
import { adminCall } from '../../admin-calls';

/** How long a read ahead may stand in for reading the settings when the tab opens. */
export const READ_AHEAD_FRESH_MS = 15_000;

const ahead = new Map<string, { at: number; answer: Promise<unknown> }>();

const fresh = (entry: { at: number } | undefined, now: number): entry is { at: number; answer: Promise<unknown> } => !!entry && now - entry.at < READ_AHEAD_FRESH_MS;

const read = (serviceNumberId: string) => adminCall('getServiceNumberConfig', serviceNumberId);

export function prefetchServiceConfig(serviceNumberId: string, now = Date.now()): void {
  if (!serviceNumberId || fresh(ahead.get(serviceNumberId), now)) return;
  const answer = read(serviceNumberId);
  const entry = { at: now, answer };
  ahead.set(serviceNumberId, entry);
  // A failed read ahead is forgotten: the tab then reads for itself and shows the failure it meets.
  answer.catch(() => {
    if (ahead.get(serviceNumberId) === entry) ahead.delete(serviceNumberId);
  });
}

/** The settings for the tab that opens: the fresh read ahead (used up), else a read of its own. */
export function serviceConfigForOpening(serviceNumberId: string, now = Date.now()): Promise<unknown> {
  const entry = ahead.get(serviceNumberId);
  ahead.delete(serviceNumberId);
  return fresh(entry, now) ? entry.answer : read(serviceNumberId);
}
