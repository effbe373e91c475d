// What the messages page keeps across restarts: its open rooms, the active one and the layout mode,
// per account and team, plus the one layout mode the messages page and the task views share. Stored
// values come from earlier versions and other tabs: each field is read on its own and a bad one
// falls back alone.
import type { LayoutMode } from '@/workspace/chat/window-actions';
import { idListOf, layoutModeOf, nullableIdOf, storedObject } from '@/workspace/frame/view-state';

export const SHARED_LAYOUT_MODE_KEY = 'kova-shared-chat-layout-mode';
export const MESSAGES_VIEW_STATE_PREFIX = 'kova-messages-view-state';

export interface MessagesViewState {
  openRoomIds: string[];
  activeRoomId: string | null;
  layoutMode: LayoutMode;
}

type Storage = Pick<globalThis.Storage, 'getItem' | 'setItem'>;

function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

function read(key: string, from: Storage | null): string | null {
  try {
    return from?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function write(key: string, value: string, to: Storage | null): void {
  try {
    to?.setItem(key, value);
  } catch (error) {
    // A full or refused storage only costs the restore after a restart.
    console.warn('[MessagesView]', 'write view state failed', { key, error });
  }
}

/** The key of one account's state in one team; the account key is the tenant context's account id, else the user id. */
export function messagesViewStateKey(accountKey: string | null | undefined, tenantId: string | null | undefined): string {
  return `${MESSAGES_VIEW_STATE_PREFIX}:${accountKey?.trim() || 'default'}:${tenantId?.trim() || 'no-tenant'}`;
}

export function readSharedLayoutMode(from: Storage | null = storage()): LayoutMode {
  return layoutModeOf(read(SHARED_LAYOUT_MODE_KEY, from));
}

export function writeSharedLayoutMode(mode: LayoutMode, to: Storage | null = storage()): void {
  write(SHARED_LAYOUT_MODE_KEY, mode, to);
}

export const emptyMessagesViewState = (layoutMode: LayoutMode): MessagesViewState => ({ openRoomIds: [], activeRoomId: null, layoutMode });

/** A stored text read field by field: ids that are not texts are dropped, anything unreadable takes its default. */
export function parseMessagesViewState(text: string | null, sharedMode: LayoutMode): MessagesViewState {
  const record = storedObject(text);
  return { openRoomIds: idListOf(record.openRoomIds), activeRoomId: nullableIdOf(record.activeRoomId), layoutMode: layoutModeOf(record.layoutMode, sharedMode) };
}

export function readMessagesViewState(key: string, sharedMode: LayoutMode = readSharedLayoutMode(), from: Storage | null = storage()): MessagesViewState {
  return parseMessagesViewState(read(key, from), sharedMode);
}

export function writeMessagesViewState(key: string, state: MessagesViewState, to: Storage | null = storage()): void {
  write(key, JSON.stringify({ openRoomIds: state.openRoomIds, activeRoomId: state.activeRoomId, layoutMode: state.layoutMode }), to);
}

/** Same ids in the same order, same active room and same mode: nothing to write. */
export function sameMessagesViewState(a: MessagesViewState | null, b: MessagesViewState | null): boolean {
  if (!a || !b) return a === b;
  return a.activeRoomId === b.activeRoomId && a.layoutMode === b.layoutMode &&
    a.openRoomIds.length === b.openRoomIds.length && a.openRoomIds.every((id, i) => id === b.openRoomIds[i]);
}
