// Which right panel a room has, named by the tooltip of its toggle. A task room has one only when
// its task is known.
import type { ChatRoom } from '@/data/records';
import { isGroupRoom, isPersonalRoom, isServiceRoom, isSystemRoom, isTaskRoom, isTeamRoom } from '@/data/records/room-model';

export type RightPanelKind = 'customer' | 'teamHome' | 'myHome' | 'systemSettings' | 'groupMembers' | 'taskDetails';

export function rightPanelKindOf(room: ChatRoom | undefined, options: { hasTask?: boolean } = {}): RightPanelKind | null {
  if (!room) return null;
  if (isTaskRoom(room)) return options.hasTask ? 'taskDetails' : null;
  if (isTeamRoom(room)) return 'teamHome';
  if (isPersonalRoom(room)) return 'myHome';
  if (isSystemRoom(room)) return 'systemSettings';
  if (isGroupRoom(room)) return 'groupMembers';
  if (isServiceRoom(room)) return 'customer';
  return null;
}
