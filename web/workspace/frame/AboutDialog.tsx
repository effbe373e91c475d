// "關於": the product's name and the version of this build.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getVersion } from '@/framework/app';
import { buildSettings, setting } from '@/transport/buildSettings';
import { buttonVariants } from '@/ui/button';
import { DialogButtons, FrameDialog } from './FrameDialog';

export const APP_DISPLAY_NAME = 'Kova Desktop';

/** "Ver " + version, with " build " + number when a real build number is set. */
export function versionText(version: string, buildNumber: string | undefined): string {
  const build = buildNumber?.trim();
  return build && build !== 'N/A' ? `Ver ${version} build ${build}` : `Ver ${version}`;
}

export function AboutDialog({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  const { t } = useTranslation('layout');
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    if (!open || version !== null) return;
    getVersion().then(setVersion, () => setVersion(''));
  }, [open, version]);
  return (
    <FrameDialog open={open} onOpenChange={onOpenChange} title={t('about.title')} testId="drawer-about-dialog">
      <div className="flex flex-col items-center gap-2 py-2">
        <img src="/logo.png" alt="" className="size-16" draggable={false} />
        <div className="text-lg font-semibold text-slate-900" data-testid="about-name">{APP_DISPLAY_NAME}</div>
        {version ? <div className="text-sm text-slate-500" data-testid="about-version">{versionText(version, setting(buildSettings, 'VITE_KOVA_BUILD_NUMBER'))}</div> : null}
      </div>
      <DialogButtons>
        <button type="button" className={buttonVariants({ variant: 'outline' })} onClick={() => onOpenChange(false)} data-testid="about-close">
          {t('about.close')}
        </button>
      </DialogButtons>
    </FrameDialog>
  );
}
