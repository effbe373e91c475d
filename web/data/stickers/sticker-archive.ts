// Unpacks a sticker package's zip archive in memory. The archive comes from the network, so it is bounded
// before anything inflates: too many entries, too many bytes once inflated, or names that climb out of the
// archive refuse the whole package.
import { unzipSync, type UnzipFileInfo } from 'fflate';

export const MAX_STICKER_ARCHIVE_ENTRIES = 500;
export const MAX_STICKER_ARCHIVE_BYTES = 50 * 1024 * 1024;
export const STICKER_ARCHIVE_REFUSED = '下載貼圖包失敗：壓縮檔無效或超出限制';

const IMAGE_NAME = /^(.+)\.(png|gif|webp|jpe?g)$/i;
const TYPES: Record<string, string> = { gif: 'image/gif', webp: 'image/webp', jpg: 'image/jpeg', jpeg: 'image/jpeg' };

export interface StickerImage {
  stickerId: string;
  blob: Blob;
}

/** Where an archive entry goes: the sticker id its file name names and its type, or null to skip it. */
export function stickerEntryTarget(entryName: string, stickerIds: ReadonlySet<string>): { stickerId: string; type: string } | null {
  const name = entryName.slice(entryName.lastIndexOf('/') + 1).trim();
  const match = IMAGE_NAME.exec(name);
  if (!match) return null;
  const [, stem, extension] = match;
  if (stem.endsWith('_t') || !stickerIds.has(stem)) return null; // thumbnails, and files of no sticker
  return { stickerId: stem, type: TYPES[extension.toLowerCase()] ?? 'image/png' };
}

function escapes(name: string): boolean {
  return name.startsWith('/') || name.includes('\\') || /^[A-Za-z]:/.test(name) || name.split('/').includes('..');
}

/** The sticker images of an archive; throws `STICKER_ARCHIVE_REFUSED` for an archive out of bounds or unreadable. */
export function unpackStickerArchive(bytes: Uint8Array, stickerIds: ReadonlySet<string>): StickerImage[] {
  let entries = 0;
  let inflated = 0;
  const bounded = (file: UnzipFileInfo): boolean => {
    entries += 1;
    inflated += file.originalSize;
    if (entries > MAX_STICKER_ARCHIVE_ENTRIES || inflated > MAX_STICKER_ARCHIVE_BYTES || escapes(file.name)) throw new Error(STICKER_ARCHIVE_REFUSED);
    return stickerEntryTarget(file.name, stickerIds) !== null;
  };
  let files: Record<string, Uint8Array>;
  try {
    // The declared sizes bound the inflation too: each entry inflates into a buffer of its declared size.
    files = unzipSync(bytes, { filter: bounded });
  } catch (error) {
    console.warn('[Sticker] refused package archive', error);
    throw new Error(STICKER_ARCHIVE_REFUSED, { cause: error });
  }
  return Object.entries(files).flatMap(([name, data]) => {
    const target = stickerEntryTarget(name, stickerIds);
    return target ? [{ stickerId: target.stickerId, blob: new Blob([data as Uint8Array<ArrayBuffer>], { type: target.type }) }] : [];
  });
}
