// The selected memo: its content, its reminder (marked when overdue) and the chat it links to. A linked
// room the page cannot find is said so, and can still be tried.
import { CheckCircle2, Clock, Pencil, Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { ChatRoom, TodoItem } from '@/data/records';
import { getRoomDisplayName } from '@/data/records/room-model';
import { formatMessagePreview } from '@/workspace/chat/previews';
import { memberInfoMapOf } from '@/workspace/rooms/employee-directory';
import { MemoAvatar } from './MemoCard';
import { dateTimeText, REMINDER_COLORS, reminderState } from './todo-rules';

interface Props {
  todo: TodoItem;
  room: ChatRoom | undefined;
  now: number;
  onToggle(todo: TodoItem): void;
  onEdit(todo: TodoItem): void;
  onDelete(todo: TodoItem): void;
  onOpenRoom(todo: TodoItem, options: { expandPanel: boolean; force?: boolean }): void;
}

export function MemoDetail({ todo, room, now, onToggle, onEdit, onDelete, onOpenRoom }: Props) {
  const { t } = useTranslation(['todos', 'chat', 'tasks']);
  const { t: chatT } = useTranslation('chat');
  const completed = todo.status === 'completed';
  const state = reminderState(todo, now);
  const iconButton = 'rounded-md p-2 text-slate-500 hover:bg-slate-100 hover:text-slate-800';
  return (
    <article className="flex h-full min-h-0 flex-col overflow-y-auto p-6" data-testid="memo-detail" data-memo-id={todo.id}>
      <header className="flex items-center justify-between gap-3 border-b pb-3">
        <h2 className="text-lg font-semibold text-slate-900">{t('detail.title')}</h2>
        {completed ? (
          <span className="rounded-full bg-emerald-50 px-2.5 py-0.5 text-xs font-medium text-emerald-700" data-testid="memo-detail-completed">{t('detail.completed')}</span>
        ) : (
          <div className="flex items-center gap-1">
            <button type="button" className="inline-flex items-center gap-1 rounded-md bg-indigo-600 px-3 py-1.5 text-sm text-white hover:bg-indigo-700" onClick={() => onToggle(todo)} data-testid="memo-detail-complete">
              <CheckCircle2 className="size-4" aria-hidden />
              {t('detail.markComplete')}
            </button>
            <button type="button" aria-label={t('detail.editAria')} title={t('detail.editAria')} className={iconButton} onClick={() => onEdit(todo)} data-testid="memo-detail-edit">
              <Pencil className="size-4" />
            </button>
            <button type="button" aria-label={t('detail.deleteAria')} title={t('detail.deleteAria')} className={iconButton} onClick={() => onDelete(todo)} data-testid="memo-detail-delete">
              <Trash2 className="size-4" />
            </button>
          </div>
        )}
      </header>
      <section className="mt-4 space-y-2">
        <h3 className="text-xs font-medium text-slate-500">{t('detail.content')}</h3>
        <p className="whitespace-pre-wrap break-words rounded-lg bg-slate-50 p-3 text-sm text-slate-800" data-testid="memo-detail-content">{todo.content}</p>
      </section>
      {todo.reminderTime && (
        <section className="mt-4 flex items-center gap-2 rounded-lg border p-3 text-sm" data-testid="memo-detail-reminder" data-reminder-state={state}>
          <Clock className="size-4" style={{ color: REMINDER_COLORS[state] }} aria-hidden />
          <span className="text-slate-500">{t('tasks:reminder.label')}</span>
          <span className="text-slate-800">{dateTimeText(todo.reminderTime)}</span>
          {state === 'overdue' && <span className="rounded bg-red-50 px-1.5 py-0.5 text-xs font-medium" style={{ color: REMINDER_COLORS.overdue }}>{t('detail.overdue')}</span>}
        </section>
      )}
      {todo.relatedChatRoomId && (
        <section className="mt-4 space-y-2">
          <h3 className="text-xs font-medium text-slate-500">{t('detail.linkedChat')}</h3>
          {room ? (
            <div className="flex items-center gap-3 rounded-lg border p-3" data-testid="memo-detail-room">
              <MemoAvatar room={room} todo={todo} onOpen={() => onOpenRoom(todo, { expandPanel: true })} />
              <button type="button" className="min-w-0 flex-1 text-left" onClick={() => onOpenRoom(todo, { expandPanel: false })} data-testid="memo-detail-open-room">
                <p className="truncate text-sm font-medium text-slate-800">{getRoomDisplayName(room, t)}</p>
                <p className="truncate text-xs text-slate-500" data-testid="memo-detail-room-preview">
                  {room.lastMessage?.trim() ? formatMessagePreview(room, { t: chatT, memberInfoMap: memberInfoMapOf(room.members) }) : t('detail.openChatHint')}
                </p>
              </button>
            </div>
          ) : (
            <div className="space-y-2 rounded-lg border border-dashed p-3" data-testid="memo-detail-missing-room">
              <p className="text-sm font-medium text-slate-700">{t('detail.missingChatTitle')}</p>
              <p className="text-xs text-slate-500">{t('detail.missingChatDescription')}</p>
              <button type="button" className="rounded-md border px-3 py-1 text-xs hover:bg-slate-50" onClick={() => onOpenRoom(todo, { expandPanel: false, force: true })}>
                {t('detail.viewLinkedChat')}
              </button>
            </div>
          )}
        </section>
      )}
    </article>
  );
}
