// The pop-up mini-app opened from the sidebar, over whichever view is shown; a room it opens shows in the
// messages view.
import { useNuboCatalog } from '@/nubo/nubo-catalog-store';
import { NuboPopup } from '@/nubo/popup/NuboPopup';
import { useNuboPopup } from '@/nubo/popup/nubo-popup-store';
import { APP_LIST_OPENER, useAppListItem } from './use-app-list-item';

export function NuboPopupLayer({ onOpenRoom }: { onOpenRoom(roomId: string): void }) {
  const openId = useNuboPopup((s) => s.openId);
  const close = useNuboPopup((s) => s.close);
  const app = useNuboCatalog((s) => (openId ? s.items.find((entry) => entry.id === openId && entry.supportDevice === 'Desktop') : undefined));
  const { item, allNubos, tenantCode } = useAppListItem(app);
  if (!app || !item) return null;
  return (
    <NuboPopup key={item.id} item={item} popupSize={app.popupSize} opener={APP_LIST_OPENER} allNubos={allNubos} tenantCode={tenantCode}
      callbacks={{ onOpenRoom }} onClose={close} />
  );
}
