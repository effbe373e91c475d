// One chat window: the header, the service bar, the room's messages with the composer below them, and
// the right panel beside them at a share the agent can drag. A click anywhere but on a button focuses
// the window. The host may control the right panel; otherwise the window keeps it itself. Every sender
// of the window (the composer, AI suggestions, resends) goes through one sending pipeline (merged and
// archived rooms, takeovers).
import { cn } from '@/ui/cn';
import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { shareChatMessage } from '@/desktop/share';
import { getCurrentServiceNumberId, getCurrentTenantId } from '@/data/records/currentContext';
import { readTeamSettings } from '@/workspace/frame/team-settings';
import { useMessageActions, type MessageActionOptions } from '../actions/use-message-actions';
import { useChatStore } from '../chat-store';
import type { SendInput } from '../send-input';
import { RoomMessageList } from '../message-list';
import type { MessageBubble } from '../previews/message-bubble';
import { isTeamRoom } from '@/data/records/room-model';
import { ServiceBar } from '../service/ServiceBar';
import { TransferReminderPanel } from '../service/TransferReminderPanel';
import { findHeldRoom } from '../session-rules';
import { currentRole } from '../session-view';
import { clampShare, splitWidths } from '@/workspace/messages/layout-rules';
import { ChatWindowHeader, type HeaderToggle } from './ChatWindowHeader';
import { ComposerSideBar } from './ComposerSideBar';
import { filterEntryShown } from './header-menu';
import { useRoomMiniApps } from './use-room-mini-apps';
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import { rightPanelKindOf } from './right-panel';
import { AiDock } from '../panel/ai/AiDock';
import { useAiAssist } from '../panel/ai/use-ai-assist';
import { useComposerBridge } from '../panel/ai/composer-bridge';
import { filterTabId, miniAppTabId, type MiniAppTab, type PanelSeed } from '../panel/panel-tabs';
import { RightPanelHost } from '../panel/RightPanelHost';
import { prefetchAdminPanel } from '@/workspace/admin/service-members';
import { PanelWidthContext, usePanelWidth } from './panel-width';
import { resendFailedMessage } from '../resend';
import { useCardActions, useProcessCardSyncOnView } from '../panel/use-process-cards';
import { RightPanelDivider } from './RightPanelArea';
import { ReplyPanel } from './ReplyPanel';
import { useElementWidth } from './use-element-width';
import { useRoomCustomerData } from './use-customer-data';
import { useEscapeClose } from './use-escape-close';
import { useWindowNotices } from './use-window-notices';
import { openAndActivate, useWindowSend } from './use-window-send';
import { useMiniAppTabs } from './use-mini-app-tabs';
import { RoomEmbedPanel, useEmbedPanel } from './RoomEmbedPanel';
import { readOnlyTexts } from './window-texts';
import { placeholderKeyOf, readOnlyStateOf } from './window-rules';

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
  /** The right-panel tab the host remembers for the room (for the team room, a page of its home). */
  rightPanelTab?: string;
  onRightPanelTabChange?(tab: string): void;
  /** Where the composer goes, below the messages; it sends through the window's pipeline. */
  composerSlot?: (props: ComposerSlotProps) => ReactNode;
  /** Shown between the header and the messages (a task conversation's summary card). */
  topSlot?: ReactNode;
  /** The room type's own tab of the right panel, given by the host (a task's details and members). */
  ownPanel?: ReactNode;
  /** The host keeps the lock of this window itself (the tasks page locks per task). */
  layoutLock?: { locked: boolean; toggle(): void };
}

export interface ComposerSlotProps {
  roomId: string;
  active: boolean;
  compact: boolean;
  onSend(input: SendInput): Promise<unknown>;
  disabled: boolean;
  placeholder: string;
  replyToId?: string;
  /** The window's switches that a compact composer lists in its menu. */
  aiSuggestions?: HeaderToggle;
  profilePanel?: HeaderToggle;
  onOpenFilter?: () => void;
}

/** After a send that carried a reply the reply panel closes when the team's setting says so (always without a team). */
function autoClosesReply(): boolean {
  const tenantId = getCurrentTenantId();
  return !tenantId || readTeamSettings(tenantId, currentRole()).autoCloseReplyWindow;
}

/** The source message of a bubble, for sharing it. */
const sourceOf = (roomId: string, bubble: MessageBubble) => useChatStore.getState().messages[roomId]?.find((m) => m.id === bubble.id);

const TAG = '[ChatWindow]';

