// A confirmation of the task screens: a title, a text, an optional note, and a confirm button that
// shows its work while the action runs (the dialog cannot be dismissed meanwhile). A failure stays in
// the dialog when the caller asks for it.
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { ActionDialog, dialogButton } from '../chat/actions/ActionDialog';

export interface ConfirmDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  title: string;
  description: string;
  confirmLabel: string;
  children?: ReactNode;
  testId: string;
  /** Runs on confirm; a thrown error's text is shown in the dialog, which stays open. */
  onConfirm(): Promise<void>;
}

export function ConfirmDialog({ open, onOpenChange, title, description, confirmLabel, children, testId, onConfirm }: ConfirmDialogProps) {
  const { t } = useTranslation('tasks');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const confirm = async () => {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      await onConfirm();
      onOpenChange(false);
    } catch (failure) {
      setError((failure instanceof Error && failure.message) || t('common:errors.network'));
    } finally {
      setBusy(false);
    }
  };
  return (
    <ActionDialog
      open={open}
      onOpenChange={(next) => {
        if (busy) return;
        setError(null);
        onOpenChange(next);
      }}
      title={title}
      description={description}
      testId={testId}
      footer={(
        <>
          <button type="button" className={dialogButton()} onClick={() => onOpenChange(false)} disabled={busy}>{t('common:actions.cancel')}</button>
          <button type="button" className="rounded-md bg-red-600 px-3 py-1.5 text-sm text-white hover:bg-red-700 disabled:opacity-50" onClick={() => void confirm()} disabled={busy} data-testid={`${testId}-confirm`}>
            {busy ? t('common:actions.processing') : confirmLabel}
          </button>
        </>
      )}
    >
      {children}
      {error && <p role="alert" className="text-sm text-red-600" data-testid={`${testId}-error`}>{error}</p>}
    </ActionDialog>
  );
}
