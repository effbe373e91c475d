// One memo in the list: the linked room's avatar (which opens the room at the memo's message), the
// content, the reminder and, while the memo is in progress, the reminder's colour. Its actions sit in a
// hover menu and in the context menu.
import * as ContextMenu from '@radix-ui/react-context-menu';
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { cn } from '@/workspace/ui/cn';
import { layer } from '@/workspace/ui/layers';
import { MoreHorizontal, StickyNote } from 'lucide-react';
import type { ComponentType, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { ChatRoom, TodoItem } from '@/data/records';
import { getRoomDisplayName } from '@/workspace/chat/room-model';
import { avatarHashColor, rowAvatar } from '@/workspace/rooms/room-row-rules';
import { HeadAvatar } from '@/workspace/ui/HeadAvatar';
import { dateTimeText, REMINDER_COLORS, reminderState } from './todo-rules';

export interface MemoCardActions {
  onEdit(todo: TodoItem): void;
  onToggle(todo: TodoItem): void;
  onDelete(todo: TodoItem): void;
}

interface Props {
  todo: TodoItem;
  room: ChatRoom | undefined;
  selected: boolean;
  now: number;
  actions: MemoCardActions;
  onSelect(todo: TodoItem): void;
  onOpenRoom(todo: TodoItem): void;
}

export function MemoAvatar({ room, todo, onOpen }: { room: ChatRoom | undefined; todo: TodoItem; onOpen?(): void }) {
  const { t } = useTranslation(['todos', 'chat']);
  if (!todo.relatedChatRoomId) {
    return (
      <span role="img" aria-label={t('card.defaultAvatarAlt')} className="flex size-10 shrink-0 items-center justify-center rounded-full text-white" style={{ backgroundColor: '#528db4' }}>
        <StickyNote className="size-5" aria-hidden />
      </span>
    );
  }
  const name = room ? getRoomDisplayName(room, t) : '';
  const avatar = room ? rowAvatar(room, name, undefined) : null;
  return (
    <button
      type="button"
      aria-label={t('detail.openChatHint')}
      className="shrink-0 rounded-full"
      onClick={(event) => {
        event.stopPropagation();
        onOpen?.();
      }}
      data-testid="memo-card-room"
    >
      <HeadAvatar
        sizeClass="size-10"
        imageUrl={avatar?.imageUrl ?? null}
        avatarId={avatar?.avatarId ?? null}
        fallbackText={name || todo.relatedChatRoomId}
        fallbackBackground={avatar?.fallbackBackground ?? avatarHashColor(todo.relatedChatRoomId)}
        containImage={avatar?.contain ?? false}
      />
    </button>
  );
}

type MenuItem = ComponentType<{ className?: string; onSelect?(): void; children?: ReactNode }>;

function menuItems(Item: MenuItem, todo: TodoItem, actions: MemoCardActions, t: (key: string) => string) {
  const item = 'cursor-pointer rounded px-3 py-1.5 text-sm outline-none data-[highlighted]:bg-slate-100';
  return (
    <>
      <Item className={item} onSelect={() => actions.onEdit(todo)}>{t('card.actions.edit')}</Item>
      <Item className={item} onSelect={() => actions.onToggle(todo)}>
        {t(todo.status === 'completed' ? 'card.actions.markInProgress' : 'card.actions.markCompleted')}
      </Item>
      <Item className={cn(item, 'text-red-600')} onSelect={() => actions.onDelete(todo)}>{t('card.actions.delete')}</Item>
    </>
  );
}

export function MemoCard({ todo, room, selected, now, actions, onSelect, onOpenRoom }: Props) {
  const { t } = useTranslation(['todos', 'chat']);
  const completed = todo.status === 'completed';
  const state = reminderState(todo, now);
  const panel = cn(layer.menu, 'min-w-40 rounded-md border bg-white p-1 shadow-lg');
  return (
    <ContextMenu.Root>
      <ContextMenu.Trigger asChild>
        <div
          role="button"
          tabIndex={0}
          className={cn(
            'group relative flex cursor-pointer gap-3 rounded-lg border px-3 py-2.5',
            completed ? 'bg-[#f8f8f8]' : 'bg-white',
            selected ? 'border-indigo-400 ring-1 ring-indigo-200' : 'border-slate-100 hover:border-slate-300',
          )}
          onClick={() => onSelect(todo)}
          onKeyDown={(event) => event.key === 'Enter' && onSelect(todo)}
          data-testid="memo-card"
          data-memo-id={todo.id}
          data-reminder-state={completed ? 'completed' : state}
        >
          <MemoAvatar room={room} todo={todo} onOpen={() => onOpenRoom(todo)} />
          <div className="min-w-0 flex-1">
            <p className={cn('line-clamp-2 whitespace-pre-wrap break-words text-sm', completed ? 'text-slate-500' : 'text-slate-800')} data-testid="memo-card-content">
              {todo.content}
            </p>
            <p className="mt-1 flex items-center gap-1.5 text-xs text-slate-500">
              {!completed && <span aria-hidden className="inline-block size-2 rounded-full" style={{ backgroundColor: REMINDER_COLORS[state] }} data-testid="memo-card-indicator" />}
              <span data-testid="memo-card-reminder">{todo.reminderTime ? dateTimeText(todo.reminderTime) : t('card.noReminder')}</span>
            </p>
          </div>
          <DropdownMenu.Root>
            <DropdownMenu.Trigger asChild>
              <button
                type="button"
                aria-label={t('chat:list.menu.moreActions', { name: '' }).trim()}
                className="absolute right-2 top-2 rounded p-1 text-slate-400 opacity-0 hover:bg-slate-100 hover:text-slate-700 focus:opacity-100 group-hover:opacity-100 data-[state=open]:opacity-100"
                onClick={(event) => event.stopPropagation()}
                data-testid="memo-card-menu"
              >
                <MoreHorizontal className="size-4" />
              </button>
            </DropdownMenu.Trigger>
            <DropdownMenu.Portal>
              <DropdownMenu.Content className={panel} align="end" onClick={(event) => event.stopPropagation()}>
                {menuItems(DropdownMenu.Item as MenuItem, todo, actions, t)}
              </DropdownMenu.Content>
            </DropdownMenu.Portal>
          </DropdownMenu.Root>
        </div>
      </ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Content className={panel}>{menuItems(ContextMenu.Item as MenuItem, todo, actions, t)}</ContextMenu.Content>
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
}
