// A list of task cards: open tasks, then the completed ones behind a footer button. The cards name
// people from the team's member candidates, read once when the list appears.
import { cn } from '@/workspace/ui/cn';
import { ChevronDown } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { TaskItem } from '@/data/records';
import type { DirectoryPerson } from './task-card-rules';
import { splitTasks } from './task-sorting';
import { TaskCard } from './TaskCard';
import { listTaskMemberCandidates } from './task-lookups';

export interface TaskRoomListProps {
  tasks: TaskItem[];
  onTaskClick(taskId: string): void;
  onTogglePin?(taskId: string): void;
  onToggleComplete?(taskId: string): void;
  onEdit?(taskId: string): void;
  className?: string;
  initialShowCompleted?: boolean;
  emptyPlaceholder?: string;
}

export function TaskRoomList({
  tasks, onTaskClick, onTogglePin, onToggleComplete, onEdit, className, initialShowCompleted = false, emptyPlaceholder,
}: TaskRoomListProps) {
  const { t } = useTranslation('tasks');
  const [directory, setDirectory] = useState<DirectoryPerson[] | undefined>(undefined);
  const [showCompleted, setShowCompleted] = useState(initialShowCompleted);
  const { open, completed } = useMemo(() => splitTasks(tasks), [tasks]);

  useEffect(() => {
    let live = true;
    listTaskMemberCandidates().then(
      (people) => {
        if (live && people.length > 0) setDirectory(people.map((p) => ({ id: p.id, accountId: p.accountId, name: p.name })));
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    if (completed.length === 0) setShowCompleted(false);
    else if (open.length === 0) setShowCompleted(true);
  }, [completed.length, open.length]);

  if (tasks.length === 0) {
    return <div className={cn('p-6 text-center text-sm text-slate-400', className)} data-testid="task-room-list-empty">{emptyPlaceholder ?? t('list.empty')}</div>;
  }
  const anyPinned = open.some((task) => task.isPinned);
  const completedUnread = completed.some((task) => task.unreadCount > 0);
  const card = (task: TaskItem, pinIcon: boolean) => (
    <TaskCard
      key={task.id}
      task={task}
      onClick={onTaskClick}
      onTogglePin={onTogglePin}
      onToggleComplete={onToggleComplete}
      onEdit={onEdit}
      showPinIcon={pinIcon}
      messageDirectory={directory}
    />
  );
  return (
    <div className={cn('flex flex-col gap-2', className)} data-testid="task-room-list">
      {open.map((task) => card(task, anyPinned))}
      {completed.length > 0 && (
        <button
          type="button"
          data-testid="task-room-list-completed-toggle"
          aria-expanded={showCompleted}
          className="flex items-center gap-1 self-start px-1 text-xs text-slate-500 hover:text-slate-700"
          onClick={() => setShowCompleted((v) => !v)}
        >
          <ChevronDown className={cn('size-3.5 transition-transform', showCompleted && 'rotate-180')} />
          {t('list.completed', { count: completed.length })}
          {completedUnread && <span className="size-1.5 rounded-full bg-red-500" data-testid="task-room-list-completed-dot" />}
        </button>
      )}
      {showCompleted && completed.map((task) => card(task, false))}
    </div>
  );
}
