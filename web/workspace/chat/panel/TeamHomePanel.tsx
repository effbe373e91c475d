// The team room's own tab of the right panel: the team's administration, with the room's profile mini-apps
// as tabs of their own (each closes until the panel opens again) and the panel's width button.
import { useContext, useMemo, useState } from 'react';
import type { ChatRoom } from '@/data/records';
import { TenantAdminView, type AdminHostTab } from '@/workspace/admin/TenantAdminView';
import { PanelWidthContext } from '../window/panel-width';
import { RoomMiniApp } from '../window/RoomMiniApp';
import { useRoomMiniApps } from '../window/use-room-mini-apps';

interface Props {
  roomId: string;
  room: ChatRoom | undefined;
  /** The page of the team home to show ("settings" for the team's home page). */
  page?: string;
}

export function TeamHomePanel({ roomId, room, page }: Props) {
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
        key={page ?? 'settings'}
        defaultActiveTab={page}
        rightPanelEmbedded
        nuboTabs={nuboTabs}
        onNuboTabCloseById={(id) => setClosed((ids) => [...ids, id])}
        {...(width ? { panelWidthPreference: width.preference, onPanelWidthPreferenceChange: width.choose } : {})}
      />
    </div>
  );
}
