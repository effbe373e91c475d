// The mini-apps a chat window shows as right-panel tabs: opened from the header, its overflow menu or a
// message's menu; each tab follows its app's title and unread state, and closes when the app closes. An app
// that keeps the close for itself (preventDefaultClose) is asked first and may stay. The tabs are kept by
// room (mini-app-tabs-store), so they are as they were when the window comes back on the screen; an app in
// a child webview is parked meanwhile, its page kept.
import { useCallback, useRef, type MutableRefObject } from 'react';
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import { closeWaitsForPage, type NuboAskClose } from '@/nubo/nubo-screen-host';
import type { NuboSendRequest } from '@/nubo/host/nubo-send';
import { useNuboCatalog } from '@/nubo/nubo-catalog-store';
import type { MiniAppTab } from '../panel/panel-tabs';
import { changeRoomMiniAppTabs, miniAppTabOpen, roomMiniAppTabs, useMiniAppTabStore } from './mini-app-tabs-store';
import { RoomMiniApp } from './RoomMiniApp';

export interface MiniAppTabs {
  tabs: readonly MiniAppTab[];
  open(app: NuboRuntimeItem, placement: string, message?: MiniAppTab['message']): void;
  /** The agent closes the tab: an app that asked for it is asked first. */
  requestClose(appId: string): void;
  render(appId: string): JSX.Element | null;
}

export function useMiniAppTabs(roomId: string, send: (request: NuboSendRequest) => Promise<unknown>): MiniAppTabs {
  const tabs = useMiniAppTabStore((state) => roomMiniAppTabs(state, roomId));
  const askers = useRef(new Map<string, MutableRefObject<NuboAskClose | null>>());
  const askerOf = (appId: string) => {
    let asker = askers.current.get(appId);
    if (!asker) askers.current.set(appId, (asker = { current: null }));
    return asker;
  };
  const update = useCallback((appId: string, patch: Partial<MiniAppTab>) =>
    changeRoomMiniAppTabs(roomId, (all) => all.map((t) => (t.appId === appId ? { ...t, ...patch } : t))), [roomId]);
  const close = useCallback((appId: string) => changeRoomMiniAppTabs(roomId, (all) => all.filter((t) => t.appId !== appId)), [roomId]);

  const open = useCallback((app: NuboRuntimeItem, placement: string, message?: MiniAppTab['message']) => {
    changeRoomMiniAppTabs(roomId, (all) => {
      const tab: MiniAppTab = { appId: app.id, title: app.title, placement, ...(message ? { message } : {}) };
      // A message's app opened again for another message takes that message.
      return all.some((t) => t.appId === app.id) ? all.map((t) => (t.appId === app.id ? { ...t, placement, message } : t)) : [...all, tab];
    });
    useNuboCatalog.getState().recordUsage(app.id);
  }, [roomId]);

  const requestClose = useCallback((appId: string) => {
    const app = useNuboCatalog.getState().items.find((item) => item.id === appId);
    if (closeWaitsForPage(app?.preventDefaultClose, askers.current.get(appId)?.current)) return;
    close(appId);
  }, [close]);

  const render = (appId: string) => {
    const tab = tabs.find((t) => t.appId === appId);
    if (!tab) return null;
    const page = `${roomId}:${appId}:${tab.message?.id ?? ''}`;
    return (
      <RoomMiniApp key={page} roomId={roomId} tab={tab} askCloseRef={askerOf(appId)}
        parking={{ page, keep: () => miniAppTabOpen(roomId, appId) }}
        callbacks={{
          onClose: () => close(appId),
          onTitleChange: (title) => update(appId, { title }),
          onUnreadChange: (unread) => update(appId, { unread }),
          onBadgeStateChange: (dot) => update(appId, { dot }),
          onSendMessage: (request) => send(request),
        }} />
    );
  };

  return { tabs, open, requestClose, render };
}
