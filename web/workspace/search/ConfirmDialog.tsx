// A confirmation with a destructive action: while the action runs the button says so and the dialog stays.
import * as Dialog from '@radix-ui/react-dialog';
import { useState } from 'react';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';

interface Props {
  open: boolean;
  onOpenChange(open: boolean): void;
  title: string;
  description: string;
  cancelLabel: string;
  confirmLabel: string;
  busyLabel: string;
  onConfirm(): Promise<void>;
}

export function ConfirmDialog({ open, onOpenChange, title, description, cancelLabel, confirmLabel, busyLabel, onConfirm }: Props) {
  const [busy, setBusy] = useState(false);
  const confirm = async () => {
    setBusy(true);
    try {
      await onConfirm();
      onOpenChange(false);
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !busy && onOpenChange(next)}>
      <Dialog.Portal>
        <Dialog.Overlay className={cn(layer.dialog, 'fixed inset-0 bg-black/30')} />
        <Dialog.Content className={cn(layer.dialog, 'fixed left-1/2 top-1/2 w-[90vw] max-w-sm -translate-x-1/2 -translate-y-1/2 space-y-4 rounded-xl bg-white p-5 shadow-xl')} data-testid="search-confirm">
          <Dialog.Title className="text-base font-semibold text-slate-800">{title}</Dialog.Title>
          <Dialog.Description className="text-sm text-slate-500">{description}</Dialog.Description>
          <div className="flex justify-end gap-2">
            <button type="button" className="rounded-md border px-3 py-1.5 text-sm text-slate-600 hover:bg-slate-50 disabled:opacity-50" disabled={busy} onClick={() => onOpenChange(false)}>
              {cancelLabel}
            </button>
            <button type="button" className="rounded-md bg-red-600 px-3 py-1.5 text-sm text-white disabled:opacity-60" disabled={busy} onClick={() => void confirm()} data-testid="search-confirm-action">
              {busy ? busyLabel : confirmLabel}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
