import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { Button } from '@/ui/button';
import { useAvatarUrl } from '@/ui/use-avatar-url';
import { useAuthStore } from '../auth-store';
import { getLoginServices } from '../login-services';
import { RememberedLogin, type RememberedStatus } from '../remembered-login';
import { showLoginText } from './login-texts';

interface Props {
  onFallBackToScan(status: 'reject' | 'error', message: string): void;
  onSwitchAccount(): void;
}

export function RememberedLoginScreen({ onFallBackToScan, onSwitchAccount }: Props) {
  const { t } = useTranslation('auth');
  const lastAccount = useAuthStore((s) => s.lastAccount);
  const [status, setStatus] = useState<RememberedStatus>('idle');
  const [message, setMessage] = useState<string | null>(null);

  const login = useMemo(() => {
    const services = getLoginServices();
    return new RememberedLogin({
      checkRememberMe: () => services.checkRememberMeKova(),
      pollLogin: (request) => services.loginWithAutoKova(request),
      completeLogin: (session) => services.completeLogin(session),
      onState: (next, text) => {
        setStatus(next);
        setMessage(text);
      },
      fallBackToScan: onFallBackToScan,
      toastError: (text) => toast.error(showLoginText(t, text)),
      logFailure: (text, error) => console.error('[Auth]', text, error instanceof Error ? error.message : error),
    });
  }, [onFallBackToScan, t]);
  useEffect(() => () => login.cancel(), [login]);

  const start = () => {
    const state = useAuthStore.getState();
    if (!state.lastAccount) return;
    void login.start(state.lastAccount.accountId, state.authContext?.token || state.token || undefined);
  };
  const switchAccount = () => {
    login.cancel();
    onSwitchAccount();
  };

  const name = lastAccount?.name?.trim() ?? '';
  const avatarUrl = useAvatarUrl(lastAccount?.avatarId);
  const [brokenUrl, setBrokenUrl] = useState<string | null>(null);
  const statusText = message ? showLoginText(t, message) : (status === 'idle' ? '' : t(`rememberedLogin.status.${status}`));
  return (
    <section className="flex flex-col items-center gap-4" data-testid="remembered-login">
      <img src="/favicon.png" alt="Kova" className="h-16 w-16" />
      {avatarUrl && avatarUrl !== brokenUrl ? (
        <img
          src={avatarUrl}
          alt={name}
          data-testid="remembered-avatar"
          className="h-16 w-16 rounded-full object-cover"
          onError={() => setBrokenUrl(avatarUrl)}
        />
      ) : (
        <div className="flex h-16 w-16 items-center justify-center rounded-full bg-slate-200 text-2xl font-semibold">
          {(name.charAt(0) || 'A').toUpperCase()}
        </div>
      )}
      <p className="text-base font-medium">{name}</p>
      <p className="min-h-5 text-sm text-slate-600" data-testid="remembered-status">
        {statusText}
      </p>
      <Button onClick={start} disabled={status === 'loading' || status === 'scan'}>
        {t('rememberedLogin.login')}
      </Button>
      <Button variant="ghost" onClick={switchAccount}>
        {t('rememberedLogin.switchAccount')}
      </Button>
    </section>
  );
}
