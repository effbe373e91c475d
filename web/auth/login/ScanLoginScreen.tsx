import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import QRCode from 'qrcode';
import { Button } from '@/ui/button';
import { getLoginServices } from '../login-services';
import { QrLoginCycle, type ScanState } from '../qr-login-cycle';
import { EnvironmentSwitch } from './EnvironmentSwitch';
import { showLoginText } from './login-texts';
import { cn } from '@/ui/cn';

interface Props {
  /** An error to keep through the first cycle (forced logout, remembered login failure). */
  initialError: { status: 'error' | 'reject'; message: string } | null;
  phoneLoginVisible: boolean;
  onPhoneLogin(): void;
}

export function ScanLoginScreen({ initialError, phoneLoginVisible, onPhoneLogin }: Props) {
  const { t } = useTranslation('auth');
  const [state, setState] = useState<ScanState>({ status: 'idle', message: null, qrImage: null });
  const cycleRef = useRef<QrLoginCycle | null>(null);

  useEffect(() => {
    const services = getLoginServices();
    const cycle = new QrLoginCycle(
      {
        requestOnceToken: () => services.requestQrCodeLogin(),
        pollLogin: (token) => services.loginWithQrCode(token),
        completeLogin: (session) => services.completeLogin(session),
        qrImageFor: (token) => QRCode.toDataURL(services.qrLoginUrl(token), { width: 192, margin: 1 }),
        logFailure: (message, error) =>
          console.error('[Auth]', message, services.describeEndpoint(), error instanceof Error ? error.message : error),
      },
      setState,
    );
    cycleRef.current = cycle;
    if (initialError) cycle.showError(initialError.status, initialError.message);
    void cycle.start();
    return () => cycle.stop();
  }, [initialError]);

  const refresh = () => void cycleRef.current?.refresh();
  const statusText =
    (state.message && showLoginText(t, state.message)) ||
    (state.status === 'loading' ? t('scanLogin.status.loading') : state.status in STATUS_KEYS ? t(STATUS_KEYS[state.status]!) : '');

  return (
    <section className="flex flex-col items-center gap-4" data-testid="scan-login">
      <EnvironmentSwitch />
      <div className="relative h-[192px] w-[192px]">
        {state.qrImage ? (
          <img src={state.qrImage} alt="QR Code" width={192} height={192} data-testid="login-qr" />
        ) : (
          <div className={cn('h-full w-full rounded bg-slate-100', state.status === 'loading' && 'animate-pulse')} />
        )}
        {(state.status === 'reject' || state.status === 'error') && (
          <button
            type="button"
            className="absolute inset-0 flex items-center justify-center bg-white/80 text-sm font-medium"
            onClick={refresh}
          >
            {t('scanLogin.refresh')}
          </button>
        )}
      </div>
      <p className="text-sm text-slate-600">{t('scanLogin.description')}</p>
      <p className="min-h-5 text-sm" data-testid="scan-status" data-status={state.status}>
        {statusText}
      </p>
      {state.status === 'scan' && (
        <Button variant="outline" size="sm" onClick={refresh}>
          {t('scanLogin.refresh')}
        </Button>
      )}
      {phoneLoginVisible && (
        <Button variant="link" onClick={onPhoneLogin}>
          {t('scanLogin.phoneLogin')}
        </Button>
      )}
    </section>
  );
}

const STATUS_KEYS: Partial<Record<ScanState['status'], string>> = {
  scan: 'scanLogin.status.scan',
  reject: 'scanLogin.status.reject',
  success: 'scanLogin.status.success',
  error: 'scanLogin.status.error',
};
