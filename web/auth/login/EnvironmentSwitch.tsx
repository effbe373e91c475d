import * as Dialog from '@radix-ui/react-dialog';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '@/ui/button';
import { ENVIRONMENTS, getLoginServices } from '../login-services';

export const HOTSPOT_HOLD_MS = 700;

/** The logo with an invisible hotspot: holding it for 700 ms opens the environment switch. */
export function EnvironmentSwitch() {
  const { t } = useTranslation('auth');
  const [open, setOpen] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const services = getLoginServices();
  const current = services.currentEnvironment();

  const cancel = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };
  const hold = () => {
    cancel();
    timer.current = setTimeout(() => setOpen(true), HOTSPOT_HOLD_MS);
  };

  return (
    <div className="relative">
      <img src="/favicon.png" alt="Kova" className="h-16 w-16" />
      <button
        type="button"
        aria-label={t('scanLogin.environment.hotspotLabel')}
        className="absolute inset-0 opacity-0"
        onPointerDown={hold}
        onPointerUp={cancel}
        onPointerLeave={cancel}
        onPointerCancel={cancel}
        onContextMenu={(e) => e.preventDefault()}
      />
      <Dialog.Root open={open} onOpenChange={setOpen}>
        <Dialog.Portal>
          <Dialog.Overlay className="fixed inset-0 bg-black/30" />
          <Dialog.Content className="fixed left-1/2 top-1/2 w-80 -translate-x-1/2 -translate-y-1/2 rounded-lg bg-white p-5 shadow-xl">
            <Dialog.Title className="text-base font-semibold">{t('scanLogin.environment.title')}</Dialog.Title>
            <Dialog.Description className="mt-1 text-sm text-slate-600">
              {t('scanLogin.environment.description', { environment: current })}
            </Dialog.Description>
            <div className="mt-4 flex flex-col gap-2">
              {ENVIRONMENTS.map((env) => (
                <Button
                  key={env}
                  variant={env === current ? 'default' : 'outline'}
                  aria-current={env === current}
                  onClick={() => services.switchAppEnvironment(env)}
                >
                  {t(`scanLogin.environment.names.${env}`)}
                </Button>
              ))}
              <Button variant="ghost" onClick={() => setOpen(false)}>
                {t('scanLogin.environment.cancel')}
              </Button>
            </div>
          </Dialog.Content>
        </Dialog.Portal>
      </Dialog.Root>
    </div>
  );
}
