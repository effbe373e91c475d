// The mini-app tabs of each room's chat window, kept outside the window: a window that goes off the screen
// with its view (the agent turns to the customers or the tasks) shows its tabs as they were when it comes
// back, and an app shown in a child webview is only parked meanwhile. A room's tabs, and the child webviews
// parked for them, go when the room's window is closed or the session ends.
import { create } from 'zustand';
import { nuboChildWebviewLabel } from '@/nubo/childview/child-webview-label';
import { nuboChildWebviewManager } from '@/nubo/childview/child-webview-manager';
import { useChatStore } from '../chat-store';
import type { MiniAppTab } from '../panel/panel-tabs';

interface MiniAppTabsState {
  byRoom: Readonly<Record<string, readonly MiniAppTab[]>>;
}

export const useMiniAppTabStore = create<MiniAppTabsState>(() => ({ byRoom: {} }));

const NONE: readonly MiniAppTab[] = [];

export const roomMiniAppTabs = (state: MiniAppTabsState, roomId: string): readonly MiniAppTab[] => state.byRoom[roomId] ?? NONE;

const closeParked = (tabs: readonly MiniAppTab[]) => {
  for (const tab of tabs) void nuboChildWebviewManager.closeParked(nuboChildWebviewLabel(tab.appId));
};

/** A tab closed while another was shown takes the child webview it parked with it. */
export function changeRoomMiniAppTabs(roomId: string, change: (tabs: readonly MiniAppTab[]) => readonly MiniAppTab[]): void {
  const before = roomMiniAppTabs(useMiniAppTabStore.getState(), roomId);
  const after = change(before);
  useMiniAppTabStore.setState((state) => ({ byRoom: { ...state.byRoom, [roomId]: after } }));
  closeParked(before.filter((tab) => !after.some((kept) => kept.appId === tab.appId)));
}

export const miniAppTabOpen = (roomId: string, appId: string): boolean =>
  roomMiniAppTabs(useMiniAppTabStore.getState(), roomId).some((tab) => tab.appId === appId);

/** Drops the tabs of the rooms whose windows are no longer open, closing what they parked. */
function keepOpenRooms(openWindows: readonly string[]): void {
  const { byRoom } = useMiniAppTabStore.getState();
  const gone = Object.keys(byRoom).filter((roomId) => !openWindows.includes(roomId));
  if (!gone.length) return;
  const kept = { ...byRoom };
  for (const roomId of gone) {
    closeParked(byRoom[roomId] ?? NONE);
    delete kept[roomId];
  }
  useMiniAppTabStore.setState({ byRoom: kept });
}

useChatStore.subscribe((state, previous) => {
  if (state.openWindows !== previous.openWindows) keepOpenRooms(state.openWindows);
});
