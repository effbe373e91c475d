// A video card: the best still there is, the duration or download state, and the size. A click
// (or Enter / Space) opens the video through the download queue.
import { toast } from 'sonner';
import { useRowT } from '../list-texts';
import type { MessageBubble } from '../../previews/message-bubble';
import { openVideoBubble, ResolvedImage, useDownloadQueue } from '../../media';
import { downloadTaskKey } from '../../media/download-queue';
import { VIDEO_CARD, VIDEO_CARD_MIN } from '../bubble-sizes';
import { durationText, videoSizeText } from '../file-card';
import { DownloadState } from './DownloadState';

type Video = Extract<MessageBubble, { type: 'video' }>;

export function VideoBubble({ bubble }: { bubble: Video }) {
  const t = useRowT();
  const key = downloadTaskKey('video', { fileId: bubble.fileId, url: bubble.videoUrl, messageId: bubble.id, fileName: bubble.fileName });
  const task = useDownloadQueue((s) => s.tasks[key]);
  const open = () =>
    openVideoBubble(
      { messageId: bubble.id, fileId: bubble.fileId, fileUrl: bubble.videoUrl, fileName: bubble.fileName, fileSizeBytes: bubble.fileSizeBytes, mimeType: bubble.mimeType },
      { t, notify: (text) => toast.error(text) },
    );
  const busy = task?.status === 'queued' || task?.status === 'downloading';
  const storedOnly = !!bubble.fileId && !bubble.videoUrl && task?.status !== 'downloaded';
  const meta = durationText(bubble.durationSeconds) || (storedOnly ? t('messageList.video.notDownloaded') : t('messageList.video.preview'));
  return (
    <div
      role="button"
      tabIndex={0}
      className="flex flex-col overflow-hidden rounded-lg bg-slate-900 text-white"
      style={{ width: VIDEO_CARD.width, minWidth: VIDEO_CARD_MIN.width, maxWidth: '100%' }}
      onClick={() => !busy && open()}
      onKeyDown={(event) => {
        if (event.key !== 'Enter' && event.key !== ' ') return;
        event.preventDefault();
        if (!busy) open();
      }}
      data-testid="message-list-video"
    >
      <div className="relative flex items-center justify-center bg-black" style={{ height: VIDEO_CARD.height - 40, minHeight: VIDEO_CARD_MIN.height - 40 }}>
        {bubble.localPreviewUrl ? (
          <video src={bubble.localPreviewUrl} muted preload="metadata" className="h-full w-full object-contain" />
        ) : bubble.thumbUrl || bubble.fileId ? (
          <ResolvedImage fileId={bubble.fileId} primary={bubble.thumbUrl} preferThumbnail className="h-full w-full object-contain" loading="lazy" decoding="async" />
        ) : bubble.videoUrl ? (
          <video src={bubble.videoUrl} muted preload="metadata" className="h-full w-full object-contain" />
        ) : (
          <span className="text-3xl opacity-60">▶</span>
        )}
      </div>
      <div className="flex h-10 items-center justify-between gap-2 px-3 text-xs" onClick={(event) => event.stopPropagation()}>
        <span>
          {meta} {videoSizeText(bubble.fileSizeBytes)}
        </span>
        {busy ? (
          <DownloadState downloadKey={key} />
        ) : task?.status === 'downloaded' ? (
          <span>{t('messageList.video.downloaded')}</span>
        ) : task?.status === 'failed' ? (
          <button type="button" className="hover:underline" onClick={open} title={t('messageList.video.retry')}>
            {t('messageList.video.downloadFailed')}
          </button>
        ) : (
          <button type="button" className="hover:underline" onClick={open}>
            {t('messageList.video.download')}
          </button>
        )}
      </div>
    </div>
  );
}
