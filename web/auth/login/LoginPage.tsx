import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { canOfferRememberedLogin, useAuthStore } from '../auth-store';
import { readForceOfflineReason } from '../force-logout';
import { getLoginServices } from '../login-services';
import { AuthFlow } from './AuthFlow';
import { isPhoneLoginChord } from './phone-login-chord';
import { RememberedLoginScreen } from './RememberedLoginScreen';
import { ScanLoginScreen } from './ScanLoginScreen';
import { showLoginText } from './login-texts';

type Mode = 'scan' | 'remembered' | 'phone';
type KeptError = { status: 'error' | 'reject'; message: string };

const EXPIRED = '登入狀態已失效，請重新掃碼登入';

export function LoginPage() {
  const { t } = useTranslation('auth');
  const navigate = useNavigate();
  const isAuthenticated = useAuthStore((s) => s.isAuthenticated);
  const isLoginInitializing = useAuthStore((s) => s.isLoginInitializing);
  const canRemember = useAuthStore(canOfferRememberedLogin);
  const [mode, setMode] = useState<Mode>(() => (canOfferRememberedLogin(useAuthStore.getState()) ? 'remembered' : 'scan'));
  const [keptError, setKeptError] = useState<KeptError | null>(null);
  const [phoneLoginOn, setPhoneLoginOn] = useState(false);

  useEffect(() => {
    const reason = readForceOfflineReason();
    if (!reason) return;
    setMode('scan');
    setKeptError({ status: 'error', message: EXPIRED });
    toast.error(showLoginText(t, EXPIRED));
  }, [t]);

  // Signed in on this page (not restored at boot): say once when the sign-in will not outlive a restart.
  const signedOutAtMount = useRef(!useAuthStore.getState().isAuthenticated);
  useEffect(() => {
    if (!isAuthenticated || isLoginInitializing) return;
    if (signedOutAtMount.current) {
      signedOutAtMount.current = false;
      void getLoginServices()
        .sessionKept()
        .then((kept) => {
          if (!kept) toast.warning(t('loginPage.sessionNotKept'));
        });
    }
    void navigate('/', { replace: true });
  }, [isAuthenticated, isLoginInitializing, navigate, t]);

  useEffect(() => {
    if (mode === 'remembered' && !canRemember) setMode('scan');
  }, [mode, canRemember]);

  useEffect(() => {
    if (getLoginServices().enablePhoneLogin) return;
    const onKey = (e: KeyboardEvent) => {
      if (!isPhoneLoginChord(e)) return;
      e.preventDefault();
      e.stopPropagation();
      setPhoneLoginOn(true);
    };
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('keyup', onKey, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('keyup', onKey, true);
    };
  }, []);

  const fallBackToScan = useCallback((status: 'error' | 'reject', message: string) => {
    setKeptError({ status, message });
    setMode('scan');
  }, []);
  const toScan = useCallback(() => setMode('scan'), []);

  return (
    <main className="relative flex min-h-screen items-center justify-center bg-slate-50" data-testid="login-page">
      {mode === 'remembered' && <RememberedLoginScreen onFallBackToScan={fallBackToScan} onSwitchAccount={toScan} />}
      {mode === 'scan' && (
        <ScanLoginScreen
          initialError={keptError}
          phoneLoginVisible={phoneLoginOn || getLoginServices().enablePhoneLogin}
          onPhoneLogin={() => setMode('phone')}
        />
      )}
      {mode === 'phone' && <AuthFlow initialStep="phone_otp" onExit={toScan} />}
      {isLoginInitializing && (
        <div className="absolute inset-0 flex items-center justify-center bg-white/80 text-sm" data-testid="login-initializing">
          {t('loginPage.initializing')}
        </div>
      )}
    </main>
  );
}
