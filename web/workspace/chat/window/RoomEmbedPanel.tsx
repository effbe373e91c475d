// The embed panel of a chat window: below the header, a strip of the room's embedded mini-apps over the one
// chosen (the first by default), each in its own frame and host like any room placement. Toggled closed, an
// app that keeps its close for itself is asked first, as when its tab closes. Whether it is open and the app
// chosen are kept by room (mini-app-tabs-store): a window back from another view shows the panel as it was,
// and the app's page in a child webview as it was, parked meanwhile.
import { useRef, type MutableRefObject } from 'react';
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import { useNuboCatalog } from '@/nubo/nubo-catalog-store';
import { closeWaitsForPage, type NuboAskClose } from '@/nubo/nubo-screen-host';
import { cn } from '@/ui/cn';
import { changeRoomEmbed, embedShows, roomEmbed, useMiniAppTabStore } from './mini-app-tabs-store';
import { RoomMiniApp } from './RoomMiniApp';

export interface EmbedPanel {
  open: boolean;
  items: readonly NuboRuntimeItem[];
  current: NuboRuntimeItem | undefined;
  choose(id: string): void;
  /** Opens the panel, or asks to close it: the shown app may keep it open. */
  toggle(): void;
  /** The shown app closed itself. */
  close(): void;
  askCloseRef: MutableRefObject<NuboAskClose | null>;
}

export function useEmbedPanel(roomId: string, items: readonly NuboRuntimeItem[]): EmbedPanel {
  const { open, chosen } = useMiniAppTabStore((state) => roomEmbed(state, roomId));
  const askCloseRef = useRef<NuboAskClose | null>(null);
  const current = items.find((item) => item.id === chosen) ?? items[0];
  return {
    open,
    items,
    current,
    choose: (id) => {
      changeRoomEmbed(roomId, { chosen: id });
      useNuboCatalog.getState().recordUsage(id);
    },
    toggle: () => {
      // The app shown is named, so that the window coming back shows it again.
      if (!open) changeRoomEmbed(roomId, { open: true, chosen: current?.id ?? null });
      else if (!closeWaitsForPage(current?.preventDefaultClose, askCloseRef.current)) changeRoomEmbed(roomId, { open: false });
    },
    close: () => changeRoomEmbed(roomId, { open: false }),
    askCloseRef,
  };
}

export function RoomEmbedPanel({ roomId, panel }: { roomId: string; panel: EmbedPanel }) {
  const { items, current, choose, close, askCloseRef } = panel;
  if (!current) return null;
  return (
    <div className="flex shrink-0 flex-col border-b bg-white" style={{ height: 'clamp(220px, 34vh, 420px)' }} data-testid="chat-window-embed-panel">
      <div className="flex shrink-0 gap-1 border-b px-2" role="tablist">
        {items.map((item) => (
          <button key={item.id} type="button" role="tab" aria-selected={item.id === current.id} onClick={() => choose(item.id)} data-testid="chat-window-embed-tab" data-app-id={item.id}
            className={cn('whitespace-nowrap px-2 py-1.5 text-xs', item.id === current.id ? 'border-b-2 border-blue-500 font-medium text-blue-600' : 'text-slate-600 hover:text-slate-900')}>
            {item.title}
          </button>
        ))}
      </div>
      <div className="min-h-0 flex-1">
        <RoomMiniApp key={current.id} roomId={roomId} tab={{ appId: current.id, placement: 'Embed' }} callbacks={{ onClose: close }} askCloseRef={askCloseRef}
          parking={{ page: `${roomId}:embed:${current.id}`, keep: () => embedShows(roomId, current.id) }} />
      </div>
    </div>
  );
}
