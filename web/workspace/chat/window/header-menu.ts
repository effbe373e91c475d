// What a chat window's header offers for its room: the filter entry (rooms with a panel, never a merged
// room nor a system room), and the items a compact window folds into its one "more actions" menu.
import type { ChatRoom } from '@/data/records';
import { isSystemRoom, isTaskRoom } from '@/data/records/room-model';
import type { RightPanelKind } from './right-panel';

export type CompactMenuItem = 'layout' | 'aiSuggestions' | 'panel' | 'filter' | 'systemNotice' | 'permissionSettings';

export interface HeaderFacts {
  room: Pick<ChatRoom, 'roomType'> | undefined;
  /** The room's right panel, null when it has none. */
  panelKind: RightPanelKind | null;
  /** The room was merged into another: it opens no panel. */
  merged: boolean;
  /** AI suggestions are allowed in the room. */
  aiSuggestions: boolean;
}

export function filterEntryShown({ room, panelKind, merged }: HeaderFacts): boolean {
  return !!panelKind && !merged && !isSystemRoom(room);
}

/** The compact menu's items, in the order they are listed. */
export function compactMenuItems(facts: HeaderFacts): CompactMenuItem[] {
  const items: CompactMenuItem[] = ['layout'];
  if (facts.aiSuggestions) items.push('aiSuggestions');
  if (facts.panelKind && !facts.merged) items.push('panel');
  if (filterEntryShown(facts)) items.push('filter');
  if (isSystemRoom(facts.room) && !isTaskRoom(facts.room)) items.push('systemNotice', 'permissionSettings');
  return items;
}
