// A task's right panel: its details (with completing, editing and the customer's room) and its members
// (with the archive). What it shows is the store's copy of the task; a colleague's change, completion or
// deletion shows as a notice line.
import { cn } from '@/ui/cn';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { TaskItem, TaskMember } from '@/data/records';
import type { TaskMemberInput } from '@/data/local/task-repository';
import { getOwnIds } from '@/data/records/currentContext';
import { avatarSource } from '@/ui/avatar-url';
import { HeadAvatar } from '@/ui/HeadAvatar';
import { ConfirmDialog } from './ConfirmDialog';
import { avatarFallbackText, customerAvatarColor, isTaskOverdue, OWNER_FALLBACK_COLOR } from './task-card-rules';
import { dateText, dateTimeText } from './task-dates';
import { canTransferOwner, isTaskReadOnly } from './member-rules';
import { remoteStateOf } from './task-model';
import { useTaskStore } from './task-store';
import { TaskMembersPanel } from './TaskMembersPanel';

export interface TaskDetailsPanelProps {
  task: TaskItem;
  onClose(): void;
  /** Editing offered by the host. */
  onEdit?: (task: TaskItem) => void;
  /** The task was archived: the host closes its window. */
  onArchived?: (task: TaskItem) => void;
  onOpenCustomerRoom?: (roomId: string, expandPanel: boolean) => void;
}

const errorText = (error: unknown, fallback: string) => (error instanceof Error && error.message) || fallback;

