// The tasks page: the board on the left (or the global search while it is open) and up to four task
// conversations beside it, each a chat window with the task's summary card on top and its details in
// the right panel.
import { useCallback, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { TaskItem } from '@/data/records';
import { ChatWindow } from '@/workspace/chat/window/ChatWindow';
import { useElementWidth } from '@/workspace/chat/window/use-element-width';
import { Composer } from '@/workspace/composer/Composer';
import { useMainWindowFitsPanel } from '@/workspace/messages/use-main-window-size';
import { TaskBoard } from './TaskBoard';
import { TaskChatSummaryCard } from './TaskChatSummaryCard';
import { TaskDeleteDialog } from './TaskDeleteDialog';
import { TaskDetailsPanel } from './TaskDetailsPanel';
import { TaskFormDialog, type TaskFormResult } from './TaskFormDialog';
import { useTaskStore } from './task-store';
import { isCompactTaskLayout, TASK_BOARD_MIN_WIDTH, TASK_BOARD_WIDTH, visibleTaskIds } from './tasks-page-rules';
import { useTasksPage, type TasksPageInput } from './use-tasks-page';

const TAG = '[Tasks]';

export interface TasksViewProps extends TasksPageInput {
  onOpenCustomerRoom(roomId: string, expandPanel: boolean): void;
  /** The global search of the frame: while open, its panel takes the board's place. */
  search?: { open: boolean; onOpen(): void; panel: ReactNode };
}

const errorText = (error: unknown, fallback: string) => (error instanceof Error && error.message) || fallback;

export function TasksView({ onOpenCustomerRoom, search, ...input }: TasksViewProps) {
  const { t } = useTranslation('tasks');
  const page = useTasksPage(input);
  // While a task's panel is open (its window then shows alone) the board takes its narrow width, so the
  // smallest window that holds a panel holds the board, the conversation and the panel side by side.
  const panelOpen = page.page.panelTaskIds.length > 0;
  useMainWindowFitsPanel(panelOpen);
  const tasks = useTaskStore((s) => s.tasks);
  const notices = useTaskStore((s) => s.remoteSyncNotices);
  const hostRef = useRef<HTMLDivElement>(null);
  const width = useElementWidth(hostRef);
  const [editing, setEditing] = useState<TaskItem | null>(null);
  const [deleting, setDeleting] = useState<TaskItem | null>(null);
  // The last copy of each task the page showed: a task a colleague deleted still shows what it was.
  const seen = useRef(new Map<string, TaskItem>());
  for (const task of tasks) seen.current.set(task.id, task);
  // Read from the store, not this render's list: the board's handlers stay the same while data arrives,
  // so its cards are not all drawn again.
  const byId = useCallback((id: string) => useTaskStore.getState().tasks.find((task) => task.id === id) ?? seen.current.get(id), []);

  const visible = visibleTaskIds(page.page, width).filter((id) => byId(id));
  const compact = isCompactTaskLayout(visible.length);

  const edit = useCallback((task: TaskItem) => {
    if (task.status === 'completed') return;
    if (useTaskStore.getState().remoteSyncNotices[task.id]?.kind === 'updated') useTaskStore.getState().clearRemoteSyncNotice(task.id);
    setEditing(task);
  }, []);
  const saveEdit = async (result: TaskFormResult) => {
    if (!editing) return;
    try {
      await useTaskStore.getState().updateTask(editing, { taskName: result.taskName, description: result.description, ...(result.dueDate ? { dueDate: result.dueDate } : {}) });
    } catch (error) {
      toast.error(errorText(error, t('common:errors.network')));
      throw error;
    }
  };
  const confirmDelete = async (task: TaskItem) => {
    try {
      await useTaskStore.getState().deleteTask(task);
      page.drop(task.id);
    } catch (error) {
      console.warn(TAG, '删除任务失败', { taskId: task.id, error });
      throw error;
    }
  };
  const onPin = useCallback((id: string) => {
    const task = byId(id);
    if (task) useTaskStore.getState().togglePin(task).catch((error: unknown) => toast.error(errorText(error, t('common:errors.network'))));
  }, [byId, t]);
  const onComplete = useCallback((id: string) => {
    const task = byId(id);
    if (task) useTaskStore.getState().toggleComplete(task).catch((error: unknown) => toast.error(errorText(error, t('details.complete.error'))));
  }, [byId, t]);
  const onEdit = useCallback((id: string) => {
    const task = byId(id);
    if (task) edit(task);
  }, [byId, edit]);
  const onDelete = useCallback((id: string) => setDeleting(byId(id) ?? null), [byId]);
  const editNotice = editing ? notices[editing.id]?.kind ?? (tasks.some((task) => task.id === editing.id) ? null : 'deleted') : null;

  return (
    <div className="flex h-full min-h-0 w-full" data-testid="tasks-view">
      <aside className="h-full shrink-0 border-r bg-white" style={{ width: panelOpen ? TASK_BOARD_MIN_WIDTH : TASK_BOARD_WIDTH, minWidth: TASK_BOARD_MIN_WIDTH }} data-testid="tasks-board-pane">
        {search?.open ? search.panel : (
          <TaskBoard
            tasks={tasks}
            ownIds={page.ownIds}
            selectedTaskId={page.page.selectedTaskId}
            onTaskClick={page.selectTask}
            onTogglePin={onPin}
            onToggleComplete={onComplete}
            onEdit={onEdit}
            onDelete={onDelete}
            {...(search ? { onOpenSearch: search.onOpen } : {})}
          />
        )}
      </aside>
      <div ref={hostRef} className="flex h-full min-w-0 flex-1" data-testid="tasks-windows" data-count={visible.length}>
        {visible.length === 0 ? (
          <div className="flex h-full w-full items-center justify-center text-sm text-slate-400" data-testid="tasks-empty">{t('list.selectPrompt')}</div>
        ) : visible.map((id) => {
          const task = byId(id)!;
          const roomId = task.taskRoomId || task.id;
          return (
            <div key={id} className="h-full min-w-0 flex-1" data-testid="task-window" data-task-id={id}>
              <ChatWindow
                roomId={roomId}
                active={page.page.selectedTaskId === id}
                compact={compact}
                onActivate={() => page.activate(id)}
                onClose={() => page.close(id)}
                rightPanelOpen={page.page.panelTaskIds.includes(id)}
                onRightPanelChange={(open) => page.panel(id, open)}
                layoutLock={{ locked: page.page.lockedTaskIds.includes(id), toggle: () => page.lock(id) }}
                topSlot={<TaskChatSummaryCard task={task} onOpenDetails={() => page.panel(id, true)} />}
                ownPanel={(
                  <TaskDetailsPanel
                    task={task}
                    onClose={() => page.panel(id, false)}
                    onEdit={edit}
                    onArchived={(archived) => page.drop(archived.id)}
                    onOpenCustomerRoom={onOpenCustomerRoom}
                  />
                )}
                composerSlot={(slot) => <Composer {...slot} />}
              />
            </div>
          );
        })}
      </div>
      <TaskFormDialog open={editing !== null} mode="edit" task={editing} notice={editNotice} onOpenChange={(open) => !open && setEditing(null)} onSubmit={saveEdit} />
      <TaskDeleteDialog task={deleting} onOpenChange={(open) => !open && setDeleting(null)} onConfirm={confirmDelete} />
    </div>
  );
}

