// The update dialog, mounted once in the frame: what is offered, then the download of its installer.
// The program ends by itself once the installer has been handed over.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useStore } from 'zustand';
import { downloadUpdateInstaller } from '@/desktop/update/update-checker';
import { closeUpdateDialog, updateDialogStore } from '@/desktop/update/update-dialog-store';
import { installsAutomatically, isForcedUpdate, updateDescriptionText } from '@/desktop/update/version-rules';
import { buttonVariants } from '@/ui/button';
import { APP_DISPLAY_NAME } from './AboutDialog';
import { DialogButtons, FrameDialog } from './FrameDialog';

type Phase = { kind: 'idle' } | { kind: 'downloading' } | { kind: 'opened'; fileName: string } | { kind: 'error'; message: string };

/** The bar stands still while the shell downloads: the command answers only once the installer is saved. */
const DOWNLOAD_PROGRESS = 65;

export function UpdateDialog() {
  const { t } = useTranslation('common');
  const { isOpen, payload } = useStore(updateDialogStore);
  const [phase, setPhase] = useState<Phase>({ kind: 'idle' });
  useEffect(() => setPhase({ kind: 'idle' }), [payload?.version, payload?.fileId]);
  if (!payload) return null;

  const description = updateDescriptionText(payload.description);
  const hasPackage = Boolean(payload.fileId?.trim());
  const downloading = phase.kind === 'downloading';
  const download = () => {
    setPhase({ kind: 'downloading' });
    downloadUpdateInstaller(payload.fileId, payload.version).then(
      ({ fileName }) => setPhase({ kind: 'opened', fileName }),
      (error: unknown) => setPhase({ kind: 'error', message: error instanceof Error ? error.message : String(error) }),
    );
  };
  const close = () => {
    if (downloading) return;
    setPhase({ kind: 'idle' });
    closeUpdateDialog();
  };
  const title = t(isForcedUpdate(payload.upgradeKind) ? 'desktopUpdate.title.force' : 'desktopUpdate.title.optional');

  return (
    <FrameDialog open={isOpen} onOpenChange={(open) => (open ? undefined : close())} title={title} testId="update-dialog">
      <div className="flex flex-col gap-2 text-sm text-slate-700">
        <div className="text-base font-semibold text-slate-900">{APP_DISPLAY_NAME}</div>
        <div data-testid="update-current">{t('desktopUpdate.currentVersion', { version: payload.currentVersion })}</div>
        <div data-testid="update-new">{t('desktopUpdate.newVersion', { version: payload.version })}</div>
        {description ? (
          <p className="max-h-40 overflow-y-auto whitespace-pre-wrap rounded-md bg-slate-50 p-2 text-slate-600" data-testid="update-description">
            {description}
          </p>
        ) : null}
        {hasPackage ? null : <div className="text-amber-700">{t('desktopUpdate.packageUnavailable')}</div>}
        {downloading ? (
          <div data-testid="update-downloading">
            <div className="h-2 overflow-hidden rounded bg-slate-200" role="progressbar" aria-valuenow={DOWNLOAD_PROGRESS} aria-valuemin={0} aria-valuemax={100}>
              <div className="h-full bg-indigo-600" style={{ width: `${DOWNLOAD_PROGRESS}%` }} />
            </div>
            <div className="mt-1 text-slate-500">{t('desktopUpdate.downloading')}</div>
          </div>
        ) : null}
        {phase.kind === 'opened' ? (
          <div className="text-emerald-700" data-testid="update-opened">
            {t(installsAutomatically(phase.fileName) ? 'desktopUpdate.downloaded.autoInstall' : 'desktopUpdate.downloaded.manualInstall')}
          </div>
        ) : null}
        {phase.kind === 'error' ? (
          <div className="break-words text-red-600" role="alert" data-testid="update-error">
            {phase.message}
          </div>
        ) : null}
      </div>
      <DialogButtons>
        <button type="button" className={buttonVariants({ variant: 'outline' })} onClick={close} disabled={downloading} data-testid="update-later">
          {t('desktopUpdate.actions.later')}
        </button>
        <button
          type="button"
          className={buttonVariants()}
          onClick={download}
          disabled={!hasPackage || downloading || phase.kind === 'opened'}
          data-testid="update-download"
        >
          {t(phase.kind === 'error' ? 'desktopUpdate.actions.retry' : 'desktopUpdate.actions.download')}
        </button>
      </DialogButtons>
    </FrameDialog>
  );
}
