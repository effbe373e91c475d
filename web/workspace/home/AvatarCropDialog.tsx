// The square crop of a new avatar: the picked picture framed in a square, zoomed from 1 to 3. Confirming
// uploads the framed part at once; the dialog stays while it is sent and says so.
import { useState } from 'react';
import Cropper, { type Area } from 'react-easy-crop';
import { useTranslation } from 'react-i18next';
import { ActionDialog, dialogButton } from '@/workspace/chat/actions/ActionDialog';

interface Props {
  imageUrl: string | null;
  busy: boolean;
  onCancel(): void;
  onConfirm(area: Area | null): void;
}

export function AvatarCropDialog({ imageUrl, busy, onCancel, onConfirm }: Props) {
  const { t } = useTranslation('tenant');
  const [crop, setCrop] = useState({ x: 0, y: 0 });
  const [zoom, setZoom] = useState(1);
  const [area, setArea] = useState<Area | null>(null);
  return (
    <ActionDialog
      open={!!imageUrl}
      onOpenChange={(open) => !open && !busy && onCancel()}
      title={t('personalHome.avatar.cropTitle')}
      description={t('personalHome.avatar.cropDescription')}
      testId="avatar-crop-dialog"
      footer={
        <>
          <button type="button" className={dialogButton()} disabled={busy} onClick={onCancel}>{t('personalHome.actions.cancel')}</button>
          <button type="button" className={dialogButton(true)} disabled={busy} onClick={() => onConfirm(area)} data-testid="avatar-crop-confirm">
            {t(busy ? 'personalHome.avatar.updating' : 'personalHome.avatar.confirm')}
          </button>
        </>
      }
    >
      <div className="relative h-72 w-full overflow-hidden rounded-md bg-slate-900" data-testid="avatar-crop-area">
        {imageUrl && (
          <Cropper image={imageUrl} crop={crop} zoom={zoom} aspect={1} minZoom={1} maxZoom={3} onCropChange={setCrop} onZoomChange={setZoom} onCropComplete={(_, pixels) => setArea(pixels)} />
        )}
      </div>
      <label className="flex items-center gap-3 text-sm">
        <span>{t('personalHome.avatar.zoom')}</span>
        <input type="range" min={1} max={3} step={0.01} value={zoom} onChange={(e) => setZoom(Number(e.target.value))} className="flex-1" data-testid="avatar-crop-zoom" />
        <span className="w-12 text-right tabular-nums">{`${zoom.toFixed(2)}x`}</span>
      </label>
    </ActionDialog>
  );
}
