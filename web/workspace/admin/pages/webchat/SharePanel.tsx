// What the administrator hands out: the share link (anonymous or real-name connection) and the embed code
// for a website, both built from the address the backend gives and copied to the clipboard.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { buttonVariants } from '@/ui/button';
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

export function ShareLink({ link, mode, onMode }: { link: string | null; mode: LoginMode; onMode(mode: LoginMode): void }) {
  const { t } = useTranslation('tenant');
  const [open, setOpen] = useState(false);
  return (
    <section className="grid gap-2 rounded-lg border p-3" data-testid="tenant-webchat-share">
      <div className="flex items-start justify-between gap-2">
        <div>
          <h4 className="text-sm font-semibold text-slate-700">{t('webchat.share.entryTitle')}</h4>
          <p className="text-xs text-slate-500">{t('webchat.share.stableEntry')} · {t('webchat.share.entryDescription')}</p>
        </div>
        <button type="button" className={buttonVariants({ variant: 'outline', size: 'sm' })} disabled={!link} onClick={() => setOpen(!open)} data-testid="tenant-webchat-share-open">
          {t('webchat.share.viewFullLink')}
        </button>
      </div>
      {open && link ? (
        <div className="grid gap-2">
          <label className="flex items-center gap-2 text-xs text-slate-600">
            {t('webchat.share.connectionMode')}
            <select className="rounded border px-1 py-0.5" value={mode} onChange={(e) => onMode(e.target.value === 'mobile' ? 'mobile' : 'anonymous')} data-testid="tenant-webchat-login-mode">
              <option value="anonymous">{t('webchat.share.anonymousMode')}</option>
              <option value="mobile">{t('webchat.share.realNameMode')}</option>
            </select>
          </label>
          <p className="text-xs text-slate-500">{t('webchat.share.fullUrl')}</p>
          <output className={`${box} break-all`} data-testid="tenant-webchat-share-link">{link}</output>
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
