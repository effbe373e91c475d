// A task made from a message: its text as description and the first thirty characters as name, due in a
// week at 18:00, tied to the room's customer. A creation that fails keeps the dialog and what was typed.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { TaskItem } from '@/data/records';
import type { CreateTaskInput } from '@/data/local/task-repository';
import { ActionDialog, dialogButton } from './ActionDialog';
import { defaultTaskDueDate, defaultTaskName } from './message-defaults';
import { cn } from '@/ui/cn';

export interface CreateTaskDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  /** The message's text (the default description). */
  defaultText: string;
  customer: { id?: string; roomId: string; name?: string };
  createTask(input: CreateTaskInput): Promise<TaskItem>;
  onCreated(task: TaskItem): void;
}

const two = (n: number) => String(n).padStart(2, '0');
const dateValue = (d: Date) => `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
const timeValue = (d: Date) => `${two(d.getHours())}:${two(d.getMinutes())}`;

/** The chosen day at the chosen hours and minutes, in local time; the default when either field is unusable. */
export function dueFromFields(date: string, time: string, fallback: Date): Date {
  const [y, m, d] = date.split('-').map(Number);
  const [h, min] = time.split(':').map(Number);
  const due = new Date(y!, (m ?? 1) - 1, d, h, min, 0, 0);
  return [y, m, d, h, min].every((n) => Number.isFinite(n)) && Number.isFinite(due.getTime()) ? due : fallback;
}

export function CreateTaskDialog({ open, onOpenChange, defaultText, customer, createTask, onCreated }: CreateTaskDialogProps) {
  const { t } = useTranslation('chat');
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [date, setDate] = useState('');
  const [time, setTime] = useState('');
  const [busy, setBusy] = useState(false);
  const defaultName = defaultTaskName(defaultText);

  useEffect(() => {
    if (!open) return;
    const due = defaultTaskDueDate();
    setName(defaultName);
    setDescription(defaultText);
    setDate(dateValue(due));
    setTime(timeValue(due));
  }, [open, defaultName, defaultText]);

  const submit = async () => {
    if (busy) return;
    setBusy(true);
    try {
      const task = await createTask({
        taskName: name.trim() || defaultName,
        description: description.trim() || defaultText,
        dueDate: dueFromFields(date, time, defaultTaskDueDate()),
        relatedChatRoomId: customer.roomId,
        customerRoomId: customer.roomId,
        ...(customer.id ? { customerId: customer.id } : {}),
        ...(customer.name ? { customerName: customer.name } : {}),
      });
      onOpenChange(false);
      onCreated(task);
    } catch (error) {
      toast.error((error instanceof Error && error.message) || t('messageActions.createTaskFailed'));
    } finally {
      setBusy(false);
    }
  };

  const field = 'h-9 w-full rounded-md border border-slate-200 px-3 text-sm outline-none focus:border-indigo-400';
  return (
    <ActionDialog
      open={open}
      onOpenChange={(next) => !busy && onOpenChange(next)}
      title={t('createTaskDialog.title')}
      description={t('createTaskDialog.description')}
      testId="create-task-dialog"
      footer={
        <>
          <button type="button" className={dialogButton()} disabled={busy} onClick={() => onOpenChange(false)}>{t('createTaskDialog.actions.cancel')}</button>
          <button type="button" className={dialogButton(true)} disabled={busy} onClick={() => void submit()} data-testid="create-task-submit">
            {busy ? t('createTaskDialog.actions.creating') : t('createTaskDialog.actions.create')}
          </button>
        </>
      }
    >
      <label className="space-y-1 text-sm">
        <span>{t('createTaskDialog.fields.name')}</span>
        <input className={field} value={name} onChange={(e) => setName(e.target.value)} data-testid="create-task-name" />
      </label>
      <label className="space-y-1 text-sm">
        <span>{t('createTaskDialog.fields.description')}</span>
        <textarea className={cn(field, 'h-24 py-2')} value={description} onChange={(e) => setDescription(e.target.value)} data-testid="create-task-description" />
      </label>
      <div className="space-y-1 text-sm">
        <span>{t('createTaskDialog.fields.dueAt')}</span>
        <div className="flex gap-2">
          <input type="date" className={field} value={date} onChange={(e) => setDate(e.target.value)} data-testid="create-task-date" />
          <input type="time" className={field} value={time} onChange={(e) => setTime(e.target.value)} data-testid="create-task-time" />
        </div>
      </div>
      <div className="space-y-1 text-sm">
        <span>{t('createTaskDialog.fields.customer')}</span>
        <p className="rounded-md bg-slate-50 px-3 py-2 text-slate-600" data-testid="create-task-customer">{customer.name?.trim() || t('createTaskDialog.unselected')}</p>
      </div>
    </ActionDialog>
  );
}
