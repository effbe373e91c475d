// The memo tab: in-progress memos first, the completed ones below a toggle. A memo opens in the memo editor,
// "完成" switches its status, delete asks first; one change per memo at a time, and every change reloads the list.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { TodoItem } from '@/data/records';
import { ActionDialog, dialogButton } from '../actions/ActionDialog';
import { MemoDialog } from '../actions/MemoDialog';
import { deleteTodo, editTodo, setTodoStatus } from './filter-data';

interface Props {
  memos: { inProgress: TodoItem[]; completed: TodoItem[] };
  onChanged(): void;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : '');

export function MemoList({ memos, onChanged }: Props) {
  const { t } = useTranslation('chat');
  const [showCompleted, setShowCompleted] = useState(true);
  const [busy, setBusy] = useState<ReadonlySet<string>>(new Set());
  const [deleting, setDeleting] = useState<TodoItem | null>(null);
  const [editing, setEditing] = useState<TodoItem | null>(null);

  const run = async (todo: TodoItem, work: () => Promise<void>, done: string, failed: string) => {
    if (busy.has(todo.id)) return;
    setBusy((current) => new Set([...current, todo.id]));
    try {
      await work();
      toast.success(t(done));
    } catch (error) {
      toast.error(errorText(error) || t(failed));
    } finally {
      setBusy((current) => new Set([...current].filter((id) => id !== todo.id)));
      onChanged();
    }
  };
  const toggle = (todo: TodoItem) => {
    const completing = todo.status !== 'completed';
    void run(todo, () => setTodoStatus(todo, completing ? 'completed' : 'pending'), completing ? 'filter.messages.todoCompleted' : 'filter.messages.todoRestored', 'filter.messages.updateTodoStatusFailed');
  };

  const row = (todo: TodoItem) => (
    <li key={todo.id} className="flex items-start gap-2 py-2" data-testid="filter-memo" data-memo-id={todo.id}>
      <button type="button" className="min-w-0 flex-1 whitespace-pre-wrap break-words text-left text-sm text-slate-800 hover:text-blue-600" onClick={() => setEditing(todo)} data-testid="filter-memo-open">
        {todo.content}
      </button>
      <button type="button" className="shrink-0 text-xs text-blue-600 disabled:opacity-40" disabled={busy.has(todo.id)} onClick={() => toggle(todo)}>
        {t('filter.actions.complete')}
      </button>
      <button type="button" className="shrink-0 text-xs text-red-600 disabled:opacity-40" disabled={busy.has(todo.id)} onClick={() => setDeleting(todo)}>
        {t('filter.actions.deleteTodo')}
      </button>
    </li>
  );

  if (memos.inProgress.length + memos.completed.length === 0) {
    return <p className="p-4 text-center text-sm text-slate-400" data-testid="filter-empty">{t('filter.empty', { label: t('filter.tabs.todo') })}</p>;
  }
  return (
    <div>
      <h4 className="text-xs font-medium text-slate-500">{t('filter.sections.inProgress')}</h4>
      <ul className="divide-y">{memos.inProgress.map(row)}</ul>
      {memos.completed.length > 0 && (
        <>
          <button type="button" className="mt-2 flex w-full justify-between text-xs font-medium text-slate-500" onClick={() => setShowCompleted((v) => !v)}>
            <span>{t('filter.sections.completed')}</span>
            <span>{t(showCompleted ? 'filter.actions.collapse' : 'filter.actions.expand')}</span>
          </button>
          {showCompleted && <ul className="divide-y opacity-70">{memos.completed.map(row)}</ul>}
        </>
      )}
      <MemoDialog
        open={!!editing}
        onOpenChange={(open) => !open && setEditing(null)}
        memo={editing}
        save={async (change) => {
          const todo = editing;
          if (!todo) return;
          try {
            await editTodo(todo, change);
            toast.success(t('filter.messages.todoUpdated'));
          } catch (error) {
            toast.error(errorText(error) || t('filter.messages.updateTodoFailed'));
            throw error;
          } finally {
            onChanged();
          }
        }}
      />
      <ActionDialog
        open={!!deleting}
        onOpenChange={(open) => !open && setDeleting(null)}
        title={t('dialogs.deleteTodo.title')}
        description={t('dialogs.deleteTodo.description')}
        testId="filter-delete-memo-dialog"
        footer={
          <>
            <button type="button" className={dialogButton()} onClick={() => setDeleting(null)}>{t('filter.actions.cancel')}</button>
            <button
              type="button"
              className={dialogButton(true)}
              onClick={() => {
                const todo = deleting!;
                setDeleting(null);
                void run(todo, () => deleteTodo(todo), 'filter.messages.todoDeleted', 'filter.messages.deleteTodoFailed');
              }}
            >
              {t('filter.actions.delete')}
            </button>
          </>
        }
      />
    </div>
  );
}