export function TaskDetailsPanel({ task: given, onClose, onEdit, onArchived, onOpenCustomerRoom }: TaskDetailsPanelProps) {
  const { t } = useTranslation('tasks');
  const held = useTaskStore((s) => s.tasks.find((x) => x.id === given.id));
  const notice = useTaskStore((s) => s.remoteSyncNotices[given.id]);
  const task = held ?? given;
  const remote = remoteStateOf(given, held, notice);
  const [tab, setTab] = useState<'details' | 'members'>('details');
  const [confirming, setConfirming] = useState<'complete' | 'archive' | null>(null);
  const completed = task.status === 'completed';
  const readOnly = isTaskReadOnly(task, remote === 'deleted');
  const store = useTaskStore.getState;
  // A member change is read back from the backend afterwards; the dialog does not wait for that.
  const after = async <T,>(work: Promise<T>): Promise<T> => {
    const result = await work;
    store().refreshFromServer().catch((error: unknown) => console.warn('[Tasks]', 'refresh after member change failed', { error }));
    return result;
  };

  const complete = async () => {
    try {
      const next = await store().toggleComplete(task);
      if (next.status !== 'completed') throw new Error(t('details.complete.error'));
      toast.success(t('details.complete.success'));
    } catch (error) {
      toast.error(errorText(error, t('details.complete.error')));
    }
  };
  const askArchive = () => {
    if (task.status !== 'completed') {
      toast.error(t('details.archive.requiresCompleted'));
      return;
    }
    setConfirming('archive');
  };
  const archive = async () => {
    try {
      await store().deleteTask(task);
      onArchived?.(task);
      toast.success(t('details.archive.success'));
      onClose();
    } catch (error) {
      toast.error(errorText(error, t('details.archive.error')));
    }
  };

  const customerRoom = task.customerRoomId ?? task.relatedChatRoomId;
  const customerName = task.customerName?.trim();
  const due = dateText(task.dueDate);
  const remoteKeys = { deleted: 'details.remote.deleted', completed: 'details.remote.completed', updated: 'details.remote.updated' } as const;

  return (
    <section className="flex h-full min-h-0 flex-col" data-testid="task-details-panel" data-task-id={task.id} data-remote={remote}>
      <div className="flex shrink-0 items-center border-b" role="tablist">
        {(['details', 'members'] as const).map((key) => (
          <button key={key} type="button" role="tab" aria-selected={tab === key} className={cn('px-3 py-2 text-sm', tab === key ? 'border-b-2 border-indigo-500 font-medium text-indigo-600' : 'text-slate-500')} onClick={() => setTab(key)} data-testid={`task-details-tab-${key}`}>
            {key === 'details' ? t('details.tabs.details') : t('details.tabs.members')}
          </button>
        ))}
        <button type="button" aria-label={t('details.close')} className="ml-auto px-3 py-2 text-slate-400 hover:text-slate-700" onClick={onClose}>×</button>
      </div>
      {remote !== 'none' && <p className="shrink-0 bg-amber-50 px-3 py-2 text-xs text-amber-800" data-testid="task-details-notice">{t(remoteKeys[remote])}</p>}
      {tab === 'members' ? (
        <TaskMembersPanel
          task={task}
          readOnly={readOnly}
          canTransfer={canTransferOwner(task, readOnly, getOwnIds())}
          onAdd={async (members: TaskMemberInput[]) => void (await after(store().addTaskMembers(task, members)))}
          onRemove={async (member: TaskMember) => void (await after(store().removeTaskMember(task, member.id)))}
          onTransfer={async (member: TaskMember) => void (await after(store().transferTaskOwner(task, member.id)))}
          {...(completed && remote !== 'deleted' ? { onArchive: askArchive } : {})}
        />
      ) : (
        <dl className="min-h-0 flex-1 space-y-3 overflow-y-auto p-4 text-sm">
          <div>
            <dt className="text-xs text-slate-400">{t('details.fields.name')}</dt>
            <dd className="font-medium" data-testid="task-details-name">{task.taskName}</dd>
          </div>
          <div>
            <dt className="text-xs text-slate-400">{t('details.fields.description')}</dt>
            <dd className="whitespace-pre-wrap break-words text-slate-700">{task.description.trim() || t('details.emptyDescription')}</dd>
          </div>
          <div>
            <dt className="text-xs text-slate-400">{t('details.fields.owner')}</dt>
            <dd className="flex items-center gap-2" data-testid="task-details-owner">
              <HeadAvatar {...avatarSource(task.ownerAvatar)} fallbackText={avatarFallbackText(task.ownerName)} fallbackBackground={OWNER_FALLBACK_COLOR} sizeClass="size-6" />
              {task.ownerName?.trim() || '-'}
            </dd>
          </div>
          <div>
            <dt className="text-xs text-slate-400">{t('details.fields.status')}</dt>
            <dd data-testid="task-details-status">
              {completed ? (
                <span className="space-x-2"><span className="font-medium text-emerald-600">{t('details.status.completed')}</span><span className="text-xs text-slate-400">{t('details.status.readOnlyNote')}</span></span>
              ) : (
                <button type="button" className="rounded-md bg-emerald-600 px-3 py-1 text-xs text-white hover:bg-emerald-700 disabled:opacity-50" disabled={remote === 'deleted'} onClick={() => setConfirming('complete')} data-testid="task-details-complete">
                  {t('details.actions.markComplete')}
                </button>
              )}
            </dd>
          </div>
          {customerName && (
            <div>
              <dt className="text-xs text-slate-400">{t('details.fields.relatedCustomer')}</dt>
              <dd className="flex items-center gap-2">
                <button type="button" aria-label={customerName} disabled={!customerRoom} onClick={() => customerRoom && onOpenCustomerRoom?.(customerRoom, true)}>
                  <HeadAvatar {...avatarSource(task.customerAvatar)} fallbackText={avatarFallbackText(customerName)} fallbackBackground={customerAvatarColor(task)} sizeClass="size-6" />
                </button>
                <button type="button" className="text-indigo-600 hover:underline" disabled={!customerRoom} onClick={() => customerRoom && onOpenCustomerRoom?.(customerRoom, false)} data-testid="task-details-customer">
                  {customerName}
                </button>
                <span className="text-xs text-slate-400">{t('details.customerHint')}</span>
              </dd>
            </div>
          )}
          <div>
            <dt className="text-xs text-slate-400">{t('details.fields.dueDate')}</dt>
            <dd className="flex items-center gap-2">
              {due || '-'}
              {isTaskOverdue(task, Date.now()) && <span className="rounded bg-red-50 px-1.5 text-xs text-red-600" data-testid="task-details-overdue">{t('details.status.overdue')}</span>}
            </dd>
          </div>
          {task.completedAt && (
            <div>
              <dt className="text-xs text-slate-400">{t('details.fields.completedAt')}</dt>
              <dd>{dateTimeText(task.completedAt)}</dd>
            </div>
          )}
          <div className="space-y-0.5 text-xs text-slate-400">
            <p>{t('details.timeline.created', { value: dateTimeText(task.createdAt) })}</p>
            <p>{t('details.timeline.updated', { value: dateTimeText(task.lastUpdateTime) })}</p>
          </div>
          {onEdit && !completed && remote !== 'deleted' && (
            <button type="button" className="rounded-md border px-3 py-1.5 text-sm hover:bg-slate-50" onClick={() => onEdit(task)} data-testid="task-details-edit">{t('details.actions.edit')}</button>
          )}
        </dl>
      )}
      <ConfirmDialog
        open={confirming !== null}
        onOpenChange={(open) => !open && setConfirming(null)}
        title={confirming === 'archive' ? t('details.archive.title') : t('details.complete.title')}
        description={confirming === 'archive' ? t('details.archive.description') : t('details.complete.description')}
        confirmLabel={confirming === 'archive' ? t('details.archive.confirm') : t('details.complete.confirm')}
        testId={confirming === 'archive' ? 'task-archive-dialog' : 'task-complete-dialog'}
        onConfirm={confirming === 'archive' ? archive : complete}
      >
        {confirming === 'complete' && (
          <div className="rounded-md bg-amber-50 px-3 py-2 text-sm text-amber-800">
            <p className="font-medium">{t('details.complete.noteTitle')}</p>
            <p>{t('details.complete.note')}</p>
          </div>
        )}
      </ConfirmDialog>
    </section>
  );
}
