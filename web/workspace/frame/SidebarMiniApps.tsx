// The sidebar's mini-apps: the team's desktop frames under the navigation; one opens the mini-app view
// for its id, and the one the view shows is marked active.
import { useEffect } from 'react';
import { sidebarPalette } from '@/ui/tokens';
import { SidebarItem } from './SidebarItem';
import { useNuboCatalog } from '@/nubo/nubo-catalog-store';
import { filterNuboSidebarFrames } from '@/nubo/nubo-placement';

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
  const frames = filterNuboSidebarFrames(items);
  if (!frames.length) return null;
  return (
    <>
      <div className="my-1 h-px w-8" style={{ background: sidebarPalette.border }} />
      {frames.map((item) => {
        const active = item.id === activeId;
        return (
          <SidebarItem
            key={item.id}
            tip={item.title}
            tipTestId="sidebar-mini-app-tip"
            active={active}
            className="overflow-hidden"
            onClick={() => onOpen(item.id)}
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
        );
      })}
    </>
  );
}
