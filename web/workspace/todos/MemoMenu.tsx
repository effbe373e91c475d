// The actions of one memo, at the spot where they were asked for (the card's "more" button or the
// context-menu gesture). One menu serves the whole list, so a card carries no menu of its own.
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { useTranslation } from 'react-i18next';
import type { TodoItem } from '@/data/records';
import { cn } from '@/ui/cn';
import { PointMenu, pointMenuItemClass as itemClass } from '@/ui/PointMenu';

export interface MemoCardActions {
  onEdit(todo: TodoItem): void;
  onToggle(todo: TodoItem): void;
  onDelete(todo: TodoItem): void;
}

export interface OpenMemoMenu {
  todo: TodoItem;
  position: { x: number; y: number };
}

export function MemoMenu({ menu, actions, onClose }: { menu: OpenMemoMenu; actions: MemoCardActions; onClose(): void }) {
  const { t } = useTranslation('todos');
  const { todo, position } = menu;
  return (
    <PointMenu position={position} onClose={onClose} testId="memo-menu" className="min-w-40">
      <DropdownMenu.Item className={itemClass} onSelect={() => actions.onEdit(todo)} data-testid="memo-menu-edit">{t('card.actions.edit')}</DropdownMenu.Item>
      <DropdownMenu.Item className={itemClass} onSelect={() => actions.onToggle(todo)} data-testid="memo-menu-toggle">
        {t(todo.status === 'completed' ? 'card.actions.markInProgress' : 'card.actions.markCompleted')}
      </DropdownMenu.Item>
      <DropdownMenu.Item className={cn(itemClass, 'text-red-600')} onSelect={() => actions.onDelete(todo)} data-testid="memo-menu-delete">{t('card.actions.delete')}</DropdownMenu.Item>
    </PointMenu>
  );
}
