// "生成連結": the web chat link of a source, copyable, and its QR code in three sizes. The QR images are
// drawn here rather than by an online service, so the team's link is never handed to a third party.
import * as Dialog from '@radix-ui/react-dialog';
import QRCode from 'qrcode';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { webchatEntryUrl } from '@/transport/buildSettings';
import { cn } from '@/ui/cn';
import { QR_SIZES, buildEntryLink, qrFileName, type EntrySource, type LoginMode, type QrSize } from './entry-rules';
import { layer } from '@/ui/layers';

const COPIED_MS = 1800;

interface Props {
  source: EntrySource;
  serviceNumberId: string;
  onClose(): void;
}

export function EntryLinkModal({ source, serviceNumberId, onClose }: Props) {
  const { t } = useTranslation('tenant');
  const [mode, setMode] = useState<LoginMode>('anonymous');
  const [size, setSize] = useState<QrSize>(512);
  const [copied, setCopied] = useState(false);
  const [png, setPng] = useState('');
  const [svg, setSvg] = useState('');
  const link = useMemo(() => buildEntryLink(source, serviceNumberId, mode, webchatEntryUrl()), [source, serviceNumberId, mode]);

  useEffect(() => {
    let live = true;
    void Promise.all([QRCode.toDataURL(link, { width: size, margin: 2 }), QRCode.toString(link, { type: 'svg', width: size, margin: 2 })]).then(([image, vector]) => {
      if (!live) return;
      setPng(image);
      setSvg(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(vector)}`);
    });
    return () => {
      live = false;
    };
  }, [link, size]);

  useEffect(() => {
    if (!copied) return;
    const timer = window.setTimeout(() => setCopied(false), COPIED_MS);
    return () => window.clearTimeout(timer);
  }, [copied]);

  const copy = async () => {
    // A refusing clipboard still confirms: the link stays on screen to copy by hand.
    await navigator.clipboard?.writeText(link).catch(() => undefined);
    setCopied(true);
  };
  const choice = (active: boolean) => cn('rounded-md border px-2 py-1 text-xs', active ? 'border-sky-500 bg-sky-50 text-sky-700' : 'text-slate-600');

  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className={cn(layer.dialog, 'fixed inset-0 bg-black/30')} />
        <Dialog.Content className={cn(layer.dialog, 'fixed left-1/2 top-1/2 max-h-[90vh] w-[90vw] max-w-md -translate-x-1/2 -translate-y-1/2 space-y-3 overflow-y-auto rounded-xl bg-white p-5 shadow-xl')} data-testid="entry-link-modal">
          <Dialog.Title className="text-base font-semibold text-slate-800">{t('entryReasons.linkModal.title')}</Dialog.Title>
          <Dialog.Description className="text-xs text-slate-500">{t('entryReasons.linkModal.subtitle')}</Dialog.Description>
          <p className="text-sm text-slate-700">
            {source.name} · {t(`entryReasons.sourceType.${source.type}`)}
          </p>
          <div className="flex gap-2">
            {(['anonymous', 'mobile'] as const).map((m) => (
              <button key={m} type="button" className={choice(mode === m)} onClick={() => setMode(m)} data-testid={`entry-link-mode-${m}`}>
                {t(`entryReasons.linkModal.${m}Link`)}
              </button>
            ))}
          </div>
          <h4 className="text-sm font-semibold text-slate-700">{t('entryReasons.linkModal.webchatLinkTitle')}</h4>
          <div className="flex items-start gap-2">
            <code className="min-w-0 flex-1 break-all rounded bg-slate-100 p-2 text-xs" data-testid="entry-link-url">{link}</code>
            <button type="button" className="shrink-0 rounded-md border px-2 py-1 text-xs" onClick={() => void copy()} data-testid="entry-link-copy">
              {t('entryReasons.linkModal.copy')}
            </button>
          </div>
          <p className="text-xs text-slate-500" data-testid="entry-link-copy-state">{copied ? t('entryReasons.linkModal.copied') : t('entryReasons.linkModal.sendHint')}</p>
          <h4 className="text-sm font-semibold text-slate-700">{t('entryReasons.linkModal.qrCodeTitle')}</h4>
          <div className="flex justify-center">
            {png ? <img src={png} alt={t('entryReasons.linkModal.qrCodeAlt')} className="size-48 rounded border" data-testid="entry-link-qr" data-size={size} /> : null}
          </div>
          <div className="flex items-center gap-2 text-xs text-slate-600">
            <span>{t('entryReasons.linkModal.sizeTitle')}</span>
            {QR_SIZES.map((n) => (
              <button key={n} type="button" className={choice(size === n)} onClick={() => setSize(n)} data-testid={`entry-link-size-${n}`}>
                {`${n}px`}
              </button>
            ))}
          </div>
          <div className="flex gap-2">
            <a className={cn(choice(false), !png && 'pointer-events-none opacity-50')} href={png || undefined} download={qrFileName(source.id, size, 'png')} target="_blank" rel="noreferrer">
              {t('entryReasons.linkModal.downloadPng')}
            </a>
            <a className={cn(choice(false), !svg && 'pointer-events-none opacity-50')} href={svg || undefined} download={qrFileName(source.id, size, 'svg')} target="_blank" rel="noreferrer">
              {t('entryReasons.linkModal.downloadSvg')}
            </a>
          </div>
          <p className="text-xs text-slate-400">{t('entryReasons.linkModal.qrHint')}</p>
          <div className="flex justify-end">
            <button type="button" className="rounded-md border px-3 py-1.5 text-sm" onClick={onClose} data-testid="entry-link-close">
              {t('entryReasons.actions.cancel')}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
