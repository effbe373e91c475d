// One chat window: the header, the room's messages with the composer below them, and the right
// panel beside them at a share the agent can drag. A click anywhere but on a button focuses the
// window. The host may control the right panel; otherwise the window keeps it itself.
import { clsx } from 'clsx';
import { useEffect, useMemo, useRef, useState, type MouseEvent, type ReactNode } from 'react';
import { useChatStore } from '../chat-store';
import { RoomMessageList } from '../message-list';
import { findHeldRoom } from '../session-rules';
import { clampShare, defaultRightPanelShare, splitWidths } from '@/workspace/messages/layout-rules';
import { ChatWindowHeader } from './ChatWindowHeader';
import { rightPanelKindOf } from './right-panel';
import { AiDock } from '../panel/ai/AiDock';
import { RightPanelHost } from '../panel/RightPanelHost';
import { useCardActions, useProcessCardSyncOnView } from '../panel/use-process-cards';
import { RightPanelDivider } from './RightPanelArea';
import { useElementWidth } from './use-element-width';

const PANEL_OPEN_DELAY_MS = 180;

export interface ChatWindowProps {
  roomId: string;
  active: boolean;
  /** Three or more windows side by side: the header packs tighter and an open panel overlays the messages. */
  compact: boolean;
  onClose(): void;
  onActivate(): void;
  rightPanelOpen?: boolean;
  onRightPanelChange?(open: boolean): void;
  /** Where the composer goes, below the messages. */
  composerSlot?: (props: { roomId: string; active: boolean; compact: boolean }) => ReactNode;
}

const TAG = '[ChatWindow]';

export function ChatWindow({ roomId, active, compact, onClose, onActivate, rightPanelOpen, onRightPanelChange, composerSlot }: ChatWindowProps) {
  const room = useChatStore((s) => findHeldRoom(s, roomId));
  const windowRef = useRef<HTMLElement>(null);
  const width = useElementWidth(windowRef);
  const [ownPanelOpen, setOwnPanelOpen] = useState(false);
  const [share, setShare] = useState<number | null>(null);
  const controlled = rightPanelOpen !== undefined && onRightPanelChange !== undefined;
  const panelKind = rightPanelKindOf(room);
  const panelOpen = !!panelKind && (controlled ? rightPanelOpen : ownPanelOpen);
  const onTemplateAction = useCardActions(roomId);
  const cardActions = useMemo(() => ({ onTemplateAction }), [onTemplateAction]);
  useProcessCardSyncOnView(roomId, room);

  // A window shown for a room the store has not opened opens it (a restored or embedded window).
  useEffect(() => {
    if (useChatStore.getState().openWindows.includes(roomId)) return;
    useChatStore.getState().openWindow(roomId).catch((error: unknown) => console.warn(TAG, 'open window from chat window failed', { roomId, error }));
  }, [roomId]);

  const openTimer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(openTimer.current), []);
  const setPanel = (open: boolean) => {
    if (controlled) {
      if (open) onActivate();
      onRightPanelChange!(open);
      return;
    }
    clearTimeout(openTimer.current);
    if (open) openTimer.current = setTimeout(() => setOwnPanelOpen(true), PANEL_OPEN_DELAY_MS);
    else setOwnPanelOpen(false);
  };

  const activateOnClick = (event: MouseEvent) => {
    if ((event.target as Element).closest('button')) return;
    onActivate();
  };

  const split = splitWidths(clampShare(share ?? defaultRightPanelShare(room)), width);
  return (
    <section
      ref={windowRef}
      className={clsx('relative flex h-full min-w-0 flex-col overflow-hidden border-l bg-slate-50', active && 'z-[1]')}
      onMouseDownCapture={activateOnClick}
      data-testid={`chat-window-${roomId}`}
      data-active={active}
      data-compact={compact}
      data-panel-open={panelOpen}
    >
      <ChatWindowHeader roomId={roomId} room={room} active={active} compact={compact} panelKind={panelKind} panelOpen={panelOpen}
        onTogglePanel={() => setPanel(!panelOpen)} onClose={onClose} />
      <div className="relative flex min-h-0 flex-1">
        <div className="flex min-w-0 flex-col" style={{ width: panelOpen && !compact ? split.left : '100%' }} data-testid="chat-window-messages">
          <div className="relative flex min-h-0 flex-1 flex-col">
            <RoomMessageList roomId={roomId} active={active} actions={cardActions} />
            <AiDock roomId={roomId} room={room} />
          </div>
          {composerSlot?.({ roomId, active, compact })}
        </div>
        {panelOpen && panelKind && (
          <>
            {!compact && <RightPanelDivider windowElement={() => windowRef.current} onShareChange={setShare} />}
            <aside
              className={clsx('min-w-0 bg-white', compact ? 'absolute inset-y-0 right-0 z-10 border-l shadow-lg' : 'flex-1')}
              style={{ width: split.right }}
              data-testid="chat-window-panel"
            >
              <RightPanelHost roomId={roomId} room={room} kind={panelKind} onClose={() => setPanel(false)} />
            </aside>
          </>
        )}
      </div>
    </section>
  );
}
