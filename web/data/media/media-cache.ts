// The page's media cache: downloaded pictures, video stills and voice clips kept in IndexedDB
// ("kova-media-cache", store "file_blobs") under "<file id>::<variant>", with one object URL per
// key held in memory. The cache owns those URLs: it alone revokes them (on replacement, eviction
// and clean-up). It is bounded by entry count, total size and age, and emptied at logout. Without
// IndexedDB, or when a transaction fails, it behaves as a cache that holds nothing.

export const MEDIA_CACHE_DB = 'kova-media-cache';
export const MEDIA_CACHE_STORE = 'file_blobs';
export const MEDIA_CACHE_LIMITS = {
  maxEntries: 400,
  maxBytes: 200 * 1024 * 1024,
  maxAgeMs: 30 * 24 * 60 * 60 * 1000,
  /** Object URLs kept at once; each pins its blob in memory. */
  maxUrls: 200,
};

export type MediaVariant = 'full' | 'thumbnail';

interface CacheRecord {
  fileId: string;
  blob: Blob;
  updatedAt: number;
}

export function mediaCacheKey(fileId: string, variant: MediaVariant = 'full'): string {
  return `${fileId.trim()}::${variant}`;
}

let dbPromise: Promise<IDBDatabase | null> | null = null;

function openDb(): Promise<IDBDatabase | null> {
  dbPromise ??= new Promise<IDBDatabase | null>((resolve) => {
    if (typeof indexedDB === 'undefined') return resolve(null);
    try {
      const request = indexedDB.open(MEDIA_CACHE_DB, 1);
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains(MEDIA_CACHE_STORE)) request.result.createObjectStore(MEDIA_CACHE_STORE, { keyPath: 'fileId' });
      };
      request.onsuccess = () => {
        const db = request.result;
        // Another tab upgrading or deleting the database: let it, and open again next time.
        db.onversionchange = () => {
          db.close();
          dbPromise = null;
        };
        resolve(db);
      };
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    } catch {
      resolve(null);
    }
  });
  return dbPromise;
}

/** Runs one request in a transaction; any failure answers `fallback`. */
async function run<T>(mode: IDBTransactionMode, make: (store: IDBObjectStore) => IDBRequest, fallback: T): Promise<T> {
  const db = await openDb();
  if (!db) return fallback;
  return new Promise<T>((resolve) => {
    try {
      const tx = db.transaction(MEDIA_CACHE_STORE, mode);
      const request = make(tx.objectStore(MEDIA_CACHE_STORE));
      let result: T = fallback;
      request.onsuccess = () => {
        result = request.result as T;
      };
      tx.oncomplete = () => resolve(result);
      tx.onerror = () => resolve(fallback);
      tx.onabort = () => resolve(fallback);
    } catch {
      resolve(fallback);
    }
  });
}

// In-memory object URLs, oldest use first (a Map keeps insertion order; a use re-inserts).
const urls = new Map<string, string>();

function remember(key: string, url: string): string {
  const old = urls.get(key);
  if (old && old !== url) URL.revokeObjectURL(old);
  urls.delete(key);
  urls.set(key, url);
  while (urls.size > MEDIA_CACHE_LIMITS.maxUrls) {
    const [oldestKey, oldestUrl] = urls.entries().next().value as [string, string];
    urls.delete(oldestKey);
    URL.revokeObjectURL(oldestUrl);
  }
  return url;
}

function forget(key: string): void {
  const url = urls.get(key);
  if (url) URL.revokeObjectURL(url);
  urls.delete(key);
}

/** The object URL of a cached file, reusing the one already made; `refresh` makes a new one and revokes the old. */
export async function readCachedMedia(fileId: string, variant: MediaVariant = 'full', options: { refresh?: boolean } = {}): Promise<string | null> {
  if (!fileId.trim()) return null;
  const key = mediaCacheKey(fileId, variant);
  const held = urls.get(key);
  if (held && !options.refresh) {
    remember(key, held);
    return held;
  }
  const record = await run<CacheRecord | undefined>('readonly', (s) => s.get(key), undefined);
  if (!record?.blob || record.blob.size === 0) return null;
  if (Date.now() - record.updatedAt > MEDIA_CACHE_LIMITS.maxAgeMs) {
    await deleteKeys([key]);
    return null;
  }
  // Another read of the same key may have made a URL meanwhile; reuse it unless asked to refresh.
  const raced = urls.get(key);
  if (raced && !options.refresh) return raced;
  return remember(key, URL.createObjectURL(record.blob));
}

