// The frame of the message-action dialogs: title, description, body and a footer of buttons.
import * as Dialog from '@radix-ui/react-dialog';
import { cn } from '@/ui/cn';
import type { ReactNode } from 'react';
import { layer } from '@/ui/layers';

export interface ActionDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  title: string;
  description?: string;
  children?: ReactNode;
  footer: ReactNode;
  testId: string;
  className?: string;
}

export function ActionDialog({ open, onOpenChange, title, description, children, footer, testId, className }: ActionDialogProps) {
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className={cn('fixed inset-0 bg-black/30', layer.dialog)} />
        <Dialog.Content
          className={cn(layer.dialog, 'fixed left-1/2 top-1/2 flex max-h-[85vh] w-[28rem] max-w-[95vw] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-lg bg-white p-5 shadow-xl', className)}
          data-testid={testId}
          aria-describedby={description ? undefined : ''}
          // A field that uses Escape itself (clearing its text, closing its suggestions) keeps the dialog open.
          onEscapeKeyDown={(event) => {
            if (event.target instanceof Element && event.target.closest('[data-escape-own]')) event.preventDefault();
          }}
        >
          <div>
            <Dialog.Title className="text-base font-semibold">{title}</Dialog.Title>
            {description && <Dialog.Description className="mt-1 text-sm text-slate-500">{description}</Dialog.Description>}
          </div>
          {children}
          <div className="flex justify-end gap-2">{footer}</div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

export const dialogButton = (primary = false) =>
  cn('rounded-md px-3 py-1.5 text-sm disabled:opacity-50', primary ? 'bg-indigo-600 text-white hover:bg-indigo-700' : 'border border-slate-200 hover:bg-slate-50');
