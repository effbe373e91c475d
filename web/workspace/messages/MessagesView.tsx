// The messages page: the room list on the left and the chat windows beside it. The room list
// narrows when the windows would not fit beside it; the page reports what it shows to the shell,
// which keeps it for the next start.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { ChatWindowManager } from './ChatWindowManager';
import { hostMinWidth, roomListPaneWidth, visibleWindowCount } from './layout-rules';
import { useMessagesPage, type MessagesViewProps } from './use-messages-page';
import { useChatStore } from '@/workspace/chat/chat-store';
import { RoomList } from '@/workspace/rooms/RoomList';
import { useElementWidth } from '@/workspace/chat/window/use-element-width';

export type { MessagesViewProps };

/** The global search in the left column: shown instead of the room list while `open`. */
export interface SearchColumn {
  open: boolean;
  onOpen(): void;
  panel: ReactNode;
}

function useInnerWidth(): number {
  const [width, setWidth] = useState(() => (typeof window === 'undefined' ? 0 : window.innerWidth));
  useEffect(() => {
    const measure = () => setWidth(window.innerWidth);
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, []);
  return width;
}

export function MessagesView({ search, ...props }: MessagesViewProps & { search?: SearchColumn }) {
  const hostRef = useRef<HTMLDivElement>(null);
  const hostWidth = useElementWidth(hostRef);
  const innerWidth = useInnerWidth();
  const page = useMessagesPage({ ...props, hostWidth });
  const mode = useChatStore((s) => s.layoutMode);
  const minWidth = hostMinWidth(visibleWindowCount(mode, page.visibleIds.length, page.capacity), page.panelRoomId !== null);
  const paneWidth = roomListPaneWidth(innerWidth, hostWidth, minWidth);
  return (
    <div className="flex h-full min-h-0 w-full" data-testid="messages-view">
      <aside className="h-full shrink-0 border-r bg-white" style={{ width: paneWidth }} data-testid="messages-room-pane">
        {search?.open ? search.panel : <RoomList onSelectRoom={page.selectRoom} activeRoomId={page.activeId} onOpenGlobalSearch={search?.onOpen} />}
      </aside>
      <div ref={hostRef} className="h-full min-w-0 flex-1" style={{ minWidth }} data-testid="messages-windows-host">
        <ChatWindowManager
          visibleIds={page.visibleIds}
          activeId={page.activeId}
          rightPanelRoomId={page.panelRoomId}
          onRightPanelChange={page.setRightPanel}
          rightPanelTabs={page.panelTabs}
          onRightPanelTabChange={page.setPanelTab}
          onActivate={page.activate}
          onClose={page.closeRoom}
        />
      </div>
    </div>
  );
}
