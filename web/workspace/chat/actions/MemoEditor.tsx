// A memo made from a message: its text as content and an optional reminder. Saving runs once at a time;
// a failure keeps the editor open with what was typed.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ActionDialog, dialogButton } from './ActionDialog';
import { ReminderPicker } from './ReminderPicker';

export interface MemoEditorProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  defaultContent: string;
  /** An existing memo is being edited (the title says so). */
  editing?: boolean;
  /** Saves the memo; a rejection keeps the editor open and shows its message. */
  save(input: { content: string; reminderTime: Date | null }): Promise<void>;
}

export function MemoEditor({ open, onOpenChange, defaultContent, editing = false, save }: MemoEditorProps) {
  const { t } = useTranslation('todos');
  const [content, setContent] = useState('');
  const [reminder, setReminder] = useState<Date | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!open) return;
    setContent(defaultContent);
    setReminder(null);
  }, [open, defaultContent]);

  const submit = async () => {
    if (busy || !content.trim()) return;
    setBusy(true);
    try {
      await save({ content: content.trim(), reminderTime: reminder });
      onOpenChange(false);
    } catch {
      // The caller has told the user; the editor stays with the text.
    } finally {
      setBusy(false);
    }
  };

  return (
    <ActionDialog
      open={open}
      onOpenChange={(next) => !busy && onOpenChange(next)}
      title={t(editing ? 'dialog.editTitle' : 'dialog.createTitle')}
      testId="memo-editor"
      footer={
        <button type="button" className={dialogButton(true)} disabled={busy || !content.trim()} onClick={() => void submit()} data-testid="memo-editor-save">
          {t('dialog.save')}
        </button>
      }
    >
      <label className="space-y-1 text-sm">
        <span>{t('dialog.contentLabel')}</span>
        <textarea
          className="h-28 w-full rounded-md border border-slate-200 px-3 py-2 text-sm outline-none focus:border-indigo-400"
          placeholder={t('dialog.contentPlaceholder')}
          value={content}
          onChange={(e) => setContent(e.target.value)}
          data-testid="memo-editor-content"
        />
      </label>
      <ReminderPicker value={reminder} onChange={setReminder} />
    </ActionDialog>
  );
}
