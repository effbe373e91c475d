// The window's preview dialog: pictures (long ones in their own layout), video, audio and PDF.
// A PDF is shown from its own address in a sandboxed frame, never as a page of the application.
import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { isLongImage } from './file-kind';
import { fullSizeMediaUrl } from '@/data/media/media-api';
import { usePreviewStore, type PreviewItem } from './preview-store';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';

function titleOf(item: PreviewItem, t: (key: string) => string): string {
  if (item.name.trim()) return item.name;
  if (item.type === 'video') return t('media.videoPreview');
  if (item.type === 'audio') return t('media.audioPreview');
  if (item.type === 'pdf') return t('media.pdfPreview');
  return t('media.imagePreview');
}

/** The preview address at once; the full picture once it has loaded (for stored pictures, the cached full copy). */
function useFullImage(item: PreviewItem): string {
  const [shown, setShown] = useState(item.previewUrl || item.url);
  useEffect(() => {
    let current = true;
    setShown(item.previewUrl || item.url);
    void (async () => {
      const full = item.fileId ? await fullSizeMediaUrl(item.fileId) : item.fullUrl || item.url;
      if (!current || !full) return;
      const probe = new Image();
      probe.onload = () => {
        if (current) setShown(full);
      };
      probe.src = full;
    })();
    return () => {
      current = false;
    };
  }, [item]);
  return shown;
}

function ImagePreview({ item }: { item: PreviewItem }) {
  const src = useFullImage(item);
  const [natural, setNatural] = useState<{ w: number; h: number } | null>(null);
  const long = isLongImage(item.isLongImage, natural?.w ?? item.width, natural?.h ?? item.height);
  return (
    <div className={long ? 'max-h-full overflow-y-auto' : 'flex h-full items-center justify-center'} data-layout={long ? 'long' : 'fit'}>
      <img
        src={src}
        alt={item.name}
        className={long ? 'w-full' : 'max-h-full max-w-full object-contain'}
        onLoad={(e) => setNatural({ w: e.currentTarget.naturalWidth, h: e.currentTarget.naturalHeight })}
      />
    </div>
  );
}

function Body({ item }: { item: PreviewItem }) {
  if (item.type === 'video') return <video src={item.url} poster={item.posterUrl} controls autoPlay className="max-h-full max-w-full" />;
  if (item.type === 'audio') return <audio src={item.url} controls autoPlay />;
  if (item.type === 'pdf') return <iframe title={item.name} src={item.url} sandbox="allow-scripts" referrerPolicy="no-referrer" className="h-full w-full border-0" />;
  return <ImagePreview item={item} />;
}

export function MediaPreviewDialog() {
  const { t } = useTranslation('chat');
  const { item, fullscreen, close, toggleFullscreen } = usePreviewStore();
  return (
    <Dialog.Root open={item !== null} onOpenChange={(open) => !open && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className={cn('fixed inset-0 bg-black/60', layer.dialog)} />
        <Dialog.Content
          data-testid="media-preview-dialog"
          data-preview-type={item?.type}
          aria-describedby={undefined}
          className={cn(layer.dialog, 'fixed flex flex-col bg-white shadow-xl', fullscreen ? 'inset-0' : 'left-1/2 top-1/2 h-[80vh] w-[80vw] -translate-x-1/2 -translate-y-1/2 rounded-lg')}
        >
          {item && (
            <>
              <div className="flex items-center gap-2 border-b px-4 py-2">
                <Dialog.Title className="flex-1 truncate text-sm font-medium">{titleOf(item, t)}</Dialog.Title>
                <button type="button" className="text-sm" onClick={toggleFullscreen}>
                  {fullscreen ? t('media.exitFullscreen') : t('media.fullscreen')}
                </button>
                <Dialog.Close className="text-sm" aria-label={t('media.closePreview')} title={t('media.closePreview')}>
                  ✕
                </Dialog.Close>
              </div>
              <div className="min-h-0 flex-1 p-2">
                <Body item={item} />
              </div>
            </>
          )}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
