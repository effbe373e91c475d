// The mini-app view (route "nubo"): the mini-app the address names (query key "nuboId"), else the first
// one offered for the main frame, shown over the whole view with its own host; an app of display type
// "Popup" shows as a pop-up window instead. Opened from the app list, it belongs to no room; a room it
// opens shows in the messages view.
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { NuboAppHost } from '@/nubo/NuboAppHost';
import { NUBO_LOAD_FAILED, useNuboCatalog } from '@/nubo/nubo-catalog-store';
import { selectNuboMainFrameItems } from '@/nubo/nubo-placement';
import { NuboPopup } from '@/nubo/popup/NuboPopup';
import { APP_LIST_OPENER, useAppListItem } from './use-app-list-item';

const TAG = '[NuboAppView]';

interface Props {
  nuboId: string | null;
  onOpenRoom(roomId: string): void;
  onClose(): void;
}

export function NuboAppView({ nuboId, onOpenRoom, onClose }: Props) {
  const { t } = useTranslation('nubo');
  const catalogue = useNuboCatalog((s) => s.items);
  const status = useNuboCatalog((s) => s.status);
  const errorMessage = useNuboCatalog((s) => s.errorMessage);
  const usage = useNuboCatalog((s) => s.recentUsage);
  useEffect(() => {
    useNuboCatalog.getState().loadItems().catch((error: unknown) => console.warn(TAG, 'mini-app catalogue not loaded', error));
  }, []);

  const app = nuboId ? catalogue.find((entry) => entry.id === nuboId && entry.supportDevice === 'Desktop') : selectNuboMainFrameItems(catalogue, usage)[0];
  const { item, allNubos, tenantCode } = useAppListItem(app);

  if (!item) {
    const text = status === 'idle' || status === 'loading' ? t('host.loading') : status === 'error' ? (errorMessage === NUBO_LOAD_FAILED ? t('host.loadFailed') : errorMessage) : t('view.empty');
    return <div className="flex h-full items-center justify-center text-sm text-slate-500" data-testid="nubo-view-empty" data-status={status}>{text}</div>;
  }
  const inputs = { opener: APP_LIST_OPENER, allNubos, tenantCode, callbacks: { onOpenRoom, onClose } };
  if (item.applyType === 'Popup')
    return <div className="h-full" data-testid="nubo-view" data-app-id={item.id}><NuboPopup key={item.id} item={item} popupSize={app?.popupSize} onClose={onClose} {...inputs} /></div>;
  return (
    <div className="h-full" data-testid="nubo-view" data-app-id={item.id}>
      <NuboAppHost key={item.id} item={item} {...inputs} />
    </div>
  );
}
