// Which window of the messages page has its right panel open and the tab each room's panel was left on, kept
// while the page is away (the agent on another view), so the windows come back with their panels as they
// were, mini-app tabs included. Only for the team it was kept in and the windows still open; not across
// restarts; a session reset forgets it.
import { onSessionReset } from '@/auth/session-reset';
import { useChatStore } from '@/workspace/chat/chat-store';

export interface PanelMemory {
  panelRoomId: string | null;
  panelTabs: Readonly<Record<string, string>>;
}

const EMPTY: PanelMemory = { panelRoomId: null, panelTabs: {} };
let kept: { teamId: string | null; memory: PanelMemory } = { teamId: null, memory: EMPTY };

export const recalledPanels = (teamId: string | null): PanelMemory => (kept.teamId === teamId ? kept.memory : EMPTY);

export function keepPanels(teamId: string | null, memory: PanelMemory): void {
  kept = { teamId, memory };
}

// A window closed while the page is away takes its panel with it.
useChatStore.subscribe(({ openWindows: open }, previous) => {
  if (open === previous.openWindows) return;
  const { panelRoomId, panelTabs } = kept.memory;
  kept = {
    teamId: kept.teamId,
    memory: {
      panelRoomId: panelRoomId && open.includes(panelRoomId) ? panelRoomId : null,
      panelTabs: Object.fromEntries(Object.entries(panelTabs).filter(([roomId]) => open.includes(roomId))),
    },
  };
});

onSessionReset(() => {
  kept = { teamId: null, memory: EMPTY };
});
