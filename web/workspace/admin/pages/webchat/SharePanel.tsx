// What the administrator hands out: the share link (anonymous or real-name connection) and the embed code
// for a website, both built from the address the backend gives and copied to the clipboard.
import QRCode from 'qrcode';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import { copyText } from '@/workspace/chat/actions/message-action-service';
import type { LoginMode } from './webchat-embed';

const box = 'w-full rounded-md border bg-slate-50 p-2 font-mono text-xs text-slate-700';

async function copyWithToast(text: string, success: string, failure: string) {
  try {
    await copyText(text);
    toast.success(success);
  } catch (error) {
    console.warn('[Tenant] webchat copy failed', error);
    toast.error(failure);
  }
}

/** The link's QR code as an image address; empty while it is drawn or when it cannot be. */
function useQrImage(link: string | null, wanted: boolean): string {
  const [image, setImage] = useState('');
  useEffect(() => {
    setImage('');
    if (!wanted || !link) return undefined;
    let current = true;
    QRCode.toDataURL(link, { width: 300, margin: 2 }).then(
      (picture) => current && setImage(picture),
      (error: unknown) => console.warn('[Tenant] webchat QR failed', error),
    );
    return () => {
      current = false;
    };
  }, [link, wanted]);
  return image;
}

export function ShareLink({ link, mode, onMode }: { link: string | null; mode: LoginMode; onMode(mode: LoginMode): void }) {
  const { t } = useTranslation('tenant');
  const [open, setOpen] = useState<'link' | 'qr' | null>(null);
  const qr = useQrImage(link, open === 'qr');
  const toggle = (view: 'link' | 'qr') => setOpen(open === view ? null : view);
  return (
    <section className="grid gap-2 rounded-lg border p-3" data-testid="tenant-webchat-share">
      <div className="flex items-start justify-between gap-2">
        <div>
          <h4 className="text-sm font-semibold text-slate-700">{t('webchat.share.entryTitle')}</h4>
          <p className="text-xs text-slate-500">{t('webchat.share.stableEntry')} · {t('webchat.share.entryDescription')}</p>
        </div>
        <div className="flex shrink-0 gap-2">
          <button type="button" className={buttonVariants({ variant: 'outline', size: 'sm' })} disabled={!link} onClick={() => toggle('qr')} data-testid="tenant-webchat-share-qr">
            {t('webchat.share.qrButton')}
          </button>
          <button type="button" className={buttonVariants({ variant: 'outline', size: 'sm' })} disabled={!link} onClick={() => toggle('link')} data-testid="tenant-webchat-share-open">
            {t('webchat.share.viewFullLink')}
          </button>
        </div>
      </div>
      {link ? null : <p className="text-xs text-slate-500" data-testid="tenant-webchat-share-empty">{t('webchat.share.emptyUrl')}</p>}
      {open && link ? (
        <div className="grid gap-2">
          <label className="flex items-center gap-2 text-xs text-slate-600">
            {t('webchat.share.connectionMode')}
            <select className="rounded border px-1 py-0.5" value={mode} onChange={(e) => onMode(e.target.value === 'mobile' ? 'mobile' : 'anonymous')} data-testid="tenant-webchat-login-mode">
              <option value="anonymous">{t('webchat.share.anonymousMode')}</option>
              <option value="mobile">{t('webchat.share.realNameMode')}</option>
            </select>
          </label>
          {open === 'qr' ? (
            <>
              <p className="text-xs text-slate-500">{t('webchat.share.qrTitle')}</p>
              {qr ? <img src={qr} alt={t('webchat.share.qrAlt')} className="h-[300px] w-[300px] self-center" data-testid="tenant-webchat-share-qr-image" /> : <p className="text-xs text-slate-500">{t('webchat.share.generatingQr')}</p>}
              {/* The desktop saves a download in the user's downloads folder under this name. */}
              <a className={cn(buttonVariants({ variant: 'outline', size: 'sm' }), !qr && 'pointer-events-none opacity-50')} href={qr || undefined} download={`webchat-qrcode-${mode}.png`} data-testid="tenant-webchat-share-qr-download">
                {t('webchat.share.downloadQr')}
              </a>
            </>
          ) : (
            <>
              <p className="text-xs text-slate-500">{t('webchat.share.fullUrl')}</p>
              <output className={`${box} break-all`} data-testid="tenant-webchat-share-link">{link}</output>
            </>
          )}
          <button type="button" className={buttonVariants({ size: 'sm' })} onClick={() => void copyWithToast(link, t('webchat.toast.copyShareSuccess'), t('webchat.error.copyShareFailed'))} data-testid="tenant-webchat-share-copy">
            {t('webchat.share.copyUrl')}
          </button>
        </div>
      ) : null}
    </section>
  );
}

export function EmbedCode({ code }: { code: string | null }) {
  const { t } = useTranslation('tenant');
  return (
    <section className="grid gap-2 rounded-lg border p-3" data-testid="tenant-webchat-embed">
      <h4 className="text-sm font-semibold text-slate-700">{t('webchat.integration.title')}</h4>
      <p className="text-xs text-slate-500">{code ? t('webchat.integration.description') : t('webchat.integration.empty')}</p>
      {code ? (
        <>
          <textarea readOnly className={`${box} min-h-48`} value={code} data-testid="tenant-webchat-embed-code" />
          <button type="button" className={buttonVariants({ size: 'sm' })} onClick={() => void copyWithToast(code, t('webchat.toast.copyIntegrationSuccess'), t('webchat.error.copyIntegrationFailed'))} data-testid="tenant-webchat-embed-copy">
            {t('webchat.integration.copy')}
          </button>
        </>
      ) : null}
    </section>
  );
}
