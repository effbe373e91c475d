// The window's title bar: the room's avatar and name, the right-panel toggle and the close button.
// The active window wears the blue gradient with a bar above it.
import { clsx } from 'clsx';
import { PanelRightClose, PanelRightOpen, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { ChatRoom } from '@/data/records';
import { rowAvatar } from '@/workspace/rooms/room-row-rules';
import { HeadAvatar } from '@/workspace/ui/HeadAvatar';
import { getRoomDisplayName } from '../room-model';
import type { RightPanelKind } from './right-panel';

interface Props {
  roomId: string;
  room: ChatRoom | undefined;
  active: boolean;
  compact: boolean;
  panelKind: RightPanelKind | null;
  panelOpen: boolean;
  onTogglePanel(): void;
  onClose(): void;
}

export function ChatWindowHeader({ roomId, room, active, compact, panelKind, panelOpen, onTogglePanel, onClose }: Props) {
  const { t } = useTranslation('chat');
  const name = getRoomDisplayName(room ?? null, t) || roomId;
  const { contain, ...avatar } = room ? rowAvatar(room, name, undefined) : { contain: false, fallbackText: name };
  const panelLabel = panelKind ? t(`rightPanel.tooltips.${panelKind}`) : '';
  const toggleLabel = panelOpen ? t('window.hidePanel', { panel: panelLabel }) : panelLabel;
  const button = clsx('inline-flex size-8 items-center justify-center rounded-md', active ? 'hover:bg-white/20' : 'hover:bg-slate-200');
  return (
    <header className="relative shrink-0">
      {active && <div className="h-1 bg-gradient-to-r from-[#3b82f6] to-[#60a5fa]" data-testid="chat-window-active-bar" />}
      <div
        className={clsx('flex h-14 items-center gap-2 border-b px-3', active ? 'bg-gradient-to-r from-[#3b82f6] to-[#60a5fa] text-white' : 'bg-white text-slate-900')}
      >
        <HeadAvatar {...avatar} containImage={contain} sizeClass="size-8" testIdPrefix="chat-window-avatar" />
        <h2 className="min-w-0 flex-1 truncate text-center text-sm font-semibold" data-testid="chat-window-title">
          {name}
        </h2>
        {panelKind && (
          <button type="button" className={button} aria-label={toggleLabel} title={toggleLabel} aria-pressed={panelOpen} onClick={onTogglePanel} data-testid="chat-window-panel-toggle">
            {panelOpen ? <PanelRightClose className="size-4" /> : <PanelRightOpen className="size-4" />}
          </button>
        )}
        <button type="button" className={button} aria-label={t('window.close')} title={t('window.close')} onClick={onClose} data-testid="chat-window-close">
          <X className={clsx(compact ? 'size-4' : 'size-5')} />
        </button>
      </div>
    </header>
  );
}
