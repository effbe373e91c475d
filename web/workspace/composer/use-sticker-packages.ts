// The sticker packages as the picker shows them: the list (loaded once per window), the stickers of
// the packages the user downloaded, and the downloads running (one per package).
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  getStickerPackage, isStickerPackageDownloaded, listStickerPackages, markStickerPackageDownloaded, resolveStickerImage,
  type StickerPackage,
} from '@/data/stickers';
import { downloadMediaBlob } from '@/data/media/media-api';
import { resolveMedia } from '@/workspace/chat/media/media-resolution';

const TAG = '[EmojiPicker]';

export interface ShownSticker {
  id: string;
  packageId: string;
  fileId: string;
  url: string;
}

export interface StickerGrid {
  stickers: ShownSticker[];
}

async function resolveAll(packageId: string): Promise<ShownSticker[]> {
  const detail = await getStickerPackage(packageId);
  const resolved = await Promise.all(
    detail.stickers.map(async (s) => {
      const url = await resolveStickerImage(packageId, s.id);
      return url ? { id: s.id, packageId, fileId: s.fileId, url } : null;
    }),
  );
  // A sticker without an image is left out.
  return resolved.filter((s): s is ShownSticker => s !== null);
}

/** The package's icon: its icon id through the media cache, else (when its stickers are known) the first sticker. */
export async function packageIconUrl(pack: StickerPackage, grid: StickerGrid | undefined): Promise<string | null> {
  if (pack.iconId) {
    const icon = await resolveMedia({ fileId: pack.iconId, mediaType: 'image' }, { download: downloadMediaBlob }).catch(() => null);
    if (icon?.url && !icon.error) return icon.url;
  }
  return grid?.stickers[0]?.url ?? null;
}

export function useStickerPackages(onError: (text: string | null, fallbackKey: string) => void) {
  const [packages, setPackages] = useState<StickerPackage[] | null>(null);
  const [grids, setGrids] = useState<Record<string, StickerGrid>>({});
  const [downloading, setDownloading] = useState<Record<string, boolean>>({});
  const running = useRef(new Map<string, Promise<void>>());
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    let cancelled = false;
    void (async () => {
      try {
        let list = await listStickerPackages();
        // An empty cached list is loaded again.
        if (!list.length) list = await listStickerPackages({ reload: true });
        if (!cancelled) setPackages(list);
      } catch (error) {
        console.warn(TAG, 'error load sticker packages', { error });
        if (!cancelled) {
          setPackages([]);
          onError(null, 'composer.stickers.loadFailed');
        }
      }
    })();
    return () => {
      cancelled = true;
      mounted.current = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- loaded once per picker: the error callback of the first render is the one used.
  }, []);

  const load = useCallback((packageId: string, download: boolean): Promise<void> => {
    const existing = running.current.get(packageId);
    if (existing) return existing;
    if (download) setDownloading((d) => ({ ...d, [packageId]: true }));
    const work = resolveAll(packageId)
      .then((stickers) => {
        if (download) markStickerPackageDownloaded(packageId);
        if (mounted.current) setGrids((g) => ({ ...g, [packageId]: { stickers } }));
      })
      .catch((error: unknown) => {
        console.warn(TAG, 'error download sticker package', { packageId, error });
        onError(error instanceof Error && error.message ? error.message : null, 'composer.stickers.downloadFailed');
      })
      .finally(() => {
        running.current.delete(packageId);
        if (mounted.current && download) setDownloading((d) => ({ ...d, [packageId]: false }));
      });
    running.current.set(packageId, work);
    return work;
  }, [onError]);

  /** A package chosen as tab: a downloaded one whose stickers are not known yet is loaded. */
  const open = useCallback((packageId: string) => {
    if (!grids[packageId] && isStickerPackageDownloaded(packageId)) void load(packageId, false);
  }, [grids, load]);

  const download = useCallback((packageId: string) => load(packageId, true), [load]);

  return { packages, grids, downloading, open, download, isDownloaded: isStickerPackageDownloaded };
}
