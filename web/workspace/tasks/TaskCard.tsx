// One task in a task list: status bar, customer and owner, due date, last message, unread badge and the
// card's menu (also as its context menu).
import * as ContextMenu from '@radix-ui/react-context-menu';
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { cn } from '@/ui/cn';
import { MoreHorizontal, Pin } from 'lucide-react';
import { memo, useMemo, useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { TaskItem } from '@/data/records';
import { getCurrentActor } from '@/data/records/currentContext';
import { avatarSource } from '@/ui/avatar-url';
import { HeadAvatar } from '@/ui/HeadAvatar';
import {
  avatarFallbackText, customerAvatarColor, dueDateText, isTaskOverdue, OWNER_FALLBACK_COLOR, taskLastMessageLine, taskPeopleDirectory, taskStatusColor,
  unreadBadgeText, type DirectoryPerson,
} from './task-card-rules';
import { layer } from '@/ui/layers';

export interface TaskCardProps {
  task: TaskItem;
  onClick(taskId: string): void;
  onTogglePin?(taskId: string): void;
  onToggleComplete?(taskId: string): void;
  onEdit?(taskId: string): void;
  onDelete?(taskId: string): void;
  showPinIcon?: boolean;
  selected?: boolean;
  messageDirectory?: DirectoryPerson[];
}

function CardAvatar({ source, name, color, testId, size = 'size-8' }: { source?: string; name: string; color: string; testId: string; size?: string }) {
  return <HeadAvatar {...avatarSource(source)} fallbackText={avatarFallbackText(name)} fallbackBackground={color} sizeClass={size} testIdPrefix={testId} />;
}

interface MenuItem {
  key: string;
  label: string;
  run(): void;
}

/** A card renders again only when its own inputs change: scrolling a long list moves cards, it does not redraw them. */
export const TaskCard = memo(function TaskCard({ task, onClick, onTogglePin, onToggleComplete, onEdit, onDelete, showPinIcon = false, selected = false, messageDirectory }: TaskCardProps) {
  const { t } = useTranslation('tasks');
  const { t: chatT } = useTranslation('chat');
  const [hovered, setHovered] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const now = Date.now();
  const customerName = task.customerName?.trim() || t('card.unknownCustomer');
  const ownerName = task.ownerName?.trim() || '-';
  const completed = task.status === 'completed';
  const lastLine = useMemo(
    () => taskLastMessageLine(task, { t: chatT, currentUserName: getCurrentActor().name, directory: taskPeopleDirectory(task, messageDirectory) }),
    [task, chatT, messageDirectory],
  );
  const badge = unreadBadgeText(task.unreadCount);

  const items: MenuItem[] = [
    ...(onTogglePin ? [{ key: 'pin', label: task.isPinned ? t('card.actions.unpin') : t('card.actions.pin'), run: () => onTogglePin(task.id) }] : []),
    ...(onToggleComplete && !completed ? [{ key: 'complete', label: t('card.actions.complete'), run: () => onToggleComplete(task.id) }] : []),
    ...(onEdit && !completed ? [{ key: 'edit', label: t('card.actions.edit'), run: () => onEdit(task.id) }] : []),
    ...(onDelete ? [{ key: 'delete', label: t('card.actions.delete'), run: () => onDelete(task.id) }] : []),
  ];
  const stop = (event: MouseEvent) => event.stopPropagation();

  const card = (
    <div
      role="button"
      tabIndex={0}
      data-testid="task-card"
      data-task-id={task.id}
      data-selected={selected}
      className={cn('relative flex cursor-pointer gap-3 overflow-hidden rounded-lg border py-3 pl-4 pr-3', selected ? 'border-indigo-200 bg-indigo-50' : 'border-slate-100 bg-white hover:bg-slate-50')}
      onClick={() => onClick(task.id)}
      onKeyDown={(event) => event.key === 'Enter' && onClick(task.id)}
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
    >
      <span className="absolute inset-y-0 left-0 w-1" style={{ backgroundColor: taskStatusColor(task, now) }} data-testid="task-card-status" />
      <CardAvatar source={task.customerAvatar} name={customerName} color={customerAvatarColor(task)} testId="task-card-customer-avatar" />
      <div className="min-w-0 flex-1 space-y-1">
        <div className="flex items-center gap-2">
          <span className="truncate text-sm font-medium" data-testid="task-card-title">{task.taskName}</span>
          {showPinIcon && task.isPinned && <Pin className="size-3.5 shrink-0 text-indigo-500" data-testid="task-card-pin" />}
          {badge && <span className="ml-auto rounded-full bg-red-500 px-1.5 text-xs text-white" data-testid="task-card-unread">{badge}</span>}
        </div>
        <p className="truncate text-xs text-slate-500" data-testid="task-card-last-message">{lastLine ?? t('card.emptyMessage')}</p>
        {/* Two lines of their own, so every card has the same height (the list does not measure them):
            the customer with the due day at the right end, then the owner. A name gives way only when it
            is too long for its line, and the labels keep their width (a longer label, as in English, never
            hides a name behind an ellipsis). */}
        <div className="flex items-center gap-3 text-xs text-slate-500">
          <span className="flex min-w-0 items-center gap-1">
            <span className="shrink-0" data-testid="task-card-customer-label">{t('card.customerLabel')}</span>{' '}
            <span className="truncate" data-testid="task-card-customer-name">{customerName}</span>
          </span>
          <span className={cn('ml-auto shrink-0', isTaskOverdue(task, now) && 'font-medium text-red-500')} data-testid="task-card-due">{dueDateText(task.dueDate)}</span>
        </div>
        <div className="flex min-w-0 items-center gap-1 text-xs text-slate-500">
          <CardAvatar source={task.ownerAvatar} name={ownerName === '-' ? '' : ownerName} color={OWNER_FALLBACK_COLOR} testId="task-card-owner-avatar" size="size-5" />
          <span className="shrink-0" data-testid="task-card-owner-label">{t('card.ownerLabel')}</span>{' '}
          <span className="truncate" data-testid="task-card-owner-name">{ownerName}</span>
        </div>
      </div>
      {items.length > 0 && (hovered || menuOpen) && (
        <DropdownMenu.Root open={menuOpen} onOpenChange={setMenuOpen}>
          <DropdownMenu.Trigger asChild>
            <button type="button" aria-label={t('view.toolbar.moreActions')} className="self-start text-slate-400 hover:text-slate-600" onClick={stop} data-testid="task-card-more">
              <MoreHorizontal className="size-4" />
            </button>
          </DropdownMenu.Trigger>
          <DropdownMenu.Portal>
            <DropdownMenu.Content className={cn(layer.menu, 'min-w-32 rounded-md border border-slate-200 bg-white p-1 shadow-lg')} onClick={stop}>
              {items.map((item) => (
                <DropdownMenu.Item key={item.key} className="cursor-pointer rounded px-2 py-1.5 text-sm outline-none data-[highlighted]:bg-slate-100" onSelect={item.run}>
                  {item.label}
                </DropdownMenu.Item>
              ))}
            </DropdownMenu.Content>
          </DropdownMenu.Portal>
        </DropdownMenu.Root>
      )}
    </div>
  );

  if (items.length === 0) return card;
  return (
    <ContextMenu.Root onOpenChange={setMenuOpen}>
      <ContextMenu.Trigger asChild>{card}</ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Content className={cn(layer.menu, 'min-w-32 rounded-md border border-slate-200 bg-white p-1 shadow-lg')} onClick={stop}>
          {items.map((item) => (
            <ContextMenu.Item key={item.key} className="cursor-pointer rounded px-2 py-1.5 text-sm outline-none data-[highlighted]:bg-slate-100" onSelect={item.run}>
              {item.label}
            </ContextMenu.Item>
          ))}
        </ContextMenu.Content>
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
});
