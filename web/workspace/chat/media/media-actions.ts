// What a click on a file or video bubble does: resolve the address through the download queue,
// then show it in the preview dialog (pictures, video, audio, PDF) or hand it to the system.
import { openExternally } from '@/utilities/open-path';
import type { Translate } from '../previews/context';
import { addressForOpening } from '@/data/media/media-api';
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

/**
 * A queued task that resolves the media's address (its direct address, else its own) and then
 * `open`s it; without any address the bubble's invalid-link text is shown.
 */
function queueAddressTask(
  type: 'file' | 'video',
  media: FileBubbleMedia,
  feedback: ActionFeedback,
  invalid: { key: string; error: string },
  open: (address: string) => Promise<unknown>,
): DownloadTask {
  let address: string | null = null;
  return queued(
    useDownloadQueue.getState().add({
      key: downloadTaskKey(type, { fileId: media.fileId, url: media.fileUrl, messageId: media.messageId, fileName: media.fileName }),
      fileName: media.fileName,
      fileSizeBytes: media.fileSizeBytes,
      async download() {
        const found = await addressForOpening(media.fileId, media.fileUrl);
        address = found.address;
        // A local path or any other address that is no web address is never opened.
        if (found.refused) {
          feedback.notify(feedback.t('media.openFileFailed'));
          throw new Error('打开文件失败');
        }
        if (!address) {
          feedback.notify(feedback.t(invalid.key));
          throw new Error(invalid.error);
        }
      },
      async open() {
        if (address) await open(address);
      },
    }),
    feedback,
  );
}

/** A file bubble: pictures, video, audio and PDF in the preview dialog, anything else to the system. */
export function downloadFileBubble(file: FileBubbleMedia, feedback: ActionFeedback): DownloadTask {
  const kind = previewKindOf(file.mimeType, file.fileName || file.fileUrl);
  return queueAddressTask('file', file, feedback, { key: 'media.invalidFileLink', error: '文件链接无效' }, async (address) => {
    if (!kind) return openFileAddress(address, feedback);
    usePreviewStore.getState().open({ id: file.fileId ?? file.messageId ?? address, name: file.fileName ?? '', url: address, type: kind, fileId: file.fileId });
  });
}

/** A video bubble: opened with the system. */
export function openVideoBubble(video: FileBubbleMedia, feedback: ActionFeedback): DownloadTask {
  return queueAddressTask('video', video, feedback, { key: 'media.invalidVideoLink', error: '视频链接无效' }, (address) =>
    openFileAddress(address, feedback, 'media.downloadVideoFailed'),
  );
}
