// What the task screens read and write, through the data client unless a page or a test puts its own in
// place: the task repository, and the refresh of the tasks from the backend.
import { refreshTasksFromBff } from '@/data/bff/refreshers';
import { activeDbClient } from '@/data/database';
import { dataClient } from '@/data/data-client';
import type { SqliteTaskRepository } from '@/data/local/task-repository';

export type TaskRepository = Pick<SqliteTaskRepository,
  'listTasks' | 'getTask' | 'createTask' | 'updateTask' | 'completeTask' | 'deleteTask' | 'markTaskAsRead' | 'togglePin' |
  'addMembers' | 'removeMember' | 'transferOwner' | 'applySocketMessageSnapshot' | 'applyOwnerTransferNotice'>;

export interface TaskData {
  tasks: TaskRepository;
  /** Brings the stored tasks up to date with the backend. */
  refresh(): Promise<void>;
}

const fromDataClient: TaskData = {
  get tasks() {
    return dataClient.tasks;
  },
  refresh: () => refreshTasksFromBff(activeDbClient),
};

let current: TaskData = fromDataClient;

export const taskData = (): TaskData => current;

/** Puts another source in place (a page fixture, a test); none restores the data client. */
export function setTaskData(data: TaskData | null): void {
  current = data ?? fromDataClient;
}
