// Sharing one chat message: the system share sheet (with the media file itself when it can take files),
// else the shell's clipboard, else the page's clipboard. A dismissed share sheet is no failure: the next
// way is tried.
import { toast } from 'sonner';
import { isDesktopShell } from '@/shell/shell';
import { getTranslationInstance } from '@/i18n';
import { shareText } from '@/utilities/open-path';
import { downloadMediaBlob } from '@/data/media/media-api';
import { readCachedMedia } from '@/data/media/media-cache';
import { isShareableMessage, SHARE_TITLE, sharedFileName, shareTextOf, type ShareableMessage } from './share-text';

const TAG = '[ChatMessageActions]';
const FILE_TYPES = new Set<ShareableMessage['type']>(['image', 'video', 'voice', 'file']);

export interface ShareFeedback {
  success(text: string): void;
  error(text: string): void;
  t(key: string): string;
}

const defaultFeedback = (): ShareFeedback => ({
  success: (text) => toast.success(text),
  error: (text) => toast.error(text),
  t: (key) => getTranslationInstance().t(key, { ns: 'chat' }),
});

/** A share sheet the user closed, or one the page may not open now. */
const isDismissal = (error: unknown): boolean => error instanceof DOMException && (error.name === 'AbortError' || error.name === 'NotAllowedError');

async function fileContent(message: ShareableMessage): Promise<Blob> {
  const fileId = message.attachment?.fileId?.trim();
  const url = message.attachment?.fileUrl?.trim();
  if (fileId) {
    const cached = await readCachedMedia(fileId, 'full');
    if (cached) {
      const blob = await (await fetch(cached)).blob();
      if (blob.size > 0) return blob;
    }
    return downloadMediaBlob(fileId, false);
  }
  if (!url) throw new Error('缺少可分享的文件來源');
  const response = await fetch(url);
  if (!response.ok) throw new Error(`下载分享文件失败：${response.status}`);
  const blob = await response.blob();
  if (blob.size === 0) throw new Error('下载分享文件失败：空内容');
  return blob;
}

/** Shares the media file itself; false when the sheet cannot or did not take it. */
async function shareFile(message: ShareableMessage): Promise<boolean> {
  const name = sharedFileName(message);
  const url = message.attachment?.fileUrl?.trim();
  if (url) {
    try {
      await navigator.share({ title: SHARE_TITLE, text: name, url });
      return true;
    } catch (error) {
      console.warn(TAG, 'share file address not done', error);
    }
  }
  try {
    const blob = await fileContent(message);
    const file = new File([blob], name, { type: blob.type });
    const payload = { title: SHARE_TITLE, text: name, files: [file] };
    if (typeof navigator.canShare === 'function' && !navigator.canShare(payload)) return false;
    await navigator.share(payload);
    return true;
  } catch (error) {
    console.warn(TAG, 'share file not done', error);
    return false;
  }
}

async function shareSheet(text: string): Promise<boolean> {
  try {
    await navigator.share({ title: SHARE_TITLE, text });
    return true;
  } catch (error) {
    if (isDismissal(error)) return false;
    throw error;
  }
}

export async function shareChatMessage(message: ShareableMessage, feedback: ShareFeedback = defaultFeedback()): Promise<void> {
  if (!isShareableMessage(message)) {
    feedback.error(feedback.t('share.unsupportedMessage'));
    return;
  }
  const text = shareTextOf(message);
  const hasSheet = typeof navigator !== 'undefined' && typeof navigator.share === 'function';
  try {
    if (hasSheet && FILE_TYPES.has(message.type) && (await shareFile(message))) return;
    if (hasSheet && (await shareSheet(text))) return;
    if (isDesktopShell()) {
      const shared = await shareText(SHARE_TITLE, text);
      if (!shared.ok) throw new Error(shared.error);
      feedback.success(feedback.t('share.copied'));
      return;
    }
    if (typeof navigator !== 'undefined' && navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(text);
      feedback.success(feedback.t('share.copied'));
      return;
    }
    feedback.error(feedback.t('share.unavailable'));
  } catch (error) {
    console.warn(TAG, 'error share message', error);
    feedback.error(feedback.t('share.failed'));
  }
}
