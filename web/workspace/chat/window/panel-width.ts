// The right panel's width as the team's administration offers it: "large" (the widest share a panel may
// take) or "medium" (half the window). The choice is kept per team on this device, so the team room's panel
// opens at it next time; without a choice the team room's panel takes the widest share.
import { createContext, useCallback, useMemo, useState } from 'react';
import type { ChatRoom } from '@/data/records';
import { useAuthStore } from '@/auth/auth-store';
import { choosePanelWidth, chosenPanelWidth, type PanelWidthChoice } from '@/workspace/frame/team-settings';
import { RIGHT_PANEL_SHARE_MAX, defaultRightPanelShare } from '@/workspace/messages/layout-rules';
import { isTeamRoom } from '@/data/records/room-model';

export const MEDIUM_PANEL_SHARE = 0.5;

export interface PanelWidthControl {
  preference: PanelWidthChoice;
  choose(preference: PanelWidthChoice): void;
}

/** What the team room's panel offers its pages; null where the panel's width is not offered. */
export const PanelWidthContext = createContext<PanelWidthControl | null>(null);

export const shareOfChoice = (choice: PanelWidthChoice): number => (choice === 'large' ? RIGHT_PANEL_SHARE_MAX : MEDIUM_PANEL_SHARE);

/**
 * The share the panel opens at and, in a team room, the width control: it shows "large" while the panel
 * takes the widest share (also after a drag there), else "medium".
 */
export function usePanelWidth(room: ChatRoom | undefined, share: number | null, setShare: (share: number) => void): { openingShare: number; control: PanelWidthControl | null } {
  const teamId = useAuthStore((s) => s.tenantContext?.currentTenantId ?? '');
  const team = !!room && isTeamRoom(room) && !!teamId;
  const [chosen, setChosen] = useState<PanelWidthChoice | undefined>(() => (team ? chosenPanelWidth(teamId) : undefined));
  const openingShare = team && chosen ? shareOfChoice(chosen) : defaultRightPanelShare(room);
  const current = share ?? openingShare;
  const choose = useCallback(
    (choice: PanelWidthChoice) => {
      choosePanelWidth(teamId, choice);
      setChosen(choice);
      setShare(shareOfChoice(choice));
    },
    [teamId, setShare],
  );
  const preference: PanelWidthChoice = current >= RIGHT_PANEL_SHARE_MAX ? 'large' : 'medium';
  const control = useMemo(() => (team ? { preference, choose } : null), [team, preference, choose]);
  return { openingShare, control };
}
