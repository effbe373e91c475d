// The customer's tasks in a customer's chat window: a header that expands (collapsed at first) to at
// most three of them, archived ones last; a task opens on the tasks page.
import { cn } from '@/ui/cn';
import { ChevronDown } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useOptionalNavigate } from '@/workspace/frame/use-optional-navigate';
import { isTaskOverdue, unreadBadgeText } from './task-card-rules';
import { shortDueText } from './task-dates';
import { customerTasks, FLOATING_TASKS_SHOWN } from './task-model';
import { useTaskStore } from './task-store';

export function FloatingTaskCard({ roomId, customerId }: { roomId: string; customerId?: string | undefined }) {
  const { t } = useTranslation('tasks');
  const navigate = useOptionalNavigate();
  const all = useTaskStore((s) => s.tasks);
  const status = useTaskStore((s) => s.status);
  const [expanded, setExpanded] = useState(false);
  const tasks = useMemo(() => customerTasks(all, roomId, customerId), [all, roomId, customerId]);

  useEffect(() => {
    if (status === 'idle') void useTaskStore.getState().loadTasks();
  }, [status]);

  if (!tasks.length) return null;
  const now = Date.now();
  return (
    <div className="mx-3 mt-2 shrink-0 rounded-lg border border-slate-200 bg-white text-sm shadow-sm" data-testid="floating-task-card">
      <button type="button" className="flex w-full items-center gap-2 px-3 py-1.5 text-left" aria-expanded={expanded} onClick={() => setExpanded((v) => !v)} data-testid="floating-task-card-toggle">
        <span className="flex-1 font-medium">{t('floatingCard.title', { count: tasks.length })}</span>
        <ChevronDown className={cn('size-4 text-slate-400', expanded && 'rotate-180')} />
      </button>
      {expanded && (
        <ul className="border-t">
          {tasks.slice(0, FLOATING_TASKS_SHOWN).map((task) => {
            const archived = task.status === 'Delete';
            const urgent = task.isUrgent || isTaskOverdue(task, now);
            const badge = unreadBadgeText(task.unreadCount);
            return (
              <li key={task.id}>
                <button type="button" disabled={archived || !navigate} className="flex w-full items-center gap-2 px-3 py-1.5 text-left enabled:hover:bg-slate-50" onClick={() => void navigate?.(`/tasks?taskId=${encodeURIComponent(task.id)}`)} data-testid="floating-task-row">
                  <span className={cn('min-w-0 flex-1 truncate', urgent && !archived && 'font-medium text-red-600')}>{task.taskName}</span>
                  {archived && <span className="rounded bg-slate-100 px-1 text-xs text-slate-500">{t('floatingCard.archived')}</span>}
                  {badge
                    ? <span className="shrink-0 rounded-full bg-red-500 px-1.5 text-xs text-white" data-testid="floating-task-unread">{badge}</span>
                    : <span className="shrink-0 text-xs text-slate-400">{shortDueText(task.dueDate)}</span>}
                </button>
              </li>
            );
          })}
          {tasks.length > FLOATING_TASKS_SHOWN && navigate && (
            <li>
              <button type="button" className="w-full px-3 py-1.5 text-center text-xs text-indigo-600 hover:bg-slate-50" onClick={() => void navigate('/tasks')} data-testid="floating-task-more">{t('floatingCard.showMore')}</button>
            </li>
          )}
        </ul>
      )}
    </div>
  );
}
