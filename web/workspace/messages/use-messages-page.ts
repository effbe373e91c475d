// The messages page's own state beside the store: which rooms it shows (most recent first), which
// is active, which window has its right panel open, the panel tab each room was left on, and the
// layout remembered while a panel forces one window. Every way of opening a room goes through here: the room list, search hits, the
// shell's requests and the store itself (a notification click).
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useAuthStore } from '@/auth/auth-store';
import type { ChatRoom } from '@/data/records';
import { useChatStore } from '@/workspace/chat/chat-store';
import { isPersonalRoom, isTeamRoom } from '@/data/records/room-model';
import { findHeldRoom, heldRoomList } from '@/workspace/chat/session-rules';
import { collapseOnShrink, isTaskRoomId, MOST_WINDOWS, windowCapacity } from './layout-rules';
import { useMainWindowFitsPanel } from './use-main-window-size';
import { searchHitKey, TEAM_HOME_PAGE, type MessagesOpenRequest, type PendingSearchHit } from './open-requests';
import { keepPanels, recalledPanels, type RememberedLayout } from './panel-memory';
import { sameMessagesViewState, type MessagesViewState } from './view-state';

const TAG = '[MessagesView]';

/** What the application shell gives the messages page. */
export interface MessagesViewProps {
  persistedState: MessagesViewState | null;
  onStateChange(state: MessagesViewState): void;
  openRequest?: MessagesOpenRequest | null;
  onOpenRequestHandled?: () => void;
  pendingSearchHit?: PendingSearchHit | null;
  onSearchHitHandled?: () => void;
}

export type MessagesPageInput = MessagesViewProps & { hostWidth: number | null };

const chat = () => useChatStore.getState();

function nonTaskOpenWindows(): string[] {
  const s = chat();
  return s.openWindows.filter((id) => !isTaskRoomId(id, findHeldRoom(s, id)));
}

const sameIds = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((id, i) => id === b[i]);

/** The team room of the team current when it is picked: right after a switch the store may still hold the previous team's rooms. */
function currentTeamRoom(rooms: ChatRoom[]): string | undefined {
  const team = useAuthStore.getState().tenantContext?.currentTenantId;
  return rooms.find((r) => isTeamRoom(r) && (!r.tenantId || !team || r.tenantId === team))?.id;
}

/** Whether a request for the team room opens its panel, and on which tab (the home page asks for its "settings" page). */
const teamRoomRequest = (request: Extract<MessagesOpenRequest, { kind: 'tenant' | 'home' }>) =>
  request.kind === 'home' ? { expand: true, tab: TEAM_HOME_PAGE } : { expand: request.expandPanel, tab: request.tab };

/** The room a request shows when the store holds it already, with its panel and the panel's tab. */
function heldTarget(request: MessagesOpenRequest): { roomId: string; expand: boolean; tab?: string; setsTab: boolean } | null {
  if (request.kind === 'self') return null;
  if (request.kind === 'customer') return { roomId: request.roomId, expand: request.expandPanel, setsTab: false };
  const roomId = currentTeamRoom(heldRoomList(chat()));
  return roomId ? { roomId, ...teamRoomRequest(request), setsTab: true } : null;
}

function openFailed(roomId: string) {
  return (error: unknown) => console.warn(TAG, 'chat room open failed after optimistic commit', { roomId, error });
}

