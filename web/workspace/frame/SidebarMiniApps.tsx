// The sidebar's mini-apps: the team's desktop frames under the navigation, then its pop-up apps. A frame
// opens the mini-app view for its id, a pop-up app opens over whatever is shown; the one the view shows and
// the open pop-up are marked active.
import { useEffect } from 'react';
import { sidebarPalette } from '@/ui/tokens';
import { SidebarItem } from './SidebarItem';
import { useNuboCatalog } from '@/nubo/nubo-catalog-store';
import { filterNuboSidebarFrames, filterNuboSidebarPopups } from '@/nubo/nubo-placement';
import { useNuboPopup } from '@/nubo/popup/nubo-popup-store';

const TAG = '[Sidebar]';

interface Props {
  /** The mini-app the view shows; none outside the mini-app view. */
  activeId: string | null;
  onOpen(id: string): void;
}

export function SidebarMiniApps({ activeId, onOpen }: Props) {
  const items = useNuboCatalog((s) => s.items);
  useEffect(() => {
    useNuboCatalog.getState().loadItems().catch((error: unknown) => console.warn(TAG, 'mini-app catalogue not loaded', error));
  }, []);
  const popupId = useNuboPopup((s) => s.openId);
  const openPopup = useNuboPopup((s) => s.open);
  const frames = filterNuboSidebarFrames(items);
  const popups = filterNuboSidebarPopups(items);
  if (!frames.length && !popups.length) return null;
  const entries = [...frames.map((item) => ({ item, active: item.id === activeId, open: onOpen })), ...popups.map((item) => ({ item, active: item.id === popupId, open: openPopup }))];
  return (
    <>
      <div className="my-1 h-px w-8" style={{ background: sidebarPalette.border }} />
      {entries.map(({ item, active, open }) => (
          <SidebarItem
            key={item.id}
            tip={item.title}
            tipTestId="sidebar-mini-app-tip"
            active={active}
            className="overflow-hidden"
            onClick={() => open(item.id)}
            data-testid="sidebar-mini-app"
            data-app-id={item.id}
          >
            {item.pictureUrl && /^https?:\/\//.test(item.pictureUrl) ? (
              <img src={item.pictureUrl} alt="" className="size-5 rounded object-cover" />
            ) : (
              <span className="flex size-5 items-center justify-center rounded bg-white/20 text-[11px] font-semibold">{item.title.charAt(0)}</span>
            )}
            <span className="max-w-full truncate px-0.5">{item.title}</span>
          </SidebarItem>
      ))}
    </>
  );
}
