// The team room's own tab of the right panel: the team's administration, with the room's profile mini-apps
// as tabs of their own (each closes until the panel opens again) and the panel's width button. The page
// shown is the one the messages page remembers for the room, and a page chosen here is told to it: asking
// for the team's home page again (from the team panel) then shows the home page, whatever was chosen since.
import { useContext, useMemo, useState } from 'react';
import type { ChatRoom } from '@/data/records';
import { TenantAdminView, type AdminHostTab } from '@/workspace/admin/TenantAdminView';
import { PanelWidthContext } from '../window/panel-width';
import { RoomMiniApp } from '../window/RoomMiniApp';
import { useRoomMiniApps } from '../window/use-room-mini-apps';
import { TEAM_HOME_PAGE } from '@/workspace/messages/open-requests';

interface Props {
  roomId: string;
  room: ChatRoom | undefined;
  /** The page of the team home to show ("settings" for the team's home page). */
  page?: string;
  /** Another page was chosen in the panel: the page remembers it, so a later request for the home page is news. */
  onPageChange?(page: string): void;
}

export function TeamHomePanel({ roomId, room, page, onPageChange }: Props) {
  const width = useContext(PanelWidthContext);
  const apps = useRoomMiniApps(room).profile;
  const [closed, setClosed] = useState<readonly string[]>([]);
  const nuboTabs = useMemo<AdminHostTab[]>(
    () =>
      apps
        .filter((app) => !closed.includes(app.id))
        .map((app) => ({ id: app.id, label: app.title, content: <RoomMiniApp roomId={roomId} tab={{ appId: app.id, placement: 'CustomerProfile' }} callbacks={{}} /> })),
    [apps, closed, roomId],
  );
  return (
    <div className="h-full" data-testid="right-panel-own-teamHome" data-page={page}>
      <TenantAdminView
        // Without a page that remembers, the administration keeps its own choice.
        activeTab={onPageChange ? page ?? TEAM_HOME_PAGE : undefined}
        defaultActiveTab={page}
        onTabChange={onPageChange}
        rightPanelEmbedded
        nuboTabs={nuboTabs}
        onNuboTabCloseById={(id) => setClosed((ids) => [...ids, id])}
        {...(width ? { panelWidthPreference: width.preference, onPanelWidthPreferenceChange: width.choose } : {})}
      />
    </div>
  );
}
