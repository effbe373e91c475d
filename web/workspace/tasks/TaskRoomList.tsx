// A list of task cards: open tasks, then the completed ones behind a footer button. The cards name
// people from the team's member candidates, read once when the list appears. A team can hold thousands
// of tasks: only the cards in sight (and a few beside them) are in the page.
import { useVirtualizer } from '@tanstack/react-virtual';
import { cn } from '@/ui/cn';
import { ChevronDown } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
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
  onDelete?(taskId: string): void;
  className?: string;
  /** The task whose conversation is selected, marked in the list. */
  selectedTaskId?: string | null;
  initialShowCompleted?: boolean;
  emptyPlaceholder?: string;
}

type Row = { kind: 'task'; task: TaskItem; pinIcon: boolean } | { kind: 'toggle' };

/** Rows have fixed heights (a card and its gap, the completed toggle): nothing is measured while scrolling. */
const CARD_ROW = 118;
const TOGGLE_ROW = 36;
const rowHeight = (row: Row | undefined) => (row?.kind === 'toggle' ? TOGGLE_ROW : CARD_ROW);

export function TaskRoomList({
  tasks, onTaskClick, onTogglePin, onToggleComplete, onEdit, onDelete, className, selectedTaskId = null, initialShowCompleted = false, emptyPlaceholder,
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

  const anyPinned = open.some((task) => task.isPinned);
  const completedUnread = completed.some((task) => task.unreadCount > 0);
  const rows = useMemo<Row[]>(() => [
    ...open.map((task): Row => ({ kind: 'task', task, pinIcon: anyPinned })),
    ...(completed.length > 0 ? [{ kind: 'toggle' } as Row] : []),
    ...(showCompleted ? completed.map((task): Row => ({ kind: 'task', task, pinIcon: false })) : []),
  ], [open, completed, showCompleted, anyPinned]);
  const scrollRef = useRef<HTMLDivElement>(null);
  const keyOf = useCallback((index: number) => {
    const row = rows[index]!;
    return row.kind === 'task' ? row.task.id : 'completed-toggle';
  }, [rows]);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (index) => rowHeight(rows[index]),
    overscan: 6,
    getItemKey: keyOf,
  });

  if (tasks.length === 0) {
    return <div className={cn('p-6 text-center text-sm text-slate-400', className)} data-testid="task-room-list-empty">{emptyPlaceholder ?? t('list.empty')}</div>;
  }
  const renderRow = (row: Row) => {
    if (row.kind === 'toggle') {
      return (
        <button
          type="button"
          data-testid="task-room-list-completed-toggle"
          aria-expanded={showCompleted}
          className="flex items-center gap-1 self-start px-1 py-1.5 text-xs text-slate-500 hover:text-slate-700"
          onClick={() => setShowCompleted((v) => !v)}
        >
          <ChevronDown className={cn('size-3.5 transition-transform', showCompleted && 'rotate-180')} />
          {t('list.completed', { count: completed.length })}
          {completedUnread && <span className="size-1.5 rounded-full bg-red-500" data-testid="task-room-list-completed-dot" />}
        </button>
      );
    }
    return (
      <TaskCard
        task={row.task}
        onClick={onTaskClick}
        onTogglePin={onTogglePin}
        onToggleComplete={onToggleComplete}
        onEdit={onEdit}
        onDelete={onDelete}
        showPinIcon={row.pinIcon}
        selected={row.task.id === selectedTaskId}
        messageDirectory={directory}
      />
    );
  };
  return (
    <div ref={scrollRef} className={cn('overflow-y-auto', className)} data-testid="task-room-list">
      <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((item) => (
          <div
            key={item.key}
            data-index={item.index}
            className="absolute left-0 top-0 flex w-full flex-col overflow-hidden pb-2"
            style={{ height: item.size, transform: `translateY(${item.start}px)` }}
          >
            {renderRow(rows[item.index]!)}
          </div>
        ))}
      </div>
    </div>
  );
}
