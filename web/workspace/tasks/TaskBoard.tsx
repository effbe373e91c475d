// The task list of the tasks page: its header with the owner filter (and the global search, where the
// page offers it) over the cards of the team's tasks that are not archived.
import { Search } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { TaskItem } from '@/data/records';
import { boardTasks, type OwnerFilter } from './task-model';
import { TaskRoomList } from './TaskRoomList';

export interface TaskBoardProps {
  tasks: TaskItem[];
  /** Every id of the current user, to tell the user's own tasks. */
  ownIds: ReadonlySet<string>;
  selectedTaskId: string | null;
  onTaskClick(taskId: string): void;
  onTogglePin(taskId: string): void;
  onToggleComplete(taskId: string): void;
  onEdit(taskId: string): void;
  onDelete(taskId: string): void;
  /** Opens the global search in place of the board; without it the board has no search button. */
  onOpenSearch?: () => void;
}

const FILTERS: readonly OwnerFilter[] = ['all', 'mine', 'others'];
const EMPTY_KEYS: Record<OwnerFilter, string> = { all: 'list.empty', mine: 'list.emptyMine', others: 'list.emptyOthers' };

export function TaskBoard({ tasks, ownIds, selectedTaskId, onTaskClick, onTogglePin, onToggleComplete, onEdit, onDelete, onOpenSearch }: TaskBoardProps) {
  const { t } = useTranslation('tasks');
  const [filter, setFilter] = useState<OwnerFilter>('all');
  const shown = useMemo(() => boardTasks(tasks, filter, ownIds), [tasks, filter, ownIds]);
  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="task-board">
      <header className="flex shrink-0 items-center gap-2 border-b px-4 py-3">
        <h2 className="text-base font-semibold text-slate-800">{t('list.title')}</h2>
        <select
          aria-label={t('list.filters.aria')}
          className="ml-auto h-8 rounded-md border border-slate-200 bg-white px-2 text-sm"
          value={filter}
          onChange={(event) => setFilter(event.target.value as OwnerFilter)}
          data-testid="task-board-owner-filter"
        >
          {FILTERS.map((key) => <option key={key} value={key}>{t(`list.filters.${key}`)}</option>)}
        </select>
        {onOpenSearch && (
          <button type="button" aria-label={t('list.searchAria')} title={t('list.searchAria')} className="rounded p-1.5 text-slate-500 hover:bg-slate-100" onClick={onOpenSearch} data-testid="task-board-search">
            <Search className="size-4" />
          </button>
        )}
      </header>
      <TaskRoomList
        className="min-h-0 flex-1 px-3 pt-3"
        tasks={shown}
        selectedTaskId={selectedTaskId}
        onTaskClick={onTaskClick}
        onTogglePin={onTogglePin}
        onToggleComplete={onToggleComplete}
        onEdit={onEdit}
        onDelete={onDelete}
        emptyPlaceholder={t(EMPTY_KEYS[filter])}
      />
    </div>
  );
}