export function useMessagesPage(input: MessagesPageInput) {
  const { persistedState, hostWidth } = input;
  const restoring = (persistedState?.openRoomIds.length ?? 0) > 0;
  const [visibleIds, setVisibleIds] = useState<string[]>(() => (restoring ? persistedState!.openRoomIds : nonTaskOpenWindows()));
  const [activeId, setActiveId] = useState<string | null>(() => {
    if (restoring) return persistedState!.activeRoomId && persistedState!.openRoomIds.includes(persistedState!.activeRoomId) ? persistedState!.activeRoomId : persistedState!.openRoomIds[0]!;
    return chat().activeWindowId;
  });
  const tenantId = useAuthStore((s) => s.tenantContext?.currentTenantId ?? null);
  // These three outlive the page while the agent is on another view (panel-memory).
  const [panelRoomId, setPanelRoomId] = useState<string | null>(() => recalledPanels(tenantId).panelRoomId);
  // The right-panel tab per room, kept while its window stays open so the panel comes back on it.
  const [panelTabs, setPanelTabs] = useState<Readonly<Record<string, string>>>(() => recalledPanels(tenantId).panelTabs);
  // The layout before a right panel forced one window; restored when the panel closes.
  const [layout, setLayout] = useState<RememberedLayout | null>(() => recalledPanels(tenantId).layout);
  const remembered = useRef(layout);
  const remember = (next: RememberedLayout | null) => {
    remembered.current = next;
    setLayout(next);
  };
  const layoutRemembered = layout !== null;
  useEffect(() => keepPanels(tenantId, { panelRoomId, panelTabs, layout }), [tenantId, panelRoomId, panelTabs, layout]);
  const setPanelTab = useCallback((roomId: string, tab: string | undefined) => {
    setPanelTabs((tabs) => {
      if (tabs[roomId] === tab) return tabs;
      const { [roomId]: _dropped, ...rest } = tabs;
      return tab === undefined ? rest : { ...rest, [roomId]: tab };
    });
  }, []);
  const mode = useChatStore((s) => s.layoutMode);
  const storeWindows = useChatStore((s) => s.openWindows);
  const storeActive = useChatStore((s) => s.activeWindowId);
  const status = useChatStore((s) => s.status);
  const personRoomId = useAuthStore((s) => s.authContext?.account.personRoomId ?? null);

  // Every change of what the page shows goes through `show`, which keeps this current at once; a
  // render caused by the store may come before React has applied the page's own state.
  const latest = useRef({ visibleIds, activeId, input });
  latest.current.input = input;
  const cleared = useRef<string[] | null>(null);

  const capacity = windowCapacity(hostWidth);
  const cutTo = hostWidth ? capacity : MOST_WINDOWS;

  // The same rooms shown again keep their list, so nothing below is drawn again for them.
  const show = useCallback((ids: string[], active: string | null) => {
    const next = sameIds(latest.current.visibleIds, ids) ? latest.current.visibleIds : ids;
    latest.current.visibleIds = next;
    latest.current.activeId = active;
    setVisibleIds(next);
    setActiveId(active);
  }, []);

  // A request whose room the store holds is drawn in the render that brings it (the route change): the room
  // and its panel mount in one pass instead of after the page has been drawn once without them. The store's
  // windows and the room's reading follow in the request's effect below, which finds the page showing it.
  const [drawnRequest, setDrawnRequest] = useState<MessagesOpenRequest | null>(null);
  const request = input.openRequest ?? null;
  if (request !== drawnRequest) {
    setDrawnRequest(request);
    const target = request ? heldTarget(request) : null;
    if (target) {
      const { roomId, expand, tab, setsTab } = target;
      show([roomId], roomId);
      setPanelRoomId(expand ? roomId : null);
      if (setsTab) setPanelTab(roomId, tab);
    }
  }

  /** The room as the only window, in the store and on the page. */
  const showAlone = useCallback((roomId: string) => {
    const s = chat();
    for (const other of s.openWindows) if (other !== roomId) s.closeWindow(other);
    show([roomId], roomId);
  }, [show]);

  // First render with a stored state: the page, the store's windows and the mode come from it, and
  // the rooms are loaded again.
  useLayoutEffect(() => {
    if (!persistedState) return;
    const s = chat();
    s.setLayoutMode(persistedState.layoutMode);
    if (!restoring) return;
    const ids = persistedState.openRoomIds;
    s.replaceWindows(ids);
    if (activeId) s.setActiveWindow(activeId);
    for (const id of ids.slice(0, MOST_WINDOWS)) {
      void s.refreshRoom(id);
      void s.loadRoomMessages(id);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only the state the page started with is restored; later changes come from the page itself.
  }, []);

  // The shell emptied the stored state (a team switch): everything the page showed goes.
  const previousPersisted = useRef(persistedState);
  useEffect(() => {
    const before = previousPersisted.current;
    previousPersisted.current = persistedState;
    if (!persistedState || !before?.openRoomIds.length || persistedState.openRoomIds.length) return;
    if (!latest.current.visibleIds.length) return;
    show([], null);
    setPanelRoomId(null);
    setPanelTabs({});
    remember(null);
    chat().replaceWindows([]);
    chat().setLayoutMode(persistedState.layoutMode);
  }, [persistedState, show]);

  // The shell learns every change of what the page shows.
  const reported = useRef<MessagesViewState | null>(persistedState);
  useEffect(() => {
    const state: MessagesViewState = { openRoomIds: visibleIds, activeRoomId: activeId, layoutMode: chat().layoutMode };
    if (sameMessagesViewState(state, reported.current)) return;
    reported.current = state;
    latest.current.input.onStateChange(state);
  }, [visibleIds, activeId, mode]);

  // Another team: no window of the old one stays. The windows shown belong to the team they were opened
  // in; from the first render in another team none of them shows, so none asks the new team for its room.
  const [windowsTeam, setWindowsTeam] = useState(tenantId);
  const previousTenant = useRef(tenantId);
  useEffect(() => {
    const before = previousTenant.current;
    previousTenant.current = tenantId;
    setWindowsTeam(tenantId);
    if (!before || !tenantId || before === tenantId) return;
    console.warn(TAG, 'tenant selection reset messages view state', { from: before, to: tenantId });
    chat().replaceWindows([]);
    chat().setLayoutMode('multi');
    show([], null);
    setPanelRoomId(null);
    setPanelTabs({});
    remember(null);
  }, [tenantId, show]);

  useEffect(() => {
    if (status === 'idle') void chat().loadRooms({ silent: true, source: 'messages-view-idle-fallback' });
  }, [status]);

  // The page follows the store: with nothing shown it adopts the store's windows (unless they are
  // the ones it just cleared), and a room the store opened by itself comes to the front.
  const previousStoreWindows = useRef(storeWindows);
  useEffect(() => {
    const before = previousStoreWindows.current;
    previousStoreWindows.current = storeWindows;
    const { visibleIds: shown } = latest.current;
    const open = nonTaskOpenWindows();
    if (!shown.length) {
      if (!open.length || (cleared.current && sameIds(open, cleared.current))) return;
      cleared.current = null;
      const active = chat().activeWindowId;
      show(open, active && open.includes(active) ? active : open[0]!);
      return;
    }
    const added = open.filter((id) => !before.includes(id) && !shown.includes(id));
    if (added.length) show([...added, ...shown].slice(0, cutTo), added[0]!);
  }, [storeWindows, cutTo, show]);

  // A window the store makes active while the page has no room for it (a merge target, say, among
  // windows already open) comes to the front instead of staying active out of sight.
  useEffect(() => {
    const { visibleIds: shown } = latest.current;
    if (!storeActive || !shown.length || shown.includes(storeActive) || !nonTaskOpenWindows().includes(storeActive)) return;
    show([storeActive, ...shown].slice(0, cutTo), storeActive);
  }, [storeActive, cutTo, show]);

  // The window shrank: more rooms than now fit collapse to the active one.
  const previousCapacity = useRef(capacity);
  useEffect(() => {
    const before = previousCapacity.current;
    previousCapacity.current = capacity;
    const { visibleIds: shown, activeId: active } = latest.current;
    const keep = collapseOnShrink({ previousCapacity: before, capacity, rightPanelOpen: panelRoomId !== null, layoutRemembered, visibleIds: shown, activeId: active });
    if (!keep) return;
    show([keep], keep);
    chat().replaceWindows([keep]);
  }, [capacity, panelRoomId, layoutRemembered, show]);

  // The layout is remembered for one panel: once that panel went another way than its own close (another
  // room chosen in the list, a request showing another room), what the agent chose since stands, and closing
  // a later panel must not bring back the rooms left before.
  useEffect(() => {
    if (remembered.current && remembered.current.roomId !== panelRoomId) remember(null);
  }, [panelRoomId]);

  useMainWindowFitsPanel(panelRoomId !== null);

  const selectRoom = useCallback((roomId: string, options: { expandRightPanel?: boolean } = {}) => {
    const s = chat();
    const expand = !!options.expandRightPanel;
    const alone = s.layoutMode === 'single' || expand || capacity <= 1;
    console.info(TAG, 'chat room selected', { roomId, layoutMode: s.layoutMode, expand, capacity });
    if (alone) showAlone(roomId);
    else show([roomId, ...latest.current.visibleIds.filter((id) => id !== roomId)].slice(0, cutTo), roomId);
    setPanelRoomId(expand ? roomId : null);
    // Opening makes the room the store's active window and checks a service room once.
    s.openWindow(roomId)
      .then(() => console.info(TAG, 'chat room open resolved', { roomId }))
      .catch(openFailed(roomId));
  }, [capacity, cutTo, show, showAlone]);

  const activate = useCallback((roomId: string) => {
    setActiveId(roomId);
    latest.current.activeId = roomId;
    void chat().activateWindow(roomId).catch(openFailed(roomId));
  }, []);

  const setRightPanel = useCallback((roomId: string, open: boolean) => {
    const s = chat();
    if (open) {
      const { visibleIds: shown, activeId: active } = latest.current;
      if (remembered.current?.roomId !== roomId) remember({ roomId, visibleIds: shown, activeId: active, mode: s.layoutMode });
      for (const other of s.openWindows) {
        if (other === roomId) continue;
        console.info(TAG, 'closing other chat window because right panel opened', { roomId, other });
        s.closeWindow(other);
      }
      show([roomId], roomId);
      setPanelRoomId(roomId);
      void s.activateWindow(roomId).catch(openFailed(roomId));
      return;
    }
    setPanelRoomId((current) => (current === roomId ? null : current));
    const earlier = remembered.current;
    if (!earlier) return;
    remember(null);
    s.setLayoutMode(earlier.mode);
    s.replaceWindows(earlier.visibleIds);
    const active = earlier.activeId && earlier.visibleIds.includes(earlier.activeId) ? earlier.activeId : earlier.visibleIds[0] ?? null;
    show(earlier.visibleIds, active);
    if (active) {
      s.setActiveWindow(null);
      void s.activateWindow(active).catch(openFailed(active));
    }
  }, [show]);

  const closeRoom = useCallback((roomId: string) => {
    setPanelRoomId((current) => (current === roomId ? null : current));
    setPanelTab(roomId, undefined);
    const { visibleIds: shown, activeId: active } = latest.current;
    const rest = shown.filter((id) => id !== roomId);
    show(rest, active === roomId ? rest[0] ?? null : active);
    if (!rest.length) {
      cleared.current = nonTaskOpenWindows();
      chat().replaceWindows([]);
    }
  }, [show, setPanelTab]);

  // Requests of the shell: a customer's room, my own room, the team room or its home page. Each shows
  // its room alone; none changes the layout mode, which is the user's choice and shared with the
  // task views: a team chat opened by itself at every sign-in would otherwise leave the user in
  // single view for good.
  const handledRequest = useRef<MessagesOpenRequest | null>(null);
  useEffect(() => {
    const request = input.openRequest;
    if (!request || handledRequest.current === request) return;
    handledRequest.current = request;
    // Only the request still in the address leaves it: a newer one that came while this one opened
    // its room is the user's latest choice and must be read before its keys go.
    const done = () => {
      if (latest.current.input.openRequest === request) latest.current.input.onOpenRequestHandled?.();
    };
    if (request.kind === 'customer') {
      const { roomId, expandPanel } = request;
      showAlone(roomId);
      setPanelRoomId(expandPanel ? roomId : null);
      chat().openWindow(roomId)
        .then(() => {
          const still = handledRequest.current === request && latest.current.visibleIds.includes(roomId) && chat().openWindows.includes(roomId);
          if (still) return chat().activateWindow(roomId);
          return undefined;
        })
        .catch(openFailed(roomId));
      void chat().loadRooms({ silent: true, source: 'messages-view-open-customer-chat-room' });
      done();
      return;
    }
    if (request.kind === 'self') {
      if (!personRoomId) {
        done();
        return;
      }
      chat().replaceWindows([]);
      show([], null);
      void openFixedRoom('messages-view-open-my-chat-room', (rooms) => personRoomId || rooms.find((r) => isPersonalRoom(r))?.id, true).finally(done);
      return;
    }
    const { expand, tab } = teamRoomRequest(request);
    // The team room's panel opens on the requested tab.
    const withTab = (roomId: string) => setPanelTab(roomId, tab);
    void openFixedRoom('messages-view-open-tenant-chat-room', currentTeamRoom, expand, withTab).finally(done);

    async function openFixedRoom(source: string, pick: (rooms: ChatRoom[]) => string | undefined, expandPanel: boolean, beforeShown?: (roomId: string) => void) {
      const showRoom = (roomId: string) => {
        beforeShown?.(roomId);
        showAlone(roomId);
        setPanelRoomId(expandPanel ? roomId : null);
        return chat().openWindow(roomId).catch(openFailed(roomId));
      };
      // A room the store already holds (listed, or held for a window beyond the loaded pages of a large
      // list) shows at once; the rooms are read again once it is open, so a long list does not hold it up.
      const known = pick(heldRoomList(chat()));
      if (known) {
        await showRoom(known);
        void chat().loadRooms({ silent: true, source });
        return;
      }
      const shownBefore = latest.current.visibleIds;
      await chat().loadRooms({ silent: true, source });
      // The user opened something else while the rooms loaded (or a newer request came): the latest choice stays.
      if (handledRequest.current !== request || latest.current.visibleIds !== shownBefore) {
        console.info(TAG, 'fixed room open superseded', { source });
        return;
      }
      const roomId = pick(heldRoomList(chat()));
      if (!roomId) {
        console.warn(TAG, 'open tenant chat room skipped: room not found', { source });
        return;
      }
      await showRoom(roomId);
    }
  }, [input.openRequest, personRoomId, show, showAlone, setPanelTab]);

  // A search hit: the room opens at the message, which is highlighted.
  const lastHit = useRef<string | null>(null);
  useEffect(() => {
    const hit = input.pendingSearchHit;
    if (!hit || lastHit.current === searchHitKey(hit)) return;
    lastHit.current = searchHitKey(hit);
    const { roomId, messageId, sequence } = hit;
    if (chat().layoutMode === 'single' || capacity <= 1) showAlone(roomId);
    else show([roomId, ...latest.current.visibleIds.filter((id) => id !== roomId)].slice(0, cutTo), roomId);
    void (async () => {
      try {
        await chat().activateWindow(roomId);
        await chat().openWindow(roomId);
        if (typeof sequence === 'number' && Number.isFinite(sequence)) await chat().loadMessagesAroundSequence(roomId, { sequence, messageId });
        chat().setHighlightedMessage(roomId, messageId);
      } catch (error) {
        openFailed(roomId)(error);
      } finally {
        latest.current.input.onSearchHitHandled?.();
      }
    })();
  }, [input.pendingSearchHit, capacity, cutTo, show, showAlone]);

  const otherTeam = !!windowsTeam && !!tenantId && windowsTeam !== tenantId;
  return { visibleIds: otherTeam ? [] : visibleIds, activeId: otherTeam ? null : activeId, panelRoomId, panelTabs, capacity, selectRoom, activate, setRightPanel, setPanelTab, closeRoom };
}
