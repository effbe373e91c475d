// A picture sized by its own proportions, a skeleton until it shows, and the upload overlay.
import { useState } from 'react';
import { useRowT } from '../list-texts';
import { ResolvedImage } from '../../media';
import { imageBubbleSize } from '../bubble-sizes';

export interface ImageBubbleProps {
  fileId?: string;
  imageUrl: string;
  thumbnailUrl: string;
  width?: number;
  height?: number;
  onClick?: () => void;
  upload?: { progress: number; onCancel?: () => void };
}

export function ImageBubble({ fileId, imageUrl, thumbnailUrl, width, height, onClick, upload }: ImageBubbleProps) {
  const t = useRowT();
  const [loaded, setLoaded] = useState(false);
  const size = imageBubbleSize(width, height);
  return (
    <div className="relative overflow-hidden rounded-lg bg-slate-100" style={{ width: size.width, height: size.height }} data-testid="message-list-image">
      {!loaded && <div className="absolute inset-0 animate-pulse bg-slate-200" data-testid="message-list-image-skeleton" />}
      <button type="button" className="block h-full w-full cursor-zoom-in" onClick={onClick} aria-label={t('media.viewImage')} title={t('media.viewImage')}>
        <ResolvedImage
          fileId={fileId}
          primary={thumbnailUrl || imageUrl}
          fallback={imageUrl}
          className="h-full w-full object-cover"
          loading="lazy"
          decoding="async"
          onLoad={() => setLoaded(true)}
        />
      </button>
      {upload && (
        <div className="absolute inset-0 flex flex-col items-center justify-center gap-1 bg-black/40 text-xs text-white">
          <span>{t('messageList.image.uploading')}</span>
          <span>{Math.round(upload.progress)}%</span>
          {upload.onCancel && (
            <button type="button" className="rounded bg-white/20 px-2 py-0.5 hover:bg-white/30" onClick={upload.onCancel}>
              {t('messageList.image.cancelUpload')}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
