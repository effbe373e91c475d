// Deleting a task asks first: the task's room and its history go with it.
import { useTranslation } from 'react-i18next';
import type { TaskItem } from '@/data/records';
import { ConfirmDialog } from './ConfirmDialog';

export function TaskDeleteDialog({ task, onOpenChange, onConfirm }: { task: TaskItem | null; onOpenChange(open: boolean): void; onConfirm(task: TaskItem): Promise<void> }) {
  const { t } = useTranslation('tasks');
  const name = task?.taskName.trim();
  return (
    <ConfirmDialog
      open={!!task}
      onOpenChange={onOpenChange}
      title={t('deleteDialog.title')}
      description={name ? t('deleteDialog.namedDescription', { taskName: name }) : t('deleteDialog.fallbackDescription')}
      confirmLabel={t('deleteDialog.confirm')}
      testId="task-delete-dialog"
      onConfirm={() => (task ? onConfirm(task) : Promise.resolve())}
    >
      <p className="rounded-md bg-red-50 px-3 py-2 text-sm text-red-700">{t('deleteDialog.warning')}</p>
    </ConfirmDialog>
  );
}
