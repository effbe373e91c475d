// The backend's two download endpoints as the media code uses them: bytes of a file (the
// thumbnail by default) and the direct address of a file. Failures answer nothing, never throw.
import { downloadFile, getFileDownloadUrl } from '@/transport/rest';
import { cachedOrDownload, readCachedMedia } from './media-cache';

export const TAG = '[ResolvedMediaUrl]';

export function downloadMediaBlob(fileId: string, thumbnail: boolean): Promise<Blob> {
  return downloadFile(fileId, thumbnail);
}

/** The direct address of a file id (no thumbnail), or null. */
export async function directFileUrl(fileId: string | undefined): Promise<string | null> {
  if (!fileId?.trim()) return null;
  try {
    return await getFileDownloadUrl(fileId, false);
  } catch (error) {
    console.warn(TAG, 'direct address failed', error instanceof Error ? error.message : error);
    return null;
  }
}

/** The full-size picture for a preview: the cached copy, else downloaded once and cached. */
export async function fullSizeMediaUrl(fileId: string | undefined): Promise<string | null> {
  if (!fileId?.trim()) return null;
  try {
    return (await readCachedMedia(fileId, 'full')) ?? (await cachedOrDownload(fileId, 'full', () => downloadMediaBlob(fileId, false)));
  } catch (error) {
    console.warn(TAG, 'full-size download failed', error instanceof Error ? error.message : error);
    return null;
  }
}

/** Where to open or forward a file: its direct address when it has a file id, else the given one. */
export async function addressForOpening(fileId: string | undefined, url: string | undefined): Promise<string | null> {
  return (await directFileUrl(fileId)) ?? (url?.trim() || null);
}
