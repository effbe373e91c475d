// The frame's small centred dialog: title, optional description, body and a close on Escape or outside.
import * as Dialog from '@radix-ui/react-dialog';
import type { ReactNode } from 'react';
import { layer } from '@/ui/layers';
import { cn } from '@/ui/cn';

export interface FrameDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  title: string;
  description?: string;
  testId: string;
  children: ReactNode;
}

export function FrameDialog({ open, onOpenChange, title, description, testId, children }: FrameDialogProps) {
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className={cn('fixed inset-0 bg-black/40', layer.dialog)} />
        <Dialog.Content
          className={cn(layer.dialog, 'fixed left-1/2 top-1/2 w-[420px] max-w-[92vw] -translate-x-1/2 -translate-y-1/2 rounded-xl bg-white p-5 shadow-xl')}
          data-testid={testId}
        >
          <Dialog.Title className="text-base font-semibold text-slate-900">{title}</Dialog.Title>
          {description ? <Dialog.Description className="mt-1 text-sm text-slate-500">{description}</Dialog.Description> : <Dialog.Description className="sr-only">{title}</Dialog.Description>}
          <div className="mt-4">{children}</div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

export function DialogButtons({ children }: { children: ReactNode }) {
  return <div className="mt-5 flex justify-end gap-2">{children}</div>;
}
