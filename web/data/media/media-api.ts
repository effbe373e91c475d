// The backend's two download endpoints as the media code uses them: bytes of a file (the
// thumbnail by default) and the direct address of a file. Failures answer nothing, never throw.
import { downloadFile, getFileDownloadUrl } from '@/transport/rest';
import { cachedOrDownload, readCachedMedia } from './media-cache';
import { remoteAddress } from './remote-address';

export const TAG = '[ResolvedMediaUrl]';

export function downloadMediaBlob(fileId: string, thumbnail: boolean): Promise<Blob> {
  return downloadFile(fileId, thumbnail);
}

/** The direct address of a file id (no thumbnail) as the backend answers it, or null. */
async function directFileUrl(fileId: string | undefined): Promise<string | null> {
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

export interface OpeningAddress {
  address: string | null;
  /** An address was given (by the message or the backend), but no web address: nothing may be opened. */
  refused: boolean;
}

/**
 * Where to open or forward a file: its direct address when it has a file id, else the given one.
 * Only a web address counts; a path or any other address from the message or the backend is refused.
 */
export async function addressForOpening(fileId: string | undefined, url: string | undefined): Promise<OpeningAddress> {
  const given = [await directFileUrl(fileId), url?.trim()].filter((a): a is string => !!a);
  const address = given.map(remoteAddress).find((a): a is string => a !== null) ?? null;
  if (!address && given.length > 0) console.warn(TAG, 'refused an address that is no web address', { fileId });
  return { address, refused: !address && given.length > 0 };
}
