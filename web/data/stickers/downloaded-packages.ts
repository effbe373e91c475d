// The sticker packages the user has downloaded, kept in local storage so the picker remembers them.
export const DOWNLOADED_STICKER_PACKAGES_KEY = 'chat.sticker.downloaded.packages';

let downloaded: Set<string> | null = null;

function load(): Set<string> {
  if (downloaded) return downloaded;
  downloaded = new Set();
  try {
    const stored: unknown = JSON.parse(localStorage.getItem(DOWNLOADED_STICKER_PACKAGES_KEY) ?? '[]');
    if (Array.isArray(stored)) {
      for (const id of stored) if (typeof id === 'string' && id.trim()) downloaded.add(id.trim());
    }
  } catch {
    // An unreadable list counts as empty.
  }
  return downloaded;
}

export function isStickerPackageDownloaded(packageId: string): boolean {
  const id = packageId.trim();
  return !!id && load().has(id);
}

export function markStickerPackageDownloaded(packageId: string): void {
  const id = packageId.trim();
  if (!id) return;
  const ids = load();
  ids.add(id);
  try {
    localStorage.setItem(DOWNLOADED_STICKER_PACKAGES_KEY, JSON.stringify([...ids]));
  } catch {
    // Not saved this time; the list stays right for this page.
  }
}

/** Forgets what was read, so the next use reads local storage again (tests, and a storage clean-up). */
export function resetDownloadedStickerPackages(): void {
  downloaded = null;
}