/** Stores a blob and answers a fresh object URL for it. */
export async function writeCachedMedia(fileId: string, blob: Blob, variant: MediaVariant = 'full'): Promise<string> {
  if (!blob || blob.size === 0) throw new Error('blob 不可為空');
  const key = mediaCacheKey(fileId, variant);
  await run('readwrite', (s) => s.put({ fileId: key, blob, updatedAt: Date.now() } satisfies CacheRecord), undefined);
  const url = remember(key, URL.createObjectURL(blob));
  schedulePrune();
  return url;
}

async function deleteKeys(keys: string[]): Promise<void> {
  for (const key of keys) {
    forget(key);
    await run('readwrite', (s) => s.delete(key), undefined);
  }
}

interface Summary {
  key: string;
  size: number;
  updatedAt: number;
}

async function summaries(): Promise<Summary[]> {
  const db = await openDb();
  if (!db) return [];
  return new Promise<Summary[]>((resolve) => {
    const out: Summary[] = [];
    try {
      const tx = db.transaction(MEDIA_CACHE_STORE, 'readonly');
      const cursor = tx.objectStore(MEDIA_CACHE_STORE).openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return;
        const record = at.value as CacheRecord;
        out.push({ key: record.fileId, size: record.blob?.size ?? 0, updatedAt: record.updatedAt ?? 0 });
        at.continue();
      };
      tx.oncomplete = () => resolve(out);
      tx.onerror = () => resolve(out);
      tx.onabort = () => resolve(out);
    } catch {
      resolve(out);
    }
  });
}

/** Drops expired entries, then the oldest until the cache is within its count and size. */
export async function pruneMediaCache(now = Date.now()): Promise<void> {
  const entries = (await summaries()).sort((a, b) => a.updatedAt - b.updatedAt);
  const doomed: string[] = [];
  let count = entries.length;
  let bytes = entries.reduce((sum, e) => sum + e.size, 0);
  for (const entry of entries) {
    const expired = now - entry.updatedAt > MEDIA_CACHE_LIMITS.maxAgeMs;
    if (!expired && count <= MEDIA_CACHE_LIMITS.maxEntries && bytes <= MEDIA_CACHE_LIMITS.maxBytes) continue;
    doomed.push(entry.key);
    count--;
    bytes -= entry.size;
  }
  if (doomed.length) await deleteKeys(doomed);
}

// Writes come in bursts (a page of pictures); one prune after the burst is enough, and never two at once.
let pruneRunning: Promise<void> | null = null;
let pruneAgain = false;

function schedulePrune(): void {
  if (pruneRunning) {
    pruneAgain = true;
    return;
  }
  pruneRunning = (async () => {
    do {
      pruneAgain = false;
      await pruneMediaCache().catch(() => undefined);
    } while (pruneAgain);
  })().finally(() => {
    pruneRunning = null;
  });
}

/** Waits for a pending prune (tests and the logout clean-up use it). */
export async function settleMediaCache(): Promise<void> {
  while (pruneRunning) await pruneRunning;
}

/** Empties the cache and revokes every URL it made: the next account must not see this one's media. */
export async function clearMediaCache(): Promise<void> {
  await settleMediaCache();
  for (const url of urls.values()) URL.revokeObjectURL(url);
  urls.clear();
  inFlight.clear();
  await run('readwrite', (s) => s.clear(), undefined);
}

export function mediaCacheStats(): Promise<{ entries: number; bytes: number; urls: number }> {
  return summaries().then((all) => ({ entries: all.length, bytes: all.reduce((s, e) => s + e.size, 0), urls: urls.size }));
}

// One download per key at a time: two bubbles showing the same file share the answer.
const inFlight = new Map<string, Promise<string>>();

/** The cached URL of a file, else `download` it once (however many callers ask) and cache it. */
export function cachedOrDownload(fileId: string, variant: MediaVariant, download: () => Promise<Blob>): Promise<string> {
  const key = mediaCacheKey(fileId, variant);
  const running = inFlight.get(key);
  if (running) return running;
  const job = (async () => {
    const cached = await readCachedMedia(fileId, variant);
    if (cached) return cached;
    return writeCachedMedia(fileId, await download(), variant);
  })().finally(() => {
    if (inFlight.get(key) === job) inFlight.delete(key);
  });
  inFlight.set(key, job);
  return job;
}
