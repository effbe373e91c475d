// "截图设置": consent to the tool's licence, its command path, detection and download. This desktop
// asks no screen-recording permission of the tool, so the dialog offers none. Shown while the window's
// screenshot service says so.
import * as Dialog from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import { platformOf } from './screenshot-rules';
import type { ScreenshotService } from './screenshot-service';
import { FLAMESHOT_RELEASES_URL } from './screenshot-settings';
import { useScreenshotState } from './use-screenshot-service';
import { layer } from '@/ui/layers';
import { cn } from '@/ui/cn';

const MAX_CANDIDATES = 4;
const PATH_EXAMPLES = { macos: '/Applications/flameshot.app/Contents/MacOS/flameshot', windows: 'C:\\Program Files\\Flameshot\\bin\\flameshot.exe', other: '/usr/bin/flameshot' };

// Drawn inside the composer, which draws again on every keystroke: the dialog follows only its own state.
export const ScreenshotSettingsDialog = memo(function ScreenshotSettingsDialog({ service }: { service: ScreenshotService }) {
  const { t } = useTranslation('chat');
  const state = useScreenshotState(service, (s) => s);
  const { settings, detection } = state;
  const candidates = detection?.candidates ?? [];
  const example = PATH_EXAMPLES[platformOf(navigator.userAgent)];
  const button = 'rounded-md border border-slate-300 px-3 py-1.5 text-sm text-slate-700 hover:bg-slate-50 disabled:opacity-50';
  return (
    <Dialog.Root open={state.dialogOpen} onOpenChange={(open) => !open && service.closeDialog()}>
      <Dialog.Portal>
        <Dialog.Overlay className={cn('fixed inset-0 bg-slate-900/30', layer.dialog)} />
        <Dialog.Content data-testid="screenshot-settings" className={cn(layer.dialog, 'fixed left-1/2 top-1/2 w-[480px] max-w-[92vw] -translate-x-1/2 -translate-y-1/2 rounded-lg bg-white p-5 shadow-xl')}>
          <div className="flex items-start justify-between gap-3">
            <div>
              <Dialog.Title className="text-base font-semibold text-slate-900">{t('screenshot.title')}</Dialog.Title>
              <Dialog.Description className="mt-1 text-xs text-slate-500">{t('screenshot.subtitle')}</Dialog.Description>
            </div>
            <Dialog.Close data-testid="screenshot-settings-close" aria-label={t('screenshot.close')} title={t('screenshot.close')} className="text-slate-400 hover:text-slate-600">
              <X size={18} />
            </Dialog.Close>
          </div>
          {state.dialogMessage && (
            <p data-testid="screenshot-settings-message" className="mt-3 rounded bg-amber-50 px-3 py-2 text-sm text-amber-800">
              {state.dialogMessage}
            </p>
          )}
          <section className="mt-4 space-y-3 text-sm">
            <div>
              <div className="font-medium text-slate-800">{t('screenshot.toolSection')}</div>
              <div className="text-slate-700">{t('screenshot.toolName')}</div>
              <div className="text-xs text-slate-500">{t('screenshot.toolNote')}</div>
            </div>
            <label className="flex items-start gap-2">
              <input
                type="checkbox"
                data-testid="screenshot-settings-consent"
                checked={settings.flameshotConsent}
                onChange={(event) => service.updateSettings({ flameshotConsent: event.target.checked })}
              />
              <span>{t('screenshot.consent')}</span>
            </label>
            <label className="block">
              <span className="text-slate-700">{t('screenshot.pathLabel')}</span>
              <input
                data-testid="screenshot-settings-path"
                className="mt-1 w-full rounded-md border border-slate-300 px-2 py-1.5 text-sm"
                placeholder={example}
                value={settings.flameshotPath}
                onChange={(event) => service.updateSettings({ flameshotPath: event.target.value })}
              />
            </label>
            <div className="flex flex-wrap gap-2">
              <button type="button" data-testid="screenshot-settings-detect" className={button} disabled={state.detecting} onClick={() => void service.detect()}>
                {t(state.detecting ? 'screenshot.detecting' : 'screenshot.detect')}
              </button>
              <button
                type="button"
                data-testid="screenshot-settings-download"
                className={button}
                disabled={!settings.flameshotConsent || state.downloading}
                onClick={() => void service.download()}
              >
                {t(state.downloading ? 'screenshot.downloading' : 'screenshot.download')}
              </button>
            </div>
            <p className="text-xs text-slate-500">
              {t('screenshot.downloadNote')}
              {FLAMESHOT_RELEASES_URL}
            </p>
            {state.status && <p data-testid="screenshot-settings-status" className="text-slate-700">{state.status}</p>}
            {state.downloadLine && <p data-testid="screenshot-settings-download-line" className="text-slate-700">{state.downloadLine}</p>}
            {candidates.length > 0 && (
              <div className="text-xs text-slate-500">
                <div>{t('screenshot.candidates')}</div>
                {candidates.slice(0, MAX_CANDIDATES).map((path) => (
                  <div key={path} className="truncate font-mono">{path}</div>
                ))}
                {candidates.length > MAX_CANDIDATES && <div>…</div>}
              </div>
            )}
          </section>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
});
