// The mini-apps a chat window shows as right-panel tabs: opened from the header, its overflow menu or a
// message's menu; each tab follows its app's title and unread state, and closes when the app closes. An app
// that keeps the close for itself (preventDefaultClose) is asked first and may stay.
import { useCallback, useRef, useState, type MutableRefObject } from 'react';
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import { closeWaitsForPage, type NuboAskClose } from '@/nubo/nubo-screen-host';
import type { NuboSendRequest } from '@/nubo/host/nubo-send';
import { useNuboCatalog } from '@/nubo/nubo-catalog-store';
import type { MiniAppTab } from '../panel/panel-tabs';
import { RoomMiniApp } from './RoomMiniApp';

export interface MiniAppTabs {
  tabs: MiniAppTab[];
  open(app: NuboRuntimeItem, placement: string, message?: MiniAppTab['message']): void;
  /** The agent closes the tab: an app that asked for it is asked first. */
  requestClose(appId: string): void;
  render(appId: string): JSX.Element | null;
}

export function useMiniAppTabs(roomId: string, send: (request: NuboSendRequest) => Promise<unknown>): MiniAppTabs {
  const [tabs, setTabs] = useState<MiniAppTab[]>([]);
  const askers = useRef(new Map<string, MutableRefObject<NuboAskClose | null>>());
  const askerOf = (appId: string) => {
    let asker = askers.current.get(appId);
    if (!asker) askers.current.set(appId, (asker = { current: null }));
    return asker;
  };
  const update = useCallback((appId: string, patch: Partial<MiniAppTab>) => setTabs((all) => all.map((t) => (t.appId === appId ? { ...t, ...patch } : t))), []);
  const close = useCallback((appId: string) => setTabs((all) => all.filter((t) => t.appId !== appId)), []);

  const open = useCallback((app: NuboRuntimeItem, placement: string, message?: MiniAppTab['message']) => {
    setTabs((all) => {
      const tab: MiniAppTab = { appId: app.id, title: app.title, placement, ...(message ? { message } : {}) };
      // A message's app opened again for another message takes that message.
      return all.some((t) => t.appId === app.id) ? all.map((t) => (t.appId === app.id ? { ...t, placement, message } : t)) : [...all, tab];
    });
    useNuboCatalog.getState().recordUsage(app.id);
  }, []);

  const requestClose = useCallback((appId: string) => {
    const app = useNuboCatalog.getState().items.find((item) => item.id === appId);
    if (closeWaitsForPage(app?.preventDefaultClose, askers.current.get(appId)?.current)) return;
    close(appId);
  }, [close]);

  const render = (appId: string) => {
    const tab = tabs.find((t) => t.appId === appId);
    if (!tab) return null;
    return (
      <RoomMiniApp key={`${appId}:${tab.message?.id ?? ''}`} roomId={roomId} tab={tab} askCloseRef={askerOf(appId)}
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
