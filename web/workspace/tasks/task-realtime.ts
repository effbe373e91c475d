// One listener on the socket session for the task screens, shared by a reference count. Envelopes
// replayed from the offline list are left to the synchronisation; live ones move owners, bring a task
// room's newest message and the task tab's badge, or ask for the tasks they name to be read again.
import { getCurrentTenantId } from '@/data/records/currentContext';
import { emitSidebarUnreadUpdated } from '@/data/sync/events';
import { getSocketSession } from '@/transport/socket/connect-socket';
import { SOCKET_MESSAGE, type SocketSessionApi } from '@/transport/socket/socket-session';
import type { TaskItem, TaskMember } from '@/data/records';
import {
  businessUnreadOf, idsNamedIn, isMessageCreateEnvelope, ownerChangeOf, taskMessageSnapshotOf, tasksNamedBy, type OwnerChange, type TaskEnvelope,
} from './task-realtime-rules';
import { taskData } from './task-data';
import { taskOfRoom } from './task-model';
import { useTaskStore } from './task-store';

const TAG = '[TaskRealtime]';

let references = 0;
let subscribed: { session: SocketSessionApi; handler: (...args: unknown[]) => void } | null = null;

/** The task with the new owner, named and pictured from its member list when listed there. */
export function withOwner(task: TaskItem, change: OwnerChange): TaskItem {
  const owner = task.members?.find((m) => m.id === change.memberId);
  const members = task.members?.map((m): TaskMember => {
    if (m.id === change.memberId) {
      const { status: _status, ...rest } = m;
      return { ...rest, role: 'owner' };
    }
    return m.role === 'owner' || m.id === change.previousOwnerId ? { ...m, role: 'member' } : m;
  });
  return {
    ...task,
    ownerId: change.memberId,
    ...(owner ? { ownerName: owner.name, ...(owner.avatar ? { ownerAvatar: owner.avatar } : {}) } : {}),
    ...(members ? { members } : {}),
  };
}

const store = () => useTaskStore.getState();

async function applyOwnerChange(change: OwnerChange): Promise<void> {
  const task = taskOfRoom(store().tasks, change.roomId);
  if (!task) return;
  store().replaceTask(withOwner(task, change));
  const answer = await taskData().tasks.applyOwnerTransferNotice(change);
  if (answer) store().replaceTask(answer);
}

async function applyMessage(envelope: TaskEnvelope): Promise<void> {
  const badge = businessUnreadOf(envelope);
  if (badge !== null) emitSidebarUnreadUpdated({ tenantId: getCurrentTenantId(), navId: 'task', unreadCount: badge });
  const snapshot = taskMessageSnapshotOf(envelope);
  if (!snapshot) return;
  const task = store().tasks.find((t) => t.taskRoomId === snapshot.roomId);
  if (!task) return;
  store().replaceTask({
    ...task,
    lastMessage: snapshot.preview,
    lastMessageRaw: snapshot.rawContent,
    lastUpdateTime: new Date(snapshot.sendTime),
    unreadCount: snapshot.roomUnreadCount ?? task.unreadCount + 1,
  });
  const answer = await taskData().tasks.applySocketMessageSnapshot(snapshot);
  if (answer) store().replaceTask(answer);
}

async function handle(envelope: TaskEnvelope): Promise<void> {
  if (!envelope || typeof envelope !== 'object' || envelope.isOff === true) return;
  const owner = ownerChangeOf(envelope);
  const created = isMessageCreateEnvelope(envelope);
  if (owner) await applyOwnerChange(owner);
  if (created) await applyMessage(envelope);
  if (owner || created) return;
  for (const task of tasksNamedBy(store().tasks, idsNamedIn(envelope.content))) await store().syncTaskFromRemote(task);
}

export function startTaskRealtime(): void {
  references += 1;
  if (subscribed) return;
  const session = getSocketSession();
  if (!session) return;
  const handler = (...args: unknown[]) => {
    handle(args[0] as TaskEnvelope).catch((error: unknown) => console.warn(TAG, 'task envelope failed', { error }));
  };
  session.on(SOCKET_MESSAGE, handler);
  subscribed = { session, handler };
}

export function stopTaskRealtime(): void {
  references = Math.max(0, references - 1);
  if (references > 0 || !subscribed) return;
  subscribed.session.off(SOCKET_MESSAGE, subscribed.handler);
  subscribed = null;
}
