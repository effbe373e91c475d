// The mini-apps of each room's chat window, kept outside the window: its right-panel tabs, its embed panel
// (open or not, and the app chosen there) and the tab its customer profile was left on. A window that goes
// off the screen with its view (the agent turns to the customers or the tasks) shows them as they were when
// it comes back, and an app shown in a child webview is only parked meanwhile. A room's apps, and the child
// webviews parked for them, go when the room's window is closed or the session ends.
import { create } from 'zustand';
import { nuboChildWebviewLabel } from '@/nubo/childview/child-webview-label';
import { nuboChildWebviewManager } from '@/nubo/childview/child-webview-manager';
import { useChatStore } from '../chat-store';
import type { MiniAppTab } from '../panel/panel-tabs';

export interface RoomEmbed {
  open: boolean;
  /** The app shown in it; none yet: the first of the room's. */
  chosen: string | null;
}

interface MiniAppTabsState {
  byRoom: Readonly<Record<string, readonly MiniAppTab[]>>;
  embeds: Readonly<Record<string, RoomEmbed>>;
  /** The app whose tab the room's customer profile was left on; none: one of the profile's own. */
  profileApps: Readonly<Record<string, string>>;
}

export const useMiniAppTabStore = create<MiniAppTabsState>(() => ({ byRoom: {}, embeds: {}, profileApps: {} }));

const NONE: readonly MiniAppTab[] = [];
const CLOSED: RoomEmbed = { open: false, chosen: null };

export const roomMiniAppTabs = (state: MiniAppTabsState, roomId: string): readonly MiniAppTab[] => state.byRoom[roomId] ?? NONE;
export const roomEmbed = (state: MiniAppTabsState, roomId: string): RoomEmbed => state.embeds[roomId] ?? CLOSED;
export const roomProfileApp = (state: MiniAppTabsState, roomId: string): string | null => state.profileApps[roomId] ?? null;

const closeParked = (appIds: readonly (string | null | undefined)[]) => {
  for (const appId of appIds) if (appId) void nuboChildWebviewManager.closeParked(nuboChildWebviewLabel(appId));
};

/** A tab closed while another was shown takes the child webview it parked with it. */
export function changeRoomMiniAppTabs(roomId: string, change: (tabs: readonly MiniAppTab[]) => readonly MiniAppTab[]): void {
  const before = roomMiniAppTabs(useMiniAppTabStore.getState(), roomId);
  const after = change(before);
  useMiniAppTabStore.setState((state) => ({ byRoom: { ...state.byRoom, [roomId]: after } }));
  closeParked(before.filter((tab) => !after.some((kept) => kept.appId === tab.appId)).map((tab) => tab.appId));
}

export const miniAppTabOpen = (roomId: string, appId: string): boolean =>
  roomMiniAppTabs(useMiniAppTabStore.getState(), roomId).some((tab) => tab.appId === appId);

export function changeRoomEmbed(roomId: string, patch: Partial<RoomEmbed>): void {
  useMiniAppTabStore.setState((state) => ({ embeds: { ...state.embeds, [roomId]: { ...roomEmbed(state, roomId), ...patch } } }));
}

/** Whether the room's embed panel is open on this app: it shows the app again when the window comes back. */
export function embedShows(roomId: string, appId: string): boolean {
  const { open, chosen } = roomEmbed(useMiniAppTabStore.getState(), roomId);
  return open && chosen === appId;
}

export function setRoomProfileApp(roomId: string, appId: string | null): void {
  useMiniAppTabStore.setState(({ profileApps }) => {
    const { [roomId]: _left, ...rest } = profileApps;
    return { profileApps: appId === null ? rest : { ...rest, [roomId]: appId } };
  });
}

export const profileShows = (roomId: string, appId: string): boolean => roomProfileApp(useMiniAppTabStore.getState(), roomId) === appId;

const without = <T>(record: Readonly<Record<string, T>>, gone: readonly string[]) =>
  Object.fromEntries(Object.entries(record).filter(([roomId]) => !gone.includes(roomId)));

/** Drops the apps of the rooms whose windows are no longer open, closing what they parked. */
function keepOpenRooms(openWindows: readonly string[]): void {
  const state = useMiniAppTabStore.getState();
  const rooms = new Set([...Object.keys(state.byRoom), ...Object.keys(state.embeds), ...Object.keys(state.profileApps)]);
  const gone = [...rooms].filter((roomId) => !openWindows.includes(roomId));
  if (!gone.length) return;
  for (const roomId of gone) {
    closeParked([...roomMiniAppTabs(state, roomId).map((tab) => tab.appId), roomEmbed(state, roomId).chosen, roomProfileApp(state, roomId)]);
  }
  useMiniAppTabStore.setState({ byRoom: without(state.byRoom, gone), embeds: without(state.embeds, gone), profileApps: without(state.profileApps, gone) });
}

useChatStore.subscribe((state, previous) => {
  if (state.openWindows !== previous.openWindows) keepOpenRooms(state.openWindows);
});
