// Editing a task (and creating one where a screen offers it): name, description, due date and time.
// A remote notice of the task (deleted, completed or changed by a colleague) is shown and locks the
// whole form, so nothing is sent over a copy that is no longer the task's.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { TaskItem } from '@/data/records';
import { ActionDialog, dialogButton } from '../chat/actions/ActionDialog';
import { DueDateSheet } from './DueDateSheet';
import { capText, dateText, dueMoment, textLength, timeOfDay } from './task-dates';
import type { RemoteNoticeKind } from './task-model';

export const NAME_LIMIT = 50;
export const DESCRIPTION_LIMIT = 2000;

export interface TaskFormResult {
  taskName: string;
  description: string;
  dueDate?: Date;
}

export interface TaskFormDialogProps {
  open: boolean;
  mode: 'create' | 'edit';
  task?: TaskItem | null;
  /** The room the task comes from, shown read-only. */
  sourceRoomName?: string;
  notice?: RemoteNoticeKind | null;
  onOpenChange(open: boolean): void;
  onSubmit(result: TaskFormResult): Promise<void>;
}

/** A text field that counts code points and caps them once the input method has finished composing. */
function useCappedText(limit: number) {
  const [value, setValue] = useState('');
  const [composing, setComposing] = useState(false);
  return {
    value,
    set: (next: string) => setValue(capText(next, limit)),
    bind: {
      value,
      onChange: (event: { target: { value: string } }) => setValue(composing ? event.target.value : capText(event.target.value, limit)),
      onCompositionStart: () => setComposing(true),
      onCompositionEnd: (event: { currentTarget: { value: string } }) => {
        setComposing(false);
        setValue(capText(event.currentTarget.value, limit));
      },
    },
  };
}

export function TaskFormDialog({ open, mode, task, sourceRoomName, notice, onOpenChange, onSubmit }: TaskFormDialogProps) {
  const { t } = useTranslation('tasks');
  const name = useCappedText(NAME_LIMIT);
  const description = useCappedText(DESCRIPTION_LIMIT);
  const [day, setDay] = useState<Date | null>(null);
  const [time, setTime] = useState('18:00');
  const [sheetOpen, setSheetOpen] = useState(false);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (!open) return;
    name.set(task?.taskName ?? '');
    description.set(task?.description ?? '');
    setDay(task?.dueDate ?? null);
    setTime(timeOfDay(task?.dueDate));
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the form starts again when it opens or shows another task, never under the user's typing.
  }, [open, task?.id]);

  const locked = !!notice;
  const disabled = locked || saving;
  const submit = async () => {
    if (disabled || !name.value.trim()) return;
    setSaving(true);
    try {
      const due = dueMoment(day, time);
      await onSubmit({ taskName: name.value.trim(), description: description.value.trim(), ...(due ? { dueDate: due } : {}) });
      onOpenChange(false);
    } catch {
      // The page reported the failure; the dialog keeps what was typed.
    } finally {
      setSaving(false);
    }
  };
  const field = 'w-full rounded-md border border-slate-200 px-3 text-sm outline-none focus:border-indigo-400 disabled:bg-slate-50 disabled:text-slate-400';
  const counter = (used: string, limit: number) => <span className="text-xs text-slate-400">{`${textLength(used)}/${limit}`}</span>;
  return (
    <ActionDialog
      open={open}
      onOpenChange={(next) => !saving && onOpenChange(next)}
      title={mode === 'edit' ? t('form.editTitle') : t('form.createTitle')}
      {...(mode === 'create' ? { description: t('form.createDescription') } : {})}
      testId="task-form-dialog"
      className="w-[32rem]"
      footer={(
        <>
          <button type="button" className={dialogButton()} onClick={() => onOpenChange(false)} disabled={saving}>{t('common:actions.cancel')}</button>
          <button type="button" className={dialogButton(true)} onClick={() => void submit()} disabled={disabled || !name.value.trim()} data-testid="task-form-submit">
            {mode === 'edit' ? t('form.submitEdit') : t('form.submitCreate')}
          </button>
        </>
      )}
    >
      {notice && <p role="alert" className="rounded-md bg-amber-50 px-3 py-2 text-sm text-amber-800" data-testid="task-form-notice" data-kind={notice}>{t(`form.remote.${notice}`)}</p>}
      <div className="space-y-3">
        {sourceRoomName !== undefined && (
          <label className="block space-y-1 text-sm">
            <span className="text-slate-600">{t('form.sourceLabel')}</span>
            <input className={`${field} h-9`} value={sourceRoomName} readOnly disabled />
          </label>
        )}
        <label className="block space-y-1 text-sm">
          <span className="flex justify-between text-slate-600">{t('form.fields.name')}{counter(name.value, NAME_LIMIT)}</span>
          <input className={`${field} h-9`} {...name.bind} disabled={disabled} data-testid="task-form-name" />
        </label>
        <label className="block space-y-1 text-sm">
          <span className="flex justify-between text-slate-600">{t('form.fields.description')}{counter(description.value, DESCRIPTION_LIMIT)}</span>
          <textarea className={`${field} min-h-24 py-2`} rows={4} {...description.bind} disabled={disabled} data-testid="task-form-description" />
        </label>
        <div className="flex gap-3">
          <label className="block flex-1 space-y-1 text-sm">
            <span className="text-slate-600">{t('form.fields.dueDate')}</span>
            <button type="button" className={`${field} h-9 text-left`} disabled={disabled} onClick={() => setSheetOpen(true)} data-testid="task-form-due">
              {dateText(day) || t('form.picker.placeholder')}
            </button>
          </label>
          <label className="block w-32 space-y-1 text-sm">
            <span className="text-slate-600">{t('form.fields.dueTime')}</span>
            <input type="time" className={`${field} h-9`} value={time} onChange={(event) => setTime(event.target.value || '18:00')} disabled={disabled} data-testid="task-form-time" />
          </label>
        </div>
      </div>
      <DueDateSheet open={sheetOpen} value={day} onOpenChange={setSheetOpen} onConfirm={(picked) => { setDay(picked); setSheetOpen(false); }} />
    </ActionDialog>
  );
}