export function ChatWindow({ roomId, active, compact, onClose, onActivate, rightPanelOpen, onRightPanelChange, rightPanelTab, onRightPanelTabChange, composerSlot, topSlot, ownPanel, layoutLock }: ChatWindowProps) {
  const { t } = useTranslation('chat');
  const room = useChatStore((s) => findHeldRoom(s, roomId));
  const layoutMode = useChatStore((s) => s.layoutMode);
  const readOnly = readOnlyStateOf(room);
  const [reply, setReply] = useState<MessageBubble | null>(null);
  const merged = readOnly?.kind === 'merged' ? readOnly.targetRoomId : null;
  const readOnlyText = readOnly ? readOnlyTexts(readOnly, t) : null;
  const windowRef = useRef<HTMLElement>(null);
  const width = useElementWidth(windowRef);
  const [ownPanelOpen, setOwnPanelOpen] = useState(false);
  const [share, setShare] = useState<number | null>(null);
  const panelWidth = usePanelWidth(room, share, setShare);
  const controlled = rightPanelOpen !== undefined && onRightPanelChange !== undefined;
  // A merged room's panel cannot be opened.
  // A host that gives the own tab knows what the window is (a task conversation), whatever the held room says yet.
  const panelKind = merged ? null : ownPanel !== undefined ? 'taskDetails' : rightPanelKindOf(room);
  const panelOpen = !!panelKind && (controlled ? rightPanelOpen : ownPanelOpen);
  // The tab the panel opens on: the filter entry asks for the photos, a header mini-app for its own tab.
  const [seed, setSeed] = useState<PanelSeed | undefined>(undefined);
  const ai = useAiAssist(roomId, room);
  const miniApps = useRoomMiniApps(room);
  const onTemplateAction = useCardActions(roomId);
  useProcessCardSyncOnView(roomId, room);
  useRoomCustomerData(roomId, room);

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

  // Going read-only closes the reply.
  useEffect(() => {
    if (readOnly) setReply(null);
  }, [readOnly]);

  // A message's menu offers the room's message mini-apps, opened with that message.
  const messageApps = useRef<{ items: NuboRuntimeItem[]; open(app: NuboRuntimeItem, bubble: MessageBubble): void }>({ items: [], open: () => undefined });
  const actionOptions = useMemo<MessageActionOptions>(() => ({
    onReply: (bubble) => setReply(bubble),
    onReedit: (text) => useComposerBridge.getState().insert(roomId, text),
    extraMenuItems: (bubble) => messageApps.current.items.map((app) => ({ key: `nubo-${app.id}`, label: app.title, onSelect: () => messageApps.current.open(app, bubble) })),
    share: async (bubble) => {
      const source = sourceOf(roomId, bubble);
      if (source) await shareChatMessage(source);
    },
  }), [roomId]);
  const { actions, overlay } = useMessageActions(roomId, actionOptions);
  const { send, dialog: takeoverDialog } = useWindowSend(roomId);
  // A failed message goes again through this window's pipeline, so a robot-served room asks for the takeover first.
  const bubbleActions = useMemo(() => ({ ...actions, onTemplateAction, onResend: (bubble: MessageBubble) => void resendFailedMessage(roomId, bubble.id, send) }), [actions, onTemplateAction, roomId, send]);
  const closeReply = useCallback(() => setReply(null), []);
  // Every sender of the window (text, stickers, voice, uploads) goes through here: a send that carried the
  // reply and was taken by the backend closes the reply panel when the team's setting says so.
  const sendFromComposer = useCallback(async (input: SendInput) => {
    const sent = await send(input);
    if (input.replyToId && sent !== undefined && autoClosesReply()) setReply((current) => (current?.id === input.replyToId ? null : current));
    return sent;
  }, [send]);
  useEscapeClose(active, onClose);
  useWindowNotices(roomId);

  const openMerged = () => merged && openAndActivate(merged);
  const toggleLayout = () => {
    if (layoutLock) {
      layoutLock.toggle();
      return;
    }
    const store = useChatStore.getState();
    if (layoutMode === 'single') store.setLayoutMode('multi');
    else {
      store.setLayoutMode('single');
      onActivate();
    }
  };

  // The team room's panel is the team's administration: what it opens with is read from the first sign of
  // the user reaching for it, not only once it is drawn.
  const panelIntent = () => {
    if (!panelOpen && panelKind === 'teamHome') prefetchAdminPanel();
  };
  const togglePanel = () => {
    panelIntent();
    // The toggle asks for no tab: the panel opens where it was left.
    if (!panelOpen) setSeed(undefined);
    setPanel(!panelOpen);
  };
  const openFilter = () => {
    setSeed({ activeTab: filterTabId('photo') });
    if (!panelOpen) setPanel(true);
  };
  // Mini-apps opened from the header or a message's menu, as tabs of the right panel.
  const appTabs = useMiniAppTabs(roomId, send);
  const embed = useEmbedPanel(roomId, miniApps.embed);
  const openMiniApp = (app: NuboRuntimeItem, placement = 'Toolbar', message?: MiniAppTab['message']) => {
    appTabs.open(app, placement, message);
    setSeed({ activeTab: miniAppTabId(app.id) });
    if (!panelOpen) setPanel(true);
  };
  messageApps.current = {
    items: panelKind ? miniApps.messageMenu : [],
    open: (app, bubble) => openMiniApp(app, 'MessageMenu', { id: bubble.id, type: bubble.type, text: bubble.type === 'text' ? bubble.content : '' }),
  };
  const facts = { room, panelKind, merged: !!merged, aiSuggestions: ai.suggestionsAllowed || ai.consultAllowed };
  const aiToggle = facts.aiSuggestions ? { on: ai.suggestionsOpen, toggle: ai.toggleSuggestions } : null;
  const filterShown = filterEntryShown(facts);

  const activateOnClick = (event: MouseEvent) => {
    if ((event.target as Element).closest('button')) return;
    onActivate();
  };

  const split = splitWidths(clampShare(share ?? panelWidth.openingShare), width);
  return (
    <section
      ref={windowRef}
      className={cn('relative flex h-full min-w-0 flex-col overflow-hidden border-l bg-slate-50', active && 'z-[1]')}
      onMouseDownCapture={activateOnClick}
      data-testid={`chat-window-${roomId}`}
      data-active={active}
      data-compact={compact}
      data-panel-open={panelOpen}
    >
      <ChatWindowHeader roomId={roomId} room={room} active={active} compact={compact} panelKind={panelKind} panelOpen={panelOpen} merged={!!merged}
        layoutMode={layoutLock ? (layoutLock.locked ? 'single' : 'multi') : layoutMode} aiSuggestions={aiToggle} onToggleLayout={toggleLayout} onTogglePanel={togglePanel} onPanelIntent={panelIntent} onOpenFilter={openFilter} onClose={onClose}
        miniApps={panelKind ? miniApps : null} onOpenMiniApp={openMiniApp} embedOpen={embed.open} onToggleEmbed={embed.toggle} />
      {embed.open && panelKind && <RoomEmbedPanel roomId={roomId} panel={embed} />}
      <ServiceBar roomId={roomId} />
      {topSlot}
      {readOnly && (
        <button type="button" disabled={!merged} onClick={openMerged}
          className="shrink-0 border-b border-amber-100 bg-amber-50 px-3 py-1.5 text-left text-xs text-amber-800 enabled:hover:bg-amber-100" data-testid="chat-window-readonly">
          {readOnlyText?.notice}
        </button>
      )}
      <div className="relative flex min-h-0 flex-1">
        <div className="relative flex min-w-0 flex-col" style={{ width: panelOpen && !compact ? split.left : '100%' }} data-testid="chat-window-messages">
          <div className="relative flex min-h-0 flex-1 flex-col">
            <RoomMessageList roomId={roomId} active={active} actions={bubbleActions} />
            <AiDock roomId={roomId} ai={ai} send={send} />
          </div>
          {room && isTeamRoom(room) && (
            <TransferReminderPanel serviceNumberId={room.serviceNumberId?.trim() || getCurrentServiceNumberId() || ''} onOpenRoom={openAndActivate} />
          )}
          {reply && <ReplyPanel bubble={reply} onClose={closeReply} />}
          <ComposerSideBar ai={ai} />
          {/* Clicking a merged room's composer, or typing into it, leads to the room it was merged into. */}
          <div onMouseDownCapture={merged ? openMerged : undefined} onKeyDownCapture={merged ? openMerged : undefined} data-testid="chat-window-composer">
            {composerSlot?.({
              roomId, active, compact, onSend: sendFromComposer, disabled: !!readOnly, placeholder: readOnlyText?.placeholder ?? t(placeholderKeyOf(room)),
              ...(reply ? { replyToId: reply.id } : {}),
              ...(aiToggle ? { aiSuggestions: aiToggle } : {}),
              ...(panelKind ? { profilePanel: { on: panelOpen, toggle: togglePanel } } : {}),
              ...(filterShown ? { onOpenFilter: openFilter } : {}),
            })}
          </div>
        </div>
        {panelOpen && panelKind && (
          <>
            {!compact && <RightPanelDivider windowElement={() => windowRef.current} onShareChange={setShare} />}
            <aside
              className={cn('min-w-0 bg-white', compact ? 'absolute inset-y-0 right-0 z-10 border-l shadow-lg' : 'flex-1')}
              style={{ width: split.right }}
              data-testid="chat-window-panel"
            >
              <PanelWidthContext.Provider value={panelWidth.control}>
                <RightPanelHost roomId={roomId} room={room} kind={panelKind} seed={seed} miniApps={appTabs.tabs} onCloseMiniApp={appTabs.requestClose} renderMiniApp={appTabs.render}
                  rememberedTab={rightPanelTab} onTabChange={onRightPanelTabChange} onClose={() => setPanel(false)} ownPanel={ownPanel} />
              </PanelWidthContext.Provider>
            </aside>
          </>
        )}
      </div>
      {overlay}
      {takeoverDialog}
    </section>
  );
}
