// The card at the top of a task conversation: the task's name and due date, and when expanded its
// description, owner and status. The card opens the details; the toggle only expands or collapses it.
import { ChevronDown } from 'lucide-react';
import { useState, type KeyboardEvent, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { TaskItem } from '@/data/records';
import { avatarSource } from '@/ui/avatar-url';
import { HeadAvatar } from '@/ui/HeadAvatar';
import { avatarFallbackText, OWNER_FALLBACK_COLOR } from './task-card-rules';
import { dateText } from './task-dates';

export const SUMMARY_AVATAR_COLOR = '#5da8ff';

export function TaskChatSummaryCard({ task, onOpenDetails }: { task: TaskItem; onOpenDetails(): void }) {
  const { t } = useTranslation('tasks');
  const [expanded, setExpanded] = useState(false);
  const name = task.taskName.trim() || t('view.unnamedTask');
  const due = dateText(task.dueDate);
  const onKey = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
    event.preventDefault();
    onOpenDetails();
  };
  const toggle = (event: MouseEvent) => {
    event.stopPropagation();
    setExpanded((v) => !v);
  };
  const ownerName = task.ownerName?.trim();
  return (
    <div
      role="button"
      tabIndex={0}
      className="mx-3 mt-2 shrink-0 cursor-pointer rounded-lg border border-slate-200 bg-white px-3 py-2 text-sm shadow-sm hover:bg-slate-50"
      onClick={onOpenDetails}
      onKeyDown={onKey}
      data-testid="task-summary-card"
      data-expanded={expanded}
    >
      <div className="flex items-center gap-2">
        <HeadAvatar {...avatarSource(task.customerAvatar)} fallbackText={avatarFallbackText(task.customerName?.trim() || task.taskName)} fallbackBackground={SUMMARY_AVATAR_COLOR} sizeClass="size-7" />
        <span className="min-w-0 flex-1 truncate font-medium" data-testid="task-summary-name">{name}</span>
        {due && <span className="shrink-0 text-xs text-slate-500">{due}</span>}
        <button type="button" aria-label={expanded ? t('view.summary.collapse') : t('view.summary.expand')} aria-expanded={expanded} className="rounded p-0.5 text-slate-400 hover:text-slate-700" onClick={toggle} data-testid="task-summary-toggle">
          <ChevronDown className={expanded ? 'size-4 rotate-180' : 'size-4'} />
        </button>
      </div>
      {expanded && (
        <dl className="mt-2 grid grid-cols-[auto,1fr] gap-x-3 gap-y-1 text-xs text-slate-600">
          <dt className="text-slate-400">{t('details.fields.description')}</dt>
          <dd className="whitespace-pre-wrap break-words">{task.description.trim() || t('details.emptyDescription')}</dd>
          <dt className="text-slate-400">{t('details.fields.owner')}</dt>
          <dd className="flex items-center gap-1">
            <HeadAvatar {...avatarSource(task.ownerAvatar)} fallbackText={avatarFallbackText(ownerName)} fallbackBackground={OWNER_FALLBACK_COLOR} sizeClass="size-5" />
            {ownerName || t('view.unassigned')}
          </dd>
          <dt className="text-slate-400">{t('details.fields.status')}</dt>
          <dd>{task.status === 'completed' ? t('details.status.completed') : t('view.status.inProgress')}</dd>
          <dt className="text-slate-400">{t('details.fields.dueDate')}</dt>
          <dd>{due || t('view.noDueDate')}</dd>
        </dl>
      )}
    </div>
  );
}
