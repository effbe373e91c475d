// One 60 px row of the room list: avatar, title with its marks, preview, unread badge and time, and
// the "more" button of its actions. A row holds no menu until its menu opens: thousands of rows
// scroll past, and the list's one context menu serves them all.
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { cn } from '@/ui/cn';
import { BellOff, MoreHorizontal, User, Users } from 'lucide-react';
import { memo, type KeyboardEvent, type ReactNode } from 'react';
import type { TFunction } from 'i18next';
import type { ChatRoom } from '@/data/records';
import { HeadAvatar } from '@/ui/HeadAvatar';
import { isLineGroupRoom, isPersonalRoom, isServiceRoom, isTeamRoom } from '@/data/records/room-model';
import { menuContentClass, menuItemClass, roomMenuEntries, type RoomRowAction } from './room-menu';
import { allowsFavorite, type RowAvatar, type StatusTag } from './room-row-rules';

export interface RoomRowView {
  room: ChatRoom;
  title: string;
  preview: string;
  time: string;
  badge: string | null;
  avatar: RowAvatar;
  tag: StatusTag | null;
}

export type OpenMenu = 'more' | 'context' | null;

interface RoomRowProps {
  view: RoomRowView;
  active: boolean;
  /** Which of the room's menus is open; the "more" button stays shown while either is. */
  menuOpen: OpenMenu;
  onMenuOpenChange(roomId: string, open: boolean): void;
  onSelect(roomId: string, expandRightPanel: boolean): void;
  onAction(room: ChatRoom, action: RoomRowAction): void;
  /** The list's translation function: a row of its own would cost each of thousands of rows a copy. */
  t: TFunction<'chat'>;
}

const HANDOVER_RING = '#FF5B05';

function Badge({ children, className, testId }: { children: ReactNode; className: string; testId: string }) {
  return <span className={cn('shrink-0 rounded px-1 text-[10px] leading-4', className)} data-testid={testId}>{children}</span>;
}

export const RoomRow = memo(function RoomRow({ view, active, menuOpen, onMenuOpenChange, onSelect, onAction, t }: RoomRowProps) {
  const { room } = view;
  const unread = (room.unreadCount ?? 0) > 0;
  const favorites = allowsFavorite(room);
  const handover = isServiceRoom(room) && !!room.isTransfer;
  const markRead = () => onAction(room, 'markRead');
  const moreLabel = t('list.menu.moreActions', { name: view.title });
  const moreButton = (
    <button
      type="button"
      aria-label={moreLabel}
      title={moreLabel}
      aria-haspopup="menu"
      className={cn('rounded p-0.5 text-slate-500 hover:bg-slate-200', menuOpen ? 'visible' : 'invisible group-hover:visible')}
      data-testid="room-list-row-more"
      onClick={(event) => {
        event.stopPropagation();
        onMenuOpenChange(room.id, true);
      }}
    >
      <MoreHorizontal className="size-4" />
    </button>
  );
  const onBadgeKey = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    event.stopPropagation();
    markRead();
  };

  return (
    <div
      role="button"
      tabIndex={0}
      className={cn('group flex h-[60px] cursor-pointer items-center gap-3 px-3', active ? 'bg-sky-50' : 'hover:bg-slate-50')}
      data-testid="room-list-row"
      data-room-id={room.id}
      aria-current={active || undefined}
      onClick={() => onSelect(room.id, false)}
      onKeyDown={(event) => event.key === 'Enter' && event.target === event.currentTarget && onSelect(room.id, false)}
    >
      <button
        type="button"
        className={cn('shrink-0 rounded-full', handover && 'ring-2 ring-offset-1')}
        style={handover ? ({ '--tw-ring-color': HANDOVER_RING } as React.CSSProperties) : undefined}
        data-testid="room-list-row-avatar"
        aria-label={view.title}
        title={view.title}
        onClick={(event) => {
          event.stopPropagation();
          onSelect(room.id, true);
        }}
      >
        <HeadAvatar
          {...view.avatar}
          containImage={view.avatar.contain}
          favorite={favorites && room.isFavorite}
          pinned={room.isPinned}
          testIdPrefix="room-list-avatar"
        />
      </button>
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-1">
          {isTeamRoom(room) ? <Users aria-hidden className="size-3.5 shrink-0 text-slate-500" /> : null}
          {isPersonalRoom(room) ? <User aria-hidden className="size-3.5 shrink-0 text-slate-500" /> : null}
          <span className={cn('truncate text-sm', unread ? 'font-semibold text-slate-900' : 'text-slate-800')} data-testid="room-list-row-title">
            {view.title}
          </span>
          {handover ? <Badge className="bg-orange-100 text-orange-700" testId="room-list-row-handover">{t('list.handoverWaiting')}</Badge> : null}
          {isLineGroupRoom(room) && room.status === 'Delete' ? (
            <Badge className="bg-slate-200 text-slate-600" testId="room-list-row-exited">{t('list.lineGroupExited')}</Badge>
          ) : null}
          {favorites && room.isVip ? <Badge className="bg-amber-100 text-amber-700" testId="room-list-row-vip">VIP</Badge> : null}
          {room.isMuted ? <BellOff aria-hidden className="size-3 shrink-0 text-slate-400" data-testid="room-list-row-muted" /> : null}
          {view.tag ? (
            <Badge className="bg-sky-100 text-sky-700" testId="room-list-row-tag">
              {view.tag.kind === 'robot'
                ? t('list.statusTags.robot')
                : view.tag.name
                  ? t('list.statusTags.servingWithAgent', { name: view.tag.name })
                  : t('list.statusTags.serving')}
            </Badge>
          ) : null}
          <span className="ml-auto shrink-0 pl-1 text-[11px] text-slate-400" data-testid="room-list-row-time">{view.time}</span>
        </div>
        <div className="mt-0.5 flex items-center gap-1">
          <span className="truncate text-xs text-slate-500" data-testid="room-list-row-preview">{view.preview}</span>
          <span className="ml-auto flex shrink-0 items-center gap-1">
            {view.badge ? (
              <span
                role="button"
                tabIndex={0}
                aria-label={t('list.menu.markRoomRead', { name: view.title })}
                className={cn(
                  'min-w-[18px] rounded-full px-1.5 text-center text-[11px] leading-[18px] text-white',
                  room.isMuted ? 'bg-slate-400' : 'bg-red-500',
                )}
                data-testid="room-list-row-unread"
                onClick={(event) => {
                  event.stopPropagation();
                  markRead();
                }}
                onKeyDown={onBadgeKey}
              >
                {view.badge}
              </span>
            ) : null}
            {menuOpen === 'more' ? (
              <DropdownMenu.Root open onOpenChange={(open) => onMenuOpenChange(room.id, open)}>
                <DropdownMenu.Trigger asChild>{moreButton}</DropdownMenu.Trigger>
                <DropdownMenu.Portal>
                  <DropdownMenu.Content className={menuContentClass} align="end" onClick={(event) => event.stopPropagation()}>
                    {roomMenuEntries(room, t).map((entry) => (
                      <DropdownMenu.Item key={entry.action} className={menuItemClass} data-testid={`room-list-menu-${entry.action}`} onSelect={() => onAction(room, entry.action)}>
                        {entry.label}
                      </DropdownMenu.Item>
                    ))}
                  </DropdownMenu.Content>
                </DropdownMenu.Portal>
              </DropdownMenu.Root>
            ) : (
              moreButton
            )}
          </span>
        </div>
      </div>
    </div>
  );
});
