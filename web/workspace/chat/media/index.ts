// Message media: the cache, resolution for bubbles, the download queue, opening and previews.
import { onSessionReset } from '@/auth/session-reset';
import { useDownloadQueue } from './download-queue';
import { clearMediaCache } from '@/data/media/media-cache';
import { usePreviewStore } from './preview-store';

export { clearMediaCache, mediaCacheKey, readCachedMedia, writeCachedMedia, MEDIA_CACHE_DB, MEDIA_CACHE_STORE } from '@/data/media/media-cache';
export { addressForOpening, fullSizeMediaUrl, type OpeningAddress } from '@/data/media/media-api';
export { remoteAddress } from '@/data/media/remote-address';
export { useResolvedMediaUrl } from './use-resolved-media';
export { ResolvedImage } from './ResolvedImage';
export { MAX_DOWNLOAD_TASKS, MAX_RUNNING_DOWNLOADS, useDownloadQueue, type DownloadTask } from './download-queue';
export { downloadFileBubble, openFileAddress, openVideoBubble } from './media-actions';
export { previewKindOf, isLongImage } from './file-kind';
export { usePreviewStore, type PreviewItem } from './preview-store';
export { MediaPreviewDialog } from './MediaPreviewDialog';
export { captureVideoStill, simpleVideoStill } from './video-still';

// One account's pictures and downloads never reach the next one.
onSessionReset(() => {
  useDownloadQueue.getState().clear();
  usePreviewStore.getState().close();
  void clearMediaCache();
});
