// The actions of one memo, at the spot where they were asked for (the card's "more" button or the
// context-menu gesture). One menu serves the whole list, so a card carries no menu of its own.
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { useTranslation } from 'react-i18next';
import type { TodoItem } from '@/data/records';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';

export interface MemoCardActions {
  onEdit(todo: TodoItem): void;
  onToggle(todo: TodoItem): void;
  onDelete(todo: TodoItem): void;
}

export interface OpenMemoMenu {
  todo: TodoItem;
  position: { x: number; y: number };
}

const itemClass = 'cursor-pointer rounded px-3 py-1.5 text-sm outline-none data-[highlighted]:bg-slate-100';

export function MemoMenu({ menu, actions, onClose }: { menu: OpenMemoMenu; actions: MemoCardActions; onClose(): void }) {
  const { t } = useTranslation('todos');
  const { todo, position } = menu;
  return (
    <DropdownMenu.Root open modal={false} onOpenChange={(open) => !open && onClose()}>
      <DropdownMenu.Trigger asChild>
        <span aria-hidden style={{ position: 'fixed', left: position.x, top: position.y, width: 0, height: 0 }} />
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content align="start" className={cn(layer.menu, 'min-w-40 rounded-md border border-slate-200 bg-white p-1 shadow-lg')} data-testid="memo-menu">
          <DropdownMenu.Item className={itemClass} onSelect={() => actions.onEdit(todo)} data-testid="memo-menu-edit">{t('card.actions.edit')}</DropdownMenu.Item>
          <DropdownMenu.Item className={itemClass} onSelect={() => actions.onToggle(todo)} data-testid="memo-menu-toggle">
            {t(todo.status === 'completed' ? 'card.actions.markInProgress' : 'card.actions.markCompleted')}
          </DropdownMenu.Item>
          <DropdownMenu.Item className={cn(itemClass, 'text-red-600')} onSelect={() => actions.onDelete(todo)} data-testid="memo-menu-delete">{t('card.actions.delete')}</DropdownMenu.Item>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
