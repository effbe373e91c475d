// The window's title bar: the room's avatar and name, the mini-apps that fit beside it, the layout lock, the
// AI-suggestion switch, the filter entry, the right-panel toggle and the close button; a compact window folds
// all but the mini-apps and closing into one "more actions" menu, with the two items of system rooms. The
// active window wears the blue gradient with a bar above it.
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { cn } from '@/ui/cn';
import { Filter, Lock, LockOpen, MoreHorizontal, PanelRightClose, PanelRightOpen, Sparkles, X } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { ChatRoom } from '@/data/records';
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import { rowAvatar } from '@/workspace/rooms/room-row-rules';
import { HeadAvatar } from '@/ui/HeadAvatar';
import { getRoomDisplayName } from '@/data/records/room-model';
import { compactMenuItems, filterEntryShown, type CompactMenuItem } from './header-menu';
import { MiniAppToolbar } from './MiniAppToolbar';
import { SystemRoomDialogs, type SystemRoomDialog } from './SystemRoomDialogs';
import type { RightPanelKind } from './right-panel';
import { freeToolbarWidth } from './toolbar-fit';
import { useElementWidth } from './use-element-width';
import type { RoomMiniApps } from './use-room-mini-apps';
import { layer } from '@/ui/layers';

/** A switch of the window shown in the header (the AI suggestions). */
export interface HeaderToggle {
  on: boolean;
  toggle(): void;
}

interface Props {
  roomId: string;
  room: ChatRoom | undefined;
  active: boolean;
  compact: boolean;
  panelKind: RightPanelKind | null;
  panelOpen: boolean;
  merged: boolean;
  layoutMode: 'single' | 'multi';
  /** Present when the room offers AI suggestions. */
  aiSuggestions: HeaderToggle | null;
  onToggleLayout(): void;
  onTogglePanel(): void;
  /** The pointer or the focus reached the panel's toggle: the panel may soon open. */
  onPanelIntent(): void;
  onOpenFilter(): void;
  onClose(): void;
  /** The room's mini-apps; null when the room cannot show them (no right panel). */
  miniApps: RoomMiniApps | null;
  onOpenMiniApp(app: NuboRuntimeItem): void;
  embedOpen: boolean;
  onToggleEmbed(): void;
}

const menuItem = 'cursor-pointer rounded px-3 py-1.5 text-sm text-slate-800 outline-none data-[highlighted]:bg-slate-100';

