// The page's offline caches, cleaned for the current team when the team's interval has passed since
// the last clean or the storage in use is over the team's limit; only the program's own two caches
// are ever deleted. Neither the clean-up nor the usage estimate throws: the frame ignores both.

export const CLEANABLE_CACHES: readonly string[] = ['kova-offline-shell', 'kova-media-cache'];
const DAY_MS = 86_400_000;
const GIB = 1024 ** 3;

export const lastAutoCleanKey = (teamId: string) => `tenant-settings-${teamId}-last-auto-clean-at`;

export interface AutoCleanResult {
  status: 'skipped' | 'cleaned' | 'error';
  reason: 'unavailable' | 'not_due' | 'due' | 'over_limit';
  deletedCaches: string[];
  error?: string;
}

export interface StorageUsage {
  status: 'ready' | 'unavailable' | 'error';
  sqliteBytes: number;
  cacheBytes: 0;
  error?: string;
}

interface CleanEnvironment {
  caches?: Pick<CacheStorage, 'keys' | 'delete'>;
  storage: Pick<Storage, 'getItem' | 'setItem'>;
}

const pageEnvironment = (): CleanEnvironment => ({ caches: typeof caches === 'undefined' ? undefined : caches, storage: localStorage });

function daysSinceLastClean(stored: string | null, now: number): number {
  const at = stored ? Date.parse(stored) : Number.NaN;
  return Number.isNaN(at) ? Number.POSITIVE_INFINITY : (now - at) / DAY_MS;
}

export async function runAutoClean(
  teamId: string,
  intervalDays: number,
  storageLimitGb: number,
  usageBytes: number,
  now: number = Date.now(),
  env: CleanEnvironment = pageEnvironment(),
): Promise<AutoCleanResult> {
  if (!env.caches) return { status: 'skipped', reason: 'unavailable', deletedCaches: [] };
  const deletedCaches: string[] = [];
  let reason: AutoCleanResult['reason'] = 'due';
  try {
    const limit = storageLimitGb * GIB;
    const overLimit = limit > 0 && usageBytes > limit;
    if (daysSinceLastClean(env.storage.getItem(lastAutoCleanKey(teamId)), now) < intervalDays && !overLimit) {
      return { status: 'skipped', reason: 'not_due', deletedCaches };
    }
    reason = overLimit ? 'over_limit' : 'due';
    for (const name of await env.caches.keys()) {
      if (!CLEANABLE_CACHES.includes(name)) continue;
      await env.caches.delete(name);
      deletedCaches.push(name);
    }
    env.storage.setItem(lastAutoCleanKey(teamId), new Date(now).toISOString());
    return { status: 'cleaned', reason, deletedCaches };
  } catch (error) {
    return { status: 'error', reason, deletedCaches, error: error instanceof Error && error.message ? error.message : '清理離線快取失敗' };
  }
}

export async function getUsage(storage: Pick<StorageManager, 'estimate'> | null = typeof navigator === 'undefined' ? null : navigator.storage ?? null): Promise<StorageUsage> {
  if (!storage?.estimate) return { status: 'unavailable', sqliteBytes: 0, cacheBytes: 0, error: '本版本無法取得瀏覽器儲存空間用量' };
  try {
    const estimate = await storage.estimate();
    return { status: 'ready', sqliteBytes: estimate.usage ?? 0, cacheBytes: 0 };
  } catch (error) {
    return { status: 'error', sqliteBytes: 0, cacheBytes: 0, error: error instanceof Error && error.message ? error.message : '取得儲存空間用量失敗' };
  }
}

/** The frame's step when the team or its role changes: the measured usage, then the clean-up. */
export async function cleanOfflineCachesForTeam(teamId: string, settings: { autoCleanIntervalDays: number; storageLimitGb: number }): Promise<void> {
  try {
    const usage = await getUsage();
    await runAutoClean(teamId, settings.autoCleanIntervalDays, settings.storageLimitGb, usage.sqliteBytes);
  } catch {
    // A clean-up that cannot run leaves the caches as they are; the next team change tries again.
  }
}
