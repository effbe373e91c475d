// A catalogue app shown from the app list (the mini-app view, a pop-up): its host item, the mini-apps its
// page may name, the team as tenant code, and its use recorded when it shows.
import { useEffect, useMemo } from 'react';
import { useAuthStore } from '@/auth/auth-store';
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import { buildNuboOpener } from '@/nubo/host/nubo-opener';
import { useNuboCatalog } from '@/nubo/nubo-catalog-store';
import { hostItemList, toNuboFrameItem } from '@/nubo/nubo-items';

/** Opened from the app list, it belongs to no room. */
export const APP_LIST_OPENER = buildNuboOpener(undefined, undefined);

export function useAppListItem(app: NuboRuntimeItem | undefined) {
  const catalogue = useNuboCatalog((s) => s.items);
  const tenantCode = useAuthStore((s) => s.tenantContext?.currentTenantId ?? undefined);
  const item = useMemo(() => (app ? toNuboFrameItem(app) : undefined), [app]);
  const allNubos = useMemo(() => (item ? hostItemList(catalogue, item) : []), [catalogue, item]);
  useEffect(() => {
    if (app) useNuboCatalog.getState().recordUsage(app.id);
  }, [app?.id]); // eslint-disable-line react-hooks/exhaustive-deps
  return { item, allNubos, tenantCode };
}