export function ChatWindowHeader(props: Props) {
  const { roomId, room, active, compact, panelKind, panelOpen, merged, layoutMode, aiSuggestions, onToggleLayout, onTogglePanel, onPanelIntent, onOpenFilter, onClose, miniApps, onOpenMiniApp, embedOpen, onToggleEmbed } = props;
  const { t } = useTranslation('chat');
  // The mini-apps get what the centred title and the fixed buttons leave of the header's right half.
  const rowRef = useRef<HTMLDivElement>(null);
  const titleRef = useRef<HTMLSpanElement>(null);
  const fixedRef = useRef<HTMLDivElement>(null);
  const rowWidth = useElementWidth(rowRef);
  const titleWidth = useElementWidth(titleRef);
  const fixedWidth = useElementWidth(fixedRef);
  const freeWidth = rowWidth === null ? null : freeToolbarWidth(rowWidth, titleWidth ?? 0, fixedWidth ?? 0);
  const name = getRoomDisplayName(room ?? null, t) || roomId;
  const { contain, ...avatar } = room ? rowAvatar(room, name, undefined) : { contain: false, fallbackText: name };
  const panelLabel = panelKind ? t(`rightPanel.tooltips.${panelKind}`) : '';
  const toggleLabel = panelOpen ? t('window.hidePanel', { panel: panelLabel }) : panelLabel;
  const button = cn('inline-flex size-8 shrink-0 items-center justify-center rounded-md', active ? 'hover:bg-white/20' : 'hover:bg-slate-200');
  const lockLabel = t(layoutMode === 'single' ? 'window.lockSingle' : 'window.lockMulti');
  const facts = { room, panelKind, merged, aiSuggestions: !!aiSuggestions };

  const menuLabel: Record<CompactMenuItem, string> = {
    layout: t(layoutMode === 'single' ? 'window.switchToMulti' : 'window.switchToSingle'),
    aiSuggestions: t(aiSuggestions?.on ? 'composer.closeAiSuggestions' : 'composer.openAiSuggestions'),
    panel: toggleLabel,
    filter: t('filter.title'),
    systemNotice: t('windowMenu.systemNotice'),
    permissionSettings: t('windowMenu.permissionSettings'),
  };
  const [systemDialog, setSystemDialog] = useState<SystemRoomDialog | null>(null);
  const closeSystemDialog = useCallback(() => setSystemDialog(null), []);
  const menuAction: Record<CompactMenuItem, (() => void) | undefined> = {
    layout: onToggleLayout,
    aiSuggestions: aiSuggestions?.toggle,
    panel: onTogglePanel,
    filter: onOpenFilter,
    systemNotice: () => setSystemDialog('systemNotice'),
    permissionSettings: () => setSystemDialog('permissionSettings'),
  };

  return (
    <header className="relative shrink-0">
      {active && <div className="h-1 bg-gradient-to-r from-[#3b82f6] to-[#60a5fa]" data-testid="chat-window-active-bar" />}
      <div
        className={cn('flex h-14 items-center gap-2 border-b px-3', active ? 'bg-gradient-to-r from-[#3b82f6] to-[#60a5fa] text-white' : 'bg-white text-slate-900')}
        data-testid="chat-window-header"
        ref={rowRef}
      >
        <HeadAvatar {...avatar} containImage={contain} sizeClass="size-8" testIdPrefix="chat-window-avatar" />
        <h2 className="min-w-0 flex-1 truncate text-center text-sm font-semibold" data-testid="chat-window-title">
          <span ref={titleRef}>{name}</span>
        </h2>
        {miniApps && <MiniAppToolbar {...miniApps} freeWidth={freeWidth} active={active} onOpen={onOpenMiniApp} embedOpen={embedOpen} onToggleEmbed={onToggleEmbed} />}
        <div ref={fixedRef} className="flex shrink-0 items-center gap-2">
          {compact ? (
            <DropdownMenu.Root modal={false}>
              <DropdownMenu.Trigger asChild>
                <button type="button" className={button} aria-label={t('tasks:view.toolbar.moreActions')} title={t('tasks:view.toolbar.moreActions')} data-testid="chat-window-more">
                  <MoreHorizontal className="size-4" />
                </button>
              </DropdownMenu.Trigger>
              <DropdownMenu.Portal>
                <DropdownMenu.Content align="end" className={cn(layer.menu, 'min-w-40 rounded-md border border-slate-200 bg-white p-1 shadow-lg')} data-testid="chat-window-more-menu">
                  {compactMenuItems(facts).map((item) => (
                    <DropdownMenu.Item key={item} className={menuItem} onSelect={menuAction[item]} data-testid={`chat-window-more-${item}`}>
                      {menuLabel[item]}
                    </DropdownMenu.Item>
                  ))}
                </DropdownMenu.Content>
              </DropdownMenu.Portal>
            </DropdownMenu.Root>
          ) : (
            <>
              <button type="button" className={button} aria-label={lockLabel} title={lockLabel} aria-pressed={layoutMode === 'single'} onClick={onToggleLayout} data-testid="chat-window-layout-lock">
                {layoutMode === 'single' ? <Lock className="size-4" /> : <LockOpen className="size-4" />}
              </button>
              {aiSuggestions && (
                <button type="button" className={button} aria-label={t('aiAssist.title')} title={t('aiAssist.title')} aria-pressed={aiSuggestions.on} onClick={aiSuggestions.toggle} data-testid="ai-suggestions-toggle">
                  <Sparkles className="size-4" />
                </button>
              )}
              {filterEntryShown(facts) && (
                <button type="button" className={button} aria-label={t('filter.title')} title={t('filter.title')} onClick={onOpenFilter} data-testid="chat-window-filter">
                  <Filter className="size-4" />
                </button>
              )}
              {panelKind && (
                <button type="button" className={button} aria-label={toggleLabel} title={toggleLabel} aria-pressed={panelOpen} onClick={onTogglePanel}
                  onPointerEnter={onPanelIntent} onFocus={onPanelIntent} data-testid="chat-window-panel-toggle">
                  {panelOpen ? <PanelRightClose className="size-4" /> : <PanelRightOpen className="size-4" />}
                </button>
              )}
            </>
          )}
          <button type="button" className={button} aria-label={t('window.close')} title={t('window.close')} onClick={onClose} data-testid="chat-window-close">
            <X className={cn(compact ? 'size-4' : 'size-5')} />
          </button>
        </div>
      </div>
      {systemDialog && <SystemRoomDialogs open={systemDialog} onClose={closeSystemDialog} />}
    </header>
  );
}
