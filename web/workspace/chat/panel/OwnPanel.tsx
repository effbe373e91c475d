// The room type's own tab of the right panel. A customer's room shows the customer's profile; group rooms
// list their members; a system room shows its settings page; a personal room shows the user's own home;
// the team's room shows the team's administration; the task details come with their own page and until
// then name themselves.
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import type { ChatRoom } from '@/data/records';
import { getRoomDisplayName } from '@/data/records/room-model';
import type { RightPanelKind } from '../window/right-panel';
import { RoomCustomerProfile } from '@/workspace/customers/RoomCustomerProfile';
import { PersonalHome } from '@/workspace/home/PersonalHome';
import { GroupMembersPanel } from './GroupMembersPanel';
import { TeamHomePanel } from './TeamHomePanel';
import { profileShows, roomProfileApp, setRoomProfileApp, useMiniAppTabStore } from '../window/mini-app-tabs-store';
import { RoomMiniApp } from '../window/RoomMiniApp';
import { useRoomMiniApps } from '../window/use-room-mini-apps';

interface Props {
  kind: RightPanelKind;
  roomId: string;
  room: ChatRoom | undefined;
  /** The page of the team home to show ("settings" for the team's home page). */
  page?: string;
  /** The team home shows another of its pages; the page remembers it for the room. */
  onPageChange?(page: string): void;
  /** Closes the panel (the customer it showed is gone). */
  onClose?(): void;
}

export function OwnPanel({ kind, roomId, room, page, onPageChange, onClose }: Props) {
  const { t } = useTranslation('chat');
  // The customer profile shows the first of the room's profile mini-apps as a tab of its own.
  const profileApp = useRoomMiniApps(kind === 'customer' ? room : undefined).profile[0];
  // The app's tab is listed beside the details from the start; the details stay in front, unless the profile
  // was left on the app (the window comes back from another view): the app shows again then, its page kept.
  const profileSeed = useMemo(() => {
    if (!profileApp) return undefined;
    const tab = `extra:nubo:${profileApp.id}`;
    return { activeTabId: roomProfileApp(useMiniAppTabStore.getState(), roomId) === profileApp.id ? tab : 'details', tabIds: ['details', tab] };
  }, [profileApp, roomId]);
  if (kind === 'customer') {
    const app = profileApp && (
      <RoomMiniApp roomId={roomId} tab={{ appId: profileApp.id, placement: 'CustomerProfile' }} callbacks={{}}
        parking={{ page: `${roomId}:profile:${profileApp.id}`, keep: () => profileShows(roomId, profileApp.id) }} />
    );
    return <RoomCustomerProfile room={room} onClose={onClose} tabOrderSeed={profileSeed}
      extraTabs={profileApp ? [{ id: `nubo:${profileApp.id}`, label: profileApp.title, content: app }] : undefined}
      onExtraTabActivate={(id) => setRoomProfileApp(roomId, id?.startsWith('nubo:') ? id.slice('nubo:'.length) : null)} />;
  }
  if (kind === 'groupMembers') return <GroupMembersPanel roomId={roomId} room={room} />;
  if (kind === 'myHome') return <PersonalHome />;
  if (kind === 'teamHome') return <TeamHomePanel roomId={roomId} room={room} page={page} onPageChange={onPageChange} />;
  if (kind === 'systemSettings') {
    return (
      <section className="space-y-2 p-4" data-testid="right-panel-system">
        <h3 className="text-base font-semibold text-slate-800">{t('rightPanel.system.title', { roomName: getRoomDisplayName(room ?? null, t) })}</h3>
        <p className="text-sm text-slate-500">{t('rightPanel.system.description')}</p>
      </section>
    );
  }
  return (
    <div className="flex h-full items-center justify-center p-6 text-sm text-slate-500" data-testid={`right-panel-own-${kind}`} data-page={page}>
      {t(`rightPanel.tooltips.${kind}`)}
    </div>
  );
}
