// What a click on a file or video bubble does: resolve the address through the download queue,
// then show it in the preview dialog (pictures, video, audio, PDF) or hand it to the system.
import { openExternally } from '@/utilities/open-path';
import type { Translate } from '../previews/context';
import { addressForOpening } from './media-api';
import { useDownloadQueue, downloadTaskKey, type DownloadTask } from './download-queue';
import { previewKindOf } from './file-kind';
import { usePreviewStore } from './preview-store';

export interface FileBubbleMedia {
  messageId?: string;
  fileId?: string;
  fileUrl?: string;
  fileName?: string;
  fileSizeBytes?: number;
  mimeType?: string;
}

export interface ActionFeedback {
  t: Translate;
  notify(text: string): void;
}

function queued(task: DownloadTask, feedback: ActionFeedback): DownloadTask {
  if (task.status === 'rejected') feedback.notify(feedback.t('media.tooManyDownloads'));
  return task;
}

/** Opens an address with the system; a failure shows the caller's text. */
export async function openFileAddress(url: string, feedback: ActionFeedback, failureKey = 'media.openFileFailed'): Promise<boolean> {
  const result = await openExternally(url);
  if (!result.ok) feedback.notify(feedback.t(failureKey));
  return result.ok;
}

export function downloadFileBubble(file: FileBubbleMedia, feedback: ActionFeedback): DownloadTask {
  let address: string | null = null;
  const kind = previewKindOf(file.mimeType, file.fileName || file.fileUrl);
  return queued(
    useDownloadQueue.getState().add({
      key: downloadTaskKey('file', { fileId: file.fileId, url: file.fileUrl, messageId: file.messageId, fileName: file.fileName }),
      fileName: file.fileName,
      fileSizeBytes: file.fileSizeBytes,
      async download() {
        address = await addressForOpening(file.fileId, file.fileUrl);
        if (!address) {
          feedback.notify(feedback.t('media.invalidFileLink'));
          throw new Error('文件链接无效');
        }
      },
      async open() {
        if (!address) return;
        if (kind) {
          usePreviewStore.getState().open({ id: file.fileId ?? file.messageId ?? address, name: file.fileName ?? '', url: address, type: kind, fileId: file.fileId });
          return;
        }
        await openFileAddress(address, feedback);
      },
    }),
    feedback,
  );
}

export function openVideoBubble(video: FileBubbleMedia, feedback: ActionFeedback): DownloadTask {
  let address: string | null = null;
  return queued(
    useDownloadQueue.getState().add({
      key: downloadTaskKey('video', { fileId: video.fileId, url: video.fileUrl, messageId: video.messageId, fileName: video.fileName }),
      fileName: video.fileName,
      fileSizeBytes: video.fileSizeBytes,
      async download() {
        address = await addressForOpening(video.fileId, video.fileUrl);
        if (!address) {
          feedback.notify(feedback.t('media.invalidVideoLink'));
          throw new Error('视频链接无效');
        }
      },
      async open() {
        if (address) await openFileAddress(address, feedback, 'media.downloadVideoFailed');
      },
    }),
    feedback,
  );
}
