// The mini-app view (route "nubo"): the mini-app the address names (query key "nuboId"), else the first
// one offered for the main frame, shown over the whole view with its own host. Opened from the app list,
// it belongs to no room; a room it opens shows in the messages view.
import { useEffect, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { useAuthStore } from '@/auth/auth-store';
import { NuboAppHost } from '@/nubo/NuboAppHost';
import { buildNuboOpener } from '@/nubo/host/nubo-opener';
import { useNuboCatalog } from '@/nubo/nubo-catalog-store';
import { hostItemList, toNuboFrameItem } from '@/nubo/nubo-items';
import { selectNuboMainFrameItems } from '@/nubo/nubo-placement';

const TAG = '[NuboAppView]';
const APP_LIST_OPENER = buildNuboOpener(undefined, undefined);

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
  const tenantCode = useAuthStore((s) => s.tenantContext?.currentTenantId ?? undefined);
  useEffect(() => {
    useNuboCatalog.getState().loadItems().catch((error: unknown) => console.warn(TAG, 'mini-app catalogue not loaded', error));
  }, []);

  const app = nuboId ? catalogue.find((entry) => entry.id === nuboId && entry.supportDevice === 'Desktop') : selectNuboMainFrameItems(catalogue, usage)[0];
  const item = useMemo(() => (app ? toNuboFrameItem(app) : undefined), [app]);
  const allNubos = useMemo(() => (item ? hostItemList(catalogue, item) : []), [catalogue, item]);
  useEffect(() => {
    if (app) useNuboCatalog.getState().recordUsage(app.id);
  }, [app?.id]); // eslint-disable-line react-hooks/exhaustive-deps

  if (!item) {
    const text = status === 'idle' || status === 'loading' ? t('host.loading') : status === 'error' ? errorMessage : t('view.empty');
    return <div className="flex h-full items-center justify-center text-sm text-slate-500" data-testid="nubo-view-empty" data-status={status}>{text}</div>;
  }
  return (
    <div className="h-full" data-testid="nubo-view" data-app-id={item.id}>
      <NuboAppHost key={item.id} item={item} opener={APP_LIST_OPENER} allNubos={allNubos} tenantCode={tenantCode} callbacks={{ onOpenRoom, onClose }} />
    </div>
  );
}
