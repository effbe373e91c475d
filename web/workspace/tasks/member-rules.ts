// Who is in a task and who may still join: internal members and assistants, the picker's candidates,
// the members a join sends, and whether the current user may hand the task over.
import type { TaskItem, TaskMember } from '@/data/records';
import type { TaskMemberInput } from '@/data/local/task-repository';

export const ASSISTANT_PREFIX = 'asst-';

const isDeleted = (member: Pick<TaskMember, 'status'>) => ['delete', 'deleted'].includes((member.status ?? '').trim().toLowerCase());
export const isTaskAssistant = (member: Pick<TaskMember, 'id'>) => member.id.startsWith(ASSISTANT_PREFIX);
export const isDeletedMember = isDeleted;

export function memberSections(members: readonly TaskMember[] = []): { internal: TaskMember[]; assistants: TaskMember[] } {
  return {
    internal: members.filter((m) => !isTaskAssistant(m) && !isDeleted(m)),
    assistants: members.filter((m) => isTaskAssistant(m)),
  };
}

export const activeMemberIds = (members: readonly TaskMember[] = []): Set<string> => new Set(members.filter((m) => !isDeleted(m)).map((m) => m.id));

export interface PickerPerson {
  id: string;
  name: string;
  avatar: string;
  description?: string;
}

/** Team members not yet active in the task. */
export const teamCandidates = (people: readonly PickerPerson[], members: readonly TaskMember[] = []): PickerPerson[] => {
  const active = activeMemberIds(members);
  return people.filter((p) => !active.has(p.id));
};

/** Assistants whose prefixed id is not an active member. */
export const assistantCandidates = (assistants: readonly PickerPerson[], members: readonly TaskMember[] = []): PickerPerson[] => {
  const active = activeMemberIds(members);
  return assistants.filter((a) => !active.has(`${ASSISTANT_PREFIX}${a.id}`));
};

/** The members a join sends: assistants under the prefix, everyone as a plain member. */
export const joinInputs = (selected: readonly PickerPerson[], tab: 'team' | 'assistants'): TaskMemberInput[] =>
  selected.map((p) => ({ id: tab === 'assistants' ? `${ASSISTANT_PREFIX}${p.id}` : p.id, name: p.name, avatar: p.avatar, role: 'member' }));

/** Read-only: a completed task, or one a colleague deleted. */
export const isTaskReadOnly = (task: Pick<TaskItem, 'status'>, remoteDeleted: boolean): boolean => task.status === 'completed' || remoteDeleted;

/** The owner transfer is offered only to the owner, on a task that can still change. */
export function canTransferOwner(task: TaskItem, readOnly: boolean, ownIds: ReadonlySet<string>): boolean {
  if (readOnly) return false;
  const owner = (task.members ?? []).find((m) => m.role === 'owner' && !isDeleted(m)) ?? (task.ownerId ? { id: task.ownerId, status: undefined } : null);
  return !!owner && ownIds.has(owner.id);
}
