// One memo in the list: the linked room's avatar (which opens the room at the memo's message), the
// content, the reminder and, while the memo is in progress, the reminder's colour. Its actions open in
// the list's one menu, from the hover button or the context-menu gesture.
import { MoreHorizontal, StickyNote } from 'lucide-react';
import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import type { ChatRoom, TodoItem } from '@/data/records';
import { getRoomDisplayName } from '@/data/records/room-model';
import { avatarHashColor, rowAvatar } from '@/workspace/rooms/room-row-rules';
import { cn } from '@/ui/cn';
import { HeadAvatar } from '@/ui/HeadAvatar';
import { dateTimeText, REMINDER_COLORS, reminderState } from './todo-rules';

interface Props {
  todo: TodoItem;
  room: ChatRoom | undefined;
  selected: boolean;
  now: number;
  onMenu(todo: TodoItem, position: { x: number; y: number }): void;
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

export const MemoCard = memo(function MemoCard({ todo, room, selected, now, onMenu, onSelect, onOpenRoom }: Props) {
  const { t } = useTranslation(['todos', 'chat']);
  const completed = todo.status === 'completed';
  const state = reminderState(todo, now);
  return (
    <div
      role="button"
      tabIndex={0}
      className={cn(
        'group relative flex h-full cursor-pointer gap-3 overflow-hidden rounded-lg border px-3 py-2.5',
        completed ? 'bg-[#f8f8f8]' : 'bg-white',
        selected ? 'border-indigo-400 ring-1 ring-indigo-200' : 'border-slate-100 hover:border-slate-300',
      )}
      onClick={() => onSelect(todo)}
      onKeyDown={(event) => event.key === 'Enter' && onSelect(todo)}
      onContextMenu={(event) => {
        event.preventDefault();
        onMenu(todo, { x: event.clientX, y: event.clientY });
      }}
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
      <button
        type="button"
        aria-label={t('chat:list.menu.moreActions', { name: '' }).trim()}
        aria-haspopup="menu"
        className="absolute right-2 top-2 rounded p-1 text-slate-400 opacity-0 hover:bg-slate-100 hover:text-slate-700 focus:opacity-100 group-hover:opacity-100"
        onClick={(event) => {
          event.stopPropagation();
          const box = event.currentTarget.getBoundingClientRect();
          onMenu(todo, { x: box.left, y: box.bottom });
        }}
        data-testid="memo-card-menu"
      >
        <MoreHorizontal className="size-4" />
      </button>
    </div>
  );
});
