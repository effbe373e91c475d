// Keeps the session honest while the page lives: checks the token at start, on return to the
// foreground and when the network comes back, and shows the widget only while someone is signed in.
import { useEffect } from 'react';
import { DesktopWindowBridge, isDesktopShell } from '@/shell/window-bridge';
import { currentWindowLabel } from '@/framework';
import { checkToken } from '@/transport/checkToken';
import { ensureTokenValid, registerTokenChecker } from '@/transport/tokenGuard';
import { getSocketSession } from '@/transport/socket/connect-socket';
import { useAuthStore } from './auth-store';

export type RecoveryStarter = (reason: string, options: { force: boolean }) => void;

let startRecovery: RecoveryStarter = () => {};

/** Socket recovery after reconnects; installed by the data layer when it exists. */
export function setSocketRecoveryStarter(starter: RecoveryStarter): void {
  startRecovery = starter;
}

export function SessionLifecycleWatcher() {
  const isAuthenticated = useAuthStore((s) => s.isAuthenticated);

  useEffect(() => {
    if (!isDesktopShell()) return;
    void currentWindowLabel()
      .then((label) => label === 'main' && (isAuthenticated ? DesktopWindowBridge.showWidget() : DesktopWindowBridge.hideWidget()))
      .catch((error: unknown) => console.warn('[auth] widget visibility failed', error));
  }, [isAuthenticated]);

  useEffect(() => {
    registerTokenChecker(checkToken);
    return () => registerTokenChecker(null);
  }, []);

  useEffect(() => {
    if (!isAuthenticated) return;
    const reconnectAndRecover = (reason: string, force: boolean) => {
      getSocketSession()?.manualReconnect();
      startRecovery(reason, { force });
    };
    void ensureTokenValid('app-start', true).then((ok) => ok && startRecovery('authenticated-startup', { force: true }));
    const onVisible = () => {
      if (document.visibilityState !== 'visible') return;
      void ensureTokenValid(undefined, false).then((ok) => ok && reconnectAndRecover('foreground', false));
    };
    const onOnline = () => {
      void ensureTokenValid('network-online', true).then((ok) => ok && reconnectAndRecover('network-online', true));
    };
    document.addEventListener('visibilitychange', onVisible);
    window.addEventListener('online', onOnline);
    return () => {
      document.removeEventListener('visibilitychange', onVisible);
      window.removeEventListener('online', onOnline);
    };
  }, [isAuthenticated]);

  return null;
}
