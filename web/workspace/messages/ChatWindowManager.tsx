// Lays the open chat windows out beside the room list: the most recently opened on the right, each
// an equal share of the width and never narrower than a window can be. With nothing open it
// explains how to start.
import { memo, useCallback, useEffect, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { MessagesSquare } from 'lucide-react';
import { useChatStore } from '@/workspace/chat/chat-store';
import { ChatWindow, type ComposerSlotProps } from '@/workspace/chat/window/ChatWindow';
import { Composer } from '@/workspace/composer/Composer';
import { isServiceRoom } from '@/data/records/room-model';
import { findHeldRoom } from '@/workspace/chat/session-rules';
import { FloatingTaskCard } from '@/workspace/tasks/FloatingTaskCard';
import { CHAT_WINDOW_MIN_WIDTH, isCompactLayout, MOST_WINDOWS, shownRooms, windowShare } from './layout-rules';

const TAG = '[ChatWindowManager]';

export interface ChatWindowManagerProps {
  /** The rooms the page shows, most recent first; the store's open windows when not given. */
  visibleIds?: string[];
  activeId: string | null;
  mostWindows?: number;
  rightPanelRoomId: string | null;
  onRightPanelChange(roomId: string, open: boolean): void;
  /** The right-panel tab remembered per room. */
  rightPanelTabs: Readonly<Record<string, string>>;
  onRightPanelTabChange(roomId: string, tab: string): void;
  onActivate(roomId: string): void;
  onClose(roomId: string): void;
}

function EmptyState() {
  const { t } = useTranslation('chat');
  return (
    <div className="flex h-full flex-col items-center justify-center gap-3 p-8 text-center" data-testid="chat-window-manager-empty">
      <MessagesSquare className="size-12 text-slate-300" aria-hidden />
      <h2 className="text-lg font-semibold text-slate-700">{t('windowManager.emptyTitle')}</h2>
      <p className="text-sm text-slate-500">{t('windowManager.emptyDescription')}</p>
      <p className="text-xs text-slate-400">{t('windowManager.emptyHint')}</p>
    </div>
  );
}

/**
 * A customer's room shows the customer's tasks above its messages. It follows only the room's customer, not the
 * room: a sent message changes the room's preview, which must not draw the card again.
 */
function CustomerTasks({ roomId }: { roomId: string }) {
  // The customer's id, '' for a customer room without one, null for any other room.
  const customer = useChatStore((s) => {
    const room = findHeldRoom(s, roomId);
    return room && isServiceRoom(room) ? (room.customerId ?? room.contactId ?? '') : null;
  });
  if (customer === null) return null;
  return <FloatingTaskCard roomId={roomId} customerId={customer || undefined} />;
}

const composerSlot = (slot: ComposerSlotProps) => <Composer {...slot} />;

type ManagedWindowProps = Pick<ChatWindowManagerProps, 'onRightPanelChange' | 'onRightPanelTabChange' | 'onActivate' | 'onClose'> & {
  roomId: string;
  active: boolean;
  compact: boolean;
  share: number;
  rightPanelOpen: boolean;
  rightPanelTab?: string;
};

// Drawn again only when its own room's inputs change: the page redraws the manager on every change of what it
// shows (a route change, another room's panel tab), which says nothing new to the other windows.
const ManagedWindow = memo(function ManagedWindow({ roomId, active, compact, share, rightPanelOpen, rightPanelTab, onRightPanelChange, onRightPanelTabChange, onActivate, onClose }: ManagedWindowProps) {
  const changePanel = useCallback((open: boolean) => onRightPanelChange(roomId, open), [onRightPanelChange, roomId]);
  const changeTab = useCallback((tab: string) => onRightPanelTabChange(roomId, tab), [onRightPanelTabChange, roomId]);
  const activate = useCallback(() => onActivate(roomId), [onActivate, roomId]);
  const close = useCallback(() => {
    useChatStore.getState().closeWindow(roomId);
    onClose(roomId);
  }, [onClose, roomId]);
  const tasks = useMemo(() => <CustomerTasks roomId={roomId} />, [roomId]);
  return (
    <div className="h-full" style={{ width: `${share}%`, minWidth: CHAT_WINDOW_MIN_WIDTH }}>
      <ChatWindow
        roomId={roomId}
        active={active}
        compact={compact}
        rightPanelOpen={rightPanelOpen}
        onRightPanelChange={changePanel}
        rightPanelTab={rightPanelTab}
        onRightPanelTabChange={changeTab}
        onActivate={activate}
        composerSlot={composerSlot}
        topSlot={tasks}
        onClose={close}
      />
    </div>
  );
});

export function ChatWindowManager({ visibleIds, activeId, mostWindows = MOST_WINDOWS, rightPanelRoomId, onRightPanelChange, rightPanelTabs, onRightPanelTabChange, onActivate, onClose }: ChatWindowManagerProps) {
  const storeWindows = useChatStore((s) => s.openWindows);
  const mode = useChatStore((s) => s.layoutMode);
  const visible = visibleIds ?? storeWindows;
  const shown = shownRooms(visible, mode, activeId, mostWindows);

  useEffect(() => {
    if (shown.activeMissing) console.warn(TAG, 'single mode visible window mismatch', { activeId, visibleIds: visible });
  }, [shown.activeMissing, activeId, visible]);

  if (!shown.ids.length) return <EmptyState />;
  const share = windowShare(shown.ids.length);
  const compact = isCompactLayout(shown.ids.length);
  return (
    <div className="flex h-full w-full" data-testid="chat-window-manager" data-count={shown.ids.length}>
      {[...shown.ids].reverse().map((roomId) => (
        <ManagedWindow
          key={roomId}
          roomId={roomId}
          active={roomId === activeId}
          compact={compact}
          share={share}
          rightPanelOpen={rightPanelRoomId === roomId}
          rightPanelTab={rightPanelTabs[roomId]}
          onRightPanelChange={onRightPanelChange}
          onRightPanelTabChange={onRightPanelTabChange}
          onActivate={onActivate}
          onClose={onClose}
        />
      ))}
    </div>
  );
}
