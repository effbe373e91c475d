// The memo editor: a new memo (empty, or the text of a message it is made from) or an existing one with
// its reminder. Saving runs once at a time; a failure keeps the dialog open with what was typed and says why.
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { TodoItem } from '@/data/records';
import { ActionDialog, dialogButton } from './ActionDialog';
import { ReminderPicker } from './ReminderPicker';

type Save = (input: { content: string; reminderTime: Date | null }) => Promise<void>;

export interface MemoDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  /** The memo being edited; without it the dialog creates one. */
  memo?: TodoItem | null;
  /** The content a new memo starts with (a message's text). */
  defaultContent?: string;
  /** Saves the memo; a rejection keeps the dialog open and shows its message. */
  save: Save;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : '');

export function MemoDialog({ open, onOpenChange, memo, defaultContent = '', save }: MemoDialogProps) {
  const { t } = useTranslation(['todos', 'common']);
  const [busy, setBusy] = useState(false);
  return (
    <ActionDialog
      open={open}
      onOpenChange={(next) => !busy && onOpenChange(next)}
      title={t(memo ? 'dialog.editTitle' : 'dialog.createTitle')}
      description={t(memo ? 'dialog.editDescription' : 'dialog.createDescription')}
      testId="memo-dialog"
      className="w-[520px]"
      footer={null}
    >
      {open && <MemoForm initialContent={memo?.content ?? defaultContent} initialReminder={memo?.reminderTime ?? null} save={save} busy={busy} setBusy={setBusy} close={() => onOpenChange(false)} />}
    </ActionDialog>
  );
}

interface FormProps {
  initialContent: string;
  initialReminder: Date | null;
  save: Save;
  busy: boolean;
  setBusy(busy: boolean): void;
  close(): void;
}

/** Mounted while the dialog is open, so every opening starts from the memo's own text and reminder. */
function MemoForm({ initialContent, initialReminder, save, busy, setBusy, close }: FormProps) {
  const { t } = useTranslation(['todos', 'common']);
  const [content, setContent] = useState(initialContent);
  const [reminder, setReminder] = useState<Date | null>(initialReminder);
  const [failure, setFailure] = useState<string | null>(null);
  const saving = useRef(false);

  const submit = async () => {
    if (saving.current || !content.trim()) return;
    saving.current = true;
    setBusy(true);
    setFailure(null);
    try {
      await save({ content: content.trim(), reminderTime: reminder });
      setContent('');
      close();
    } catch (error) {
      setFailure(messageOf(error) || t('view.saveError'));
    } finally {
      saving.current = false;
      setBusy(false);
    }
  };

  return (
    <>
      <label className="space-y-1 text-sm">
        <span>{t('dialog.contentLabel')}</span>
        <textarea
          rows={6}
          className="w-full resize-none rounded-md border border-slate-200 px-3 py-2 text-sm outline-none focus:border-indigo-400"
          placeholder={t('dialog.contentPlaceholder')}
          value={content}
          onChange={(e) => setContent(e.target.value)}
          data-testid="memo-dialog-content"
        />
      </label>
      <ReminderPicker value={reminder} onChange={setReminder} />
      {failure && <p role="alert" className="text-sm text-red-600" data-testid="memo-dialog-error">{failure}</p>}
      <div className="flex justify-end gap-2">
        <button type="button" className={dialogButton()} disabled={busy} onClick={close} data-testid="memo-dialog-cancel">
          {t('common:actions.cancel')}
        </button>
        <button type="button" className={dialogButton(true)} disabled={busy || !content.trim()} onClick={() => void submit()} data-testid="memo-dialog-save">
          {t('dialog.save')}
        </button>
      </div>
    </>
  );
}
