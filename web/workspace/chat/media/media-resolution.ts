// Turning a bubble's media (a file id, direct addresses, a local copy) into an address to show,
// with the fallbacks tried when that address fails to load.
import { cachedOrDownload, readCachedMedia, type MediaVariant } from '@/data/media/media-cache';

export type MediaKind = 'image' | 'video' | 'voice';

export interface MediaRequest {
  primary?: string;
  fallback?: string;
  fileId?: string;
  mediaType: MediaKind;
  /** Defaults to true for everything but videos. */
  preferThumbnail?: boolean;
}

export interface MediaDeps {
  download(fileId: string, thumbnail: boolean): Promise<Blob>;
}

export interface Resolved {
  url: string;
  error: boolean;
}

export const isLocalAddress = (url: string | undefined) => /^(blob:|data:|file:|capacitor:)/i.test(url?.trim() ?? '');

const prefersThumbnail = (req: MediaRequest) => req.preferThumbnail ?? req.mediaType !== 'video';

export function variantOf(req: MediaRequest): MediaVariant {
  return (req.mediaType === 'image' || req.mediaType === 'video') && prefersThumbnail(req) ? 'thumbnail' : 'full';
}

export function usesCache(req: MediaRequest): boolean {
  const media = req.mediaType === 'image' || (req.mediaType === 'video' && prefersThumbnail(req));
  return media && !!req.fileId?.trim() && !isLocalAddress(req.primary) && !isLocalAddress(req.fallback);
}

function plainAddress(req: MediaRequest): string {
  const primary = req.primary?.trim() ?? '';
  return primary || (req.mediaType === 'image' ? req.fallback?.trim() ?? '' : '');
}

/** The first address to show. */
export async function resolveMedia(req: MediaRequest, deps: MediaDeps): Promise<Resolved> {
  if (!usesCache(req)) return { url: plainAddress(req), error: false };
  const fileId = req.fileId!.trim();
  const variant = variantOf(req);
  try {
    return { url: await cachedOrDownload(fileId, variant, () => deps.download(fileId, variant === 'thumbnail')), error: false };
  } catch {
    return { url: plainAddress(req), error: req.mediaType !== 'image' };
  }
}

/** What has been tried after load failures of one request. */
export interface RecoveryState {
  fallbackTried: boolean;
  downloadTried: boolean;
}

export const freshRecovery = (): RecoveryState => ({ fallbackTried: false, downloadTried: false });

/**
 * The next address after `shown` failed to load: the fallback once (pictures), then one download
 * through the cache; after that nothing, and the bubble shows its error placeholder.
 */
export async function recoverMedia(req: MediaRequest, shown: string, state: RecoveryState, deps: MediaDeps): Promise<Resolved> {
  const fallback = req.fallback?.trim();
  if (req.mediaType === 'image' && !state.fallbackTried && fallback && fallback !== req.primary?.trim() && fallback !== shown) {
    state.fallbackTried = true;
    return { url: fallback, error: false };
  }
  const fileId = req.fileId?.trim();
  if (!state.downloadTried && fileId) {
    state.downloadTried = true;
    const variant = variantOf(req);
    try {
      // A URL that failed may have been revoked: a cached copy gets a fresh one.
      const url = (await readCachedMedia(fileId, variant, { refresh: true })) ?? (await cachedOrDownload(fileId, variant, () => deps.download(fileId, variant === 'thumbnail')));
      if (url !== shown) return { url, error: false };
    } catch {
      // falls through to the error placeholder
    }
  }
  return { url: '', error: true };
}

/** A short fingerprint of an address for diagnostics: never the address itself. */
export function addressFingerprint(url: string | undefined): string {
  const text = url ?? '';
  if (!text) return 'none';
  const kind = /^([a-z][a-z0-9+.-]*):/i.exec(text)?.[1]?.toLowerCase() ?? 'relative';
  let hash = 0;
  for (let i = 0; i < text.length; i++) hash = (Math.imul(hash, 31) + text.charCodeAt(i)) >>> 0;
  const path = text.split(/[?#]/)[0]!;
  const dot = path.lastIndexOf('.');
  const ext = dot > path.lastIndexOf('/') ? path.slice(dot + 1).toLowerCase().slice(0, 8) : '';
  return `kind=${kind} len=${text.length} hash=${hash.toString(36).padStart(6, '0').slice(-6)} ext=${ext || '-'} query=${text.includes('?')} fragment=${text.includes('#')}`;
}
