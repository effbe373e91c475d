// Which window of the messages page has its right panel open, the tab each room's panel was left on and the
// layout from before that panel forced one window, kept while the page is away (the agent on another view),
// so the windows come back with their panels as they were, mini-app tabs included, and closing the panel
// then brings back the windows from before it. Only for the team it was kept in and the windows still open;
// not across restarts; a session reset forgets it.
import { onSessionReset } from '@/auth/session-reset';
import { useChatStore } from '@/workspace/chat/chat-store';
import type { LayoutMode } from '@/workspace/chat/window-actions';

export interface RememberedLayout {
  /** The room whose panel the layout was remembered for. */
  roomId: string;
  visibleIds: string[];
  activeId: string | null;
  mode: LayoutMode;
}

export interface PanelMemory {
  panelRoomId: string | null;
  panelTabs: Readonly<Record<string, string>>;
  layout: RememberedLayout | null;
}

const EMPTY: PanelMemory = { panelRoomId: null, panelTabs: {}, layout: null };
let kept: { teamId: string | null; memory: PanelMemory } = { teamId: null, memory: EMPTY };

export const recalledPanels = (teamId: string | null): PanelMemory => (kept.teamId === teamId ? kept.memory : EMPTY);

export function keepPanels(teamId: string | null, memory: PanelMemory): void {
  kept = { teamId, memory };
}

// A window closed while the page is away takes its panel with it, and the layout remembered for that panel
// (the windows the layout names were closed by the panel, and come back with its close).
useChatStore.subscribe(({ openWindows: open }, previous) => {
  if (open === previous.openWindows) return;
  const { panelRoomId, panelTabs, layout } = kept.memory;
  kept = {
    teamId: kept.teamId,
    memory: {
      panelRoomId: panelRoomId && open.includes(panelRoomId) ? panelRoomId : null,
      panelTabs: Object.fromEntries(Object.entries(panelTabs).filter(([roomId]) => open.includes(roomId))),
      layout: layout && open.includes(layout.roomId) ? layout : null,
    },
  };
});

onSessionReset(() => {
  kept = { teamId: null, memory: EMPTY };
});
