// The actions of a room, as the row's "more" menu and the list's context menu both offer them.
import type { TFunction } from 'i18next';
import type { ChatRoom } from '@/data/records';
import { allowsFavorite } from './room-row-rules';
import { layer } from '@/ui/layers';
import { cn } from '@/ui/cn';

export type RoomRowAction = 'pin' | 'markRead' | 'favorite' | 'vip';

export interface MenuEntry {
  action: RoomRowAction;
  label: string;
}

/** Pin always; "全部已讀" with unread messages; favourite and VIP for a known customer's service room. */
export function roomMenuEntries(room: ChatRoom, t: TFunction<'chat'>): MenuEntry[] {
  const entries: MenuEntry[] = [{ action: 'pin', label: t(room.isPinned ? 'list.menu.unpin' : 'list.menu.pin') }];
  if ((room.unreadCount ?? 0) > 0) entries.push({ action: 'markRead', label: t('list.menu.markRead') });
  if (allowsFavorite(room)) {
    entries.push({ action: 'favorite', label: t(room.isFavorite ? 'list.menu.unfavorite' : 'list.menu.favorite') });
    entries.push({ action: 'vip', label: t(room.isVip ? 'list.menu.unvip' : 'list.menu.vip') });
  }
  return entries;
}

export const menuItemClass = 'cursor-pointer select-none rounded px-3 py-1.5 text-sm outline-none data-[highlighted]:bg-slate-100';
export const menuContentClass = cn(layer.menu, 'min-w-36 rounded-md border border-slate-200 bg-white p-1 shadow-lg');
