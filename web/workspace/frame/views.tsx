// Views whose screens are not part of this build yet show their name on an empty page.
import { useTranslation } from 'react-i18next';
import type { ViewKey } from './routes';

const VIEW_NAME_KEYS: Record<ViewKey, string> = {
  messages: 'sidebar.nav.messages',
  task: 'sidebar.nav.tasks',
  customers: 'sidebar.nav.customers',
  todo: 'sidebar.nav.memos',
  'my-profile': 'views.profile',
  'db-debug': 'switcher.sqliteDebug',
  nubo: 'views.nubo',
};

export function EmptyView({ view }: { view: ViewKey }) {
  const { t } = useTranslation('layout');
  return (
    <div className="flex h-full items-center justify-center text-lg text-slate-400" data-testid={`view-${view}`}>
      {t(VIEW_NAME_KEYS[view])}
    </div>
  );
}
