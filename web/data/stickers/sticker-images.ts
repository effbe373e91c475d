// Sticker pictures: each package is downloaded once as a zip archive, unpacked in the page and kept in the
// media cache under "sticker:<package>:<sticker>"; every later sticker of the package comes from there.
import { downloadStickerPackage } from '@/transport/rest';
import { readCachedMedia, writeCachedMedia } from '@/data/media/media-cache';
import { unpackStickerArchive } from './sticker-archive';
import { getStickerPackage } from './sticker-catalogue';

export const stickerCacheKey = (packageId: string, stickerId: string): string => `sticker:${packageId}:${stickerId}`;

const downloads = new Map<string, Promise<void>>();

async function downloadAndStore(packageId: string): Promise<void> {
  const detail = await getStickerPackage(packageId);
  const stickerIds = new Set(detail.stickers.map((s) => s.id));
  if (stickerIds.size === 0) return;
  const archive = await downloadStickerPackage(packageId);
  const images = unpackStickerArchive(new Uint8Array(await archive.arrayBuffer()), stickerIds);
  await Promise.all(images.map(({ stickerId, blob }) => writeCachedMedia(stickerCacheKey(packageId, stickerId), blob, 'full')));
}

/** Downloads a package's pictures into the media cache; concurrent calls for one package share the download. */
export function downloadStickerPackageImages(packageId: string): Promise<void> {
  const id = packageId.trim();
  const running = downloads.get(id);
  if (running) return running;
  const download = downloadAndStore(id).finally(() => downloads.delete(id));
  downloads.set(id, download);
  return download;
}

/** The object URL of a sticker's picture (owned by the media cache), downloading its package when needed. */
export async function resolveStickerImage(packageId: string, stickerId: string): Promise<string | null> {
  const pkg = packageId.trim();
  const sticker = stickerId.trim();
  if (!pkg || !sticker) return null;
  const key = stickerCacheKey(pkg, sticker);
  const cached = await readCachedMedia(key, 'full');
  if (cached) return cached;
  await downloadStickerPackageImages(pkg);
  return readCachedMedia(key, 'full');
}
