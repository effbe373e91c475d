// Window events that tell the screens the local data changed under them.

export const DATA_SYNC_COMPLETE_EVENT = 'kova:data-sync-complete';
export const SIDEBAR_UNREAD_UPDATED_EVENT = 'kova:sidebar-unread-updated';
export const ROOM_READ_EVENT = 'kova:room-read';

function dispatch(name: string, detail?: unknown): void {
  if (typeof window === 'undefined' || typeof window.dispatchEvent !== 'function') return;
  window.dispatchEvent(detail === undefined ? new Event(name) : new CustomEvent(name, { detail }));
}

export function emitDataSyncComplete(): void {
  dispatch(DATA_SYNC_COMPLETE_EVENT);
}

export interface SidebarUnreadDetail {
  tenantId: string;
  navId: string;
  unreadCount: number;
}

export function emitSidebarUnreadUpdated(detail: SidebarUnreadDetail): void {
  dispatch(SIDEBAR_UNREAD_UPDATED_EVENT, detail);
}

/** The backend took a read of a room: the unread totals that counted it are stale. */
export function emitRoomRead(roomId: string): void {
  dispatch(ROOM_READ_EVENT, { roomId });
}
