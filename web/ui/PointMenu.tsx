// A menu that opens at a point of the screen (where a context-menu gesture or a long press happened):
// an invisible anchor at the point, and the menu's items beside it on the menu layer.
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import type { ReactNode } from 'react';
import { cn } from './cn';
import { layer } from './layers';

export const pointMenuItemClass = 'cursor-pointer rounded px-3 py-1.5 text-sm outline-none data-[highlighted]:bg-slate-100';

export function PointMenu({ position, onClose, testId, className, children }: { position: { x: number; y: number }; onClose(): void; testId: string; className?: string; children: ReactNode }) {
  return (
    <DropdownMenu.Root open modal={false} onOpenChange={(open) => !open && onClose()}>
      <DropdownMenu.Trigger asChild>
        <span aria-hidden style={{ position: 'fixed', left: position.x, top: position.y, width: 0, height: 0 }} />
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content align="start" className={cn(layer.menu, 'rounded-md border border-slate-200 bg-white p-1 shadow-lg', className)} data-testid={testId}>
          {children}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
