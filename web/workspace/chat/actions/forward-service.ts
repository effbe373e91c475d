// The forward dialog's data: the targets offered to the current user, and the forward itself through the
// chat store's data (the store refreshes its room lists quietly while the dialog is open).
import type { ChatRoom } from '@/data/records';
import { dataClient } from '@/data/data-client';
import { getCurrentServiceNumberId, getCurrentTenantId, getOwnIds } from '@/data/records/currentContext';
import { useChatStore } from '../chat-store';
import { currentRole } from '../session-view';
import type { ForwardOne } from './forward-run';
import { roomCandidates, taskCandidates, type ForwardScope } from './forward-targets';
import type { TaskItem } from '@/data/records';

export function forwardScope(): ForwardScope {
  return { tenantId: getCurrentTenantId(), serviceNumberId: getCurrentServiceNumberId(), role: currentRole(), ownIds: getOwnIds() };
}

export interface ForwardSources {
  chatrooms: ChatRoom[];
  lineGroups: ChatRoom[];
  tasks: TaskItem[];
}

/** The rooms and tasks held now; tasks are read from the local task store. */
export async function loadForwardSources(scope: ForwardScope = forwardScope()): Promise<ForwardSources> {
  const s = useChatStore.getState();
  const held = [...s.rooms, ...s.lineGroupRooms];
  const { chatrooms, lineGroups } = roomCandidates(held, scope);
  const offered = new Set([...chatrooms, ...lineGroups].map((r) => r.id));
  let tasks: TaskItem[] = [];
  try {
    tasks = taskCandidates(await dataClient.tasks.listTasks(), new Set(held.map((r) => r.id)), offered, scope);
  } catch (error) {
    console.warn('[ChatMessageActions] error load forward tasks', error);
  }
  return { chatrooms, lineGroups, tasks };
}

/** Refreshes the room lists without showing a loading state. */
export function refreshForwardRooms(): void {
  useChatStore.getState().loadRooms({ silent: true, source: 'forward-dialog' }).catch((error: unknown) => console.warn('[ChatMessageActions] error refresh rooms', error));
}

export const forwardThroughChat: ForwardOne = (input) => dataClient.chat.forwardMessage(input);
