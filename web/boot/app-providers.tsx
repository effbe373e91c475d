import { useState, type ComponentType, type ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { getTranslationInstance } from '@/i18n';
import { AppToaster } from '@/ui/toaster';

export interface AppProvidersProps {
  children: ReactNode;
  /** Watches the session for expiry beside the routed content. */
  SessionLifecycleWatcher: ComponentType;
}

export function AppProviders({ children, SessionLifecycleWatcher }: AppProvidersProps) {
  const [i18n] = useState(getTranslationInstance);
  return (
    <I18nextProvider i18n={i18n}>
      <SessionLifecycleWatcher />
      {children}
      <AppToaster />
    </I18nextProvider>
  );
}
