// The left pane of the messages page: four tabs of rooms, the processing scope, pull to refresh,
// paging on scroll and the rows with their actions. Reads the chat store and calls its actions.
import * as ContextMenu from '@radix-ui/react-context-menu';
import { Search } from 'lucide-react';
import { cn } from '@/ui/cn';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { ChatRoom } from '@/data/records';
import { useChatStore } from '../chat/chat-store';
import { formatMessagePreview } from '../chat/previews';
import { getRoomDisplayName } from '@/data/records/room-model';
import { currentScopeSession } from '../chat/session-view';
import { contactInfoMapOf, memberInfoMapOf } from './employee-directory';
import { pullLabel } from './pull-to-refresh';
import { roomTimeText, rowAvatar, statusTagOf, unreadBadgeText } from './room-row-rules';
import { menuContentClass, menuItemClass, roomMenuEntries, type RoomRowAction } from './room-menu';
import type { OpenMenu, RoomRowView } from './RoomRow';
import { RoomRows, type ScrollFigures } from './RoomRows';
import {
  defaultScope, placeLists, tabHeaders, tabRooms, visibleRooms, type ListRole, type ListSources, type RoomListTab,
} from './room-tabs';
import { listScopeKey, processingScopeKey, readScopeHasMore, type ProcessingScope } from './scope-keys';
import { useEmployeeDirectory } from './use-employee-directory';
import { useListSession } from './use-list-session';
import { usePullToRefresh } from './use-pull-to-refresh';
import { useRoomListSync } from './use-room-list-sync';

const TAG = '[ChatRoomList]';
const LOAD_MORE_AT = 0.8;

export interface RoomListProps {
  onSelectRoom(roomId: string, options?: { expandRightPanel?: boolean }): void;
  activeRoomId?: string | null;
  /** The role used while the team context is not known yet. */
  role?: ListRole;
  /** Opens the global search in the page's left column. */
  onOpenGlobalSearch?(): void;
}

function useListSources(): ListSources & { status: string } {
  const rooms = useChatStore((s) => s.rooms);
  const robotRooms = useChatStore((s) => s.robotRooms);
  const lineGroupRooms = useChatStore((s) => s.lineGroupRooms);
  const processingScopeSnapshot = useChatStore((s) => s.processingScopeSnapshot);
  const processingTotalCount = useChatStore((s) => s.processingTotalCount);
  const lineGroupTotalCount = useChatStore((s) => s.lineGroupTotalCount);
  const status = useChatStore((s) => s.status);
  return useMemo(
    () => ({ rooms, robotRooms, lineGroupRooms, processingScopeSnapshot, processingTotalCount, lineGroupTotalCount, status }),
    [rooms, robotRooms, lineGroupRooms, processingScopeSnapshot, processingTotalCount, lineGroupTotalCount, status],
  );
}

function tabHasMore(tab: RoomListTab): boolean {
  const s = useChatStore.getState();
  const session = currentScopeSession();
  switch (tab) {
    case 'processing': {
      const scope: ProcessingScope = s.processingScopeSnapshot?.scope ?? 'all';
      return readScopeHasMore(s.processingHasMoreByScope, processingScopeKey(scope, session), s.processingHasMore);
    }
    case 'robot':
      return readScopeHasMore(s.robotHasMoreByScope, listScopeKey('robot', session), s.robotHasMore);
    case 'done':
      return readScopeHasMore(s.doneHasMoreByScope, listScopeKey('done', session), s.doneHasMore);
    case 'group':
      return readScopeHasMore(s.lineGroupHasMoreByScope, listScopeKey('lineGroup', session), s.lineGroupHasMore);
  }
}

function loadMore(tab: RoomListTab): Promise<void> {
  const s = useChatStore.getState();
  switch (tab) {
    case 'processing':
      return s.loadMoreProcessingRooms();
    case 'robot':
      return s.loadMoreRobotRooms();
    case 'done':
      return s.loadMoreDoneRooms();
    case 'group':
      return s.loadMoreLineGroupRooms();
  }
}

/** The clock the row times are told against; it moves every minute so "today" turns into "yesterday". */
function useMinuteClock(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(new Date()), 60_000);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

export function RoomList({ onSelectRoom, activeRoomId = null, role: fallbackRole = 'secretary', onOpenGlobalSearch }: RoomListProps) {
  const { t } = useTranslation('chat');
  const session = useListSession(fallbackRole);
  const { role, employeeId, scopeSignature } = session;
  const sources = useListSources();
  const [tab, setTab] = useState<RoomListTab>('processing');
  const [scope, setScope] = useState<ProcessingScope>(() => defaultScope(role, employeeId));
  const [menu, setMenu] = useState<{ roomId: string; kind: Exclude<OpenMenu, null> } | null>(null);
  const [directoryToken, setDirectoryToken] = useState(0);
  const now = useMinuteClock();
  const scrollRef = useRef<HTMLDivElement>(null);
  const tabRef = useRef(tab);
  tabRef.current = tab;
  const minePending = useRef(false);

  const refreshProcessing = useCallback(
    (nextScope: ProcessingScope, source: string) => {
      const mine = role === 'secretary' && nextScope === 'mine';
      if (mine && !employeeId) {
        minePending.current = true;
        return;
      }
      minePending.current = false;
      void useChatStore
        .getState()
        .refreshProcessingFromServer({ scope: nextScope, source, scopeSignature, ...(mine && employeeId ? { memberId: employeeId } : {}) })
        .catch((error: unknown) => console.warn(TAG, 'refresh processing failed', error));
    },
    [role, employeeId, scopeSignature],
  );

  // A newly known team and service number open on the processing tab.
  useEffect(() => {
    if (scopeSignature) setTab('processing');
  }, [scopeSignature]);

  // Another role or employee: the scope returns to its default and the processing tab reloads.
  useEffect(() => {
    const next = defaultScope(role, employeeId);
    setScope(next);
    if (tabRef.current !== 'processing') return;
    refreshProcessing(next, minePending.current && employeeId ? 'chatroom-list-mine-member-ready' : 'chatroom-list-processing-tab-init');
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a change of who is looking starts this, not a new callback for the same person.
  }, [role, employeeId]);

  const chooseScope = (next: ProcessingScope) => {
    if (next === scope) return;
    setScope(next);
    if (tab === 'processing') refreshProcessing(next, 'chatroom-list-processing-scope-switch');
  };

  const reloadDirectory = useCallback(() => setDirectoryToken((n) => n + 1), []);
  useRoomListSync(reloadDirectory);

  const lists = useMemo(() => placeLists(sources, session.place), [sources, session.place]);
  const viewer = useMemo(() => ({ role, scope }), [role, scope]);
  const shown = useMemo(() => visibleRooms(tab, lists, sources, viewer), [tab, lists, sources, viewer]);
  const headers = useMemo(() => tabHeaders(lists, sources), [lists, sources]);
  const directory = useEmployeeDirectory(shown, session.place.serviceNumberId ?? undefined, directoryToken);

  // Rows are built only when drawn, and each room's row once per room copy and context.
  const viewOf = useMemo(() => {
    const cache = new WeakMap<ChatRoom, RoomRowView>();
    const ownIds = new Set([employeeId, session.accountId].filter((id): id is string => !!id));
    const viewerIds = { employeeId, accountId: session.accountId };
    return (room: ChatRoom): RoomRowView => {
      const held = cache.get(room);
      if (held) return held;
      const title = getRoomDisplayName(room, t);
      const view: RoomRowView = {
        room,
        title,
        preview: formatMessagePreview(room, {
          t,
          currentUserId: employeeId ?? session.accountId ?? undefined,
          currentUserIds: ownIds,
          currentUserName: session.userName,
          memberInfoMap: memberInfoMapOf(room.members),
          contactInfoMap: contactInfoMapOf(directory.contactsByRoom[room.id]),
          employeeDirectory: directory.employees,
        }),
        time: roomTimeText(room, now, t),
        badge: unreadBadgeText(room),
        avatar: rowAvatar(room, title, session.teamAvatar),
        tag: statusTagOf(room, tab, viewerIds, directory.employees),
      };
      cache.set(room, view);
      return view;
    };
  }, [t, employeeId, session.accountId, session.userName, session.teamAvatar, directory, now, tab]);

  // Paging follows the virtualiser's own scroll figures, after it has drawn: asking the element for
  // its heights in every scroll event would force a layout in the middle of drawing the next rows.
  const onScrolled = useCallback(({ offset, viewHeight, totalHeight }: ScrollFigures) => {
    const current = tabRef.current;
    if (offset <= 0 || useChatStore.getState().status !== 'success') return;
    if (offset + viewHeight < totalHeight * LOAD_MORE_AT || !tabHasMore(current)) return;
    void loadMore(current).catch((error: unknown) => console.warn(TAG, 'load more failed', { tab: current, error }));
  }, []);

  const pull = usePullToRefresh({
    atTop: () => (scrollRef.current?.scrollTop ?? 0) <= 0,
    menuOpen: menu !== null,
    refresh: () => useChatStore.getState().refreshFromServer({ source: 'chatroom-list-pull-to-refresh' }),
  });

  const select = useCallback(
    (roomId: string, expandRightPanel: boolean) => {
      onSelectRoom(roomId, { expandRightPanel });
      useChatStore.getState().setActiveWindow(roomId);
    },
    [onSelectRoom],
  );

  const onMenuOpenChange = useCallback((roomId: string, open: boolean) => {
    setMenu((current) => (open ? { roomId, kind: 'more' } : current?.roomId === roomId ? null : current));
  }, []);
  const contextRoom = menu?.kind === 'context' ? shown.find((room) => room.id === menu.roomId) ?? null : null;

  const onAction = useCallback(
    (room: ChatRoom, action: RoomRowAction) => {
      const store = useChatStore.getState();
      if (action === 'pin') return store.togglePinned(room.id);
      if (action === 'markRead') {
        void store.markRoomAsRead(room.id).catch((error: unknown) => console.warn(TAG, 'mark read failed', { roomId: room.id, error }));
        return;
      }
      const flag = action === 'favorite' ? 'isFavorite' : 'isVip';
      const next = !room[flag];
      const texts =
        action === 'favorite'
          ? next ? ['favoriteAdded', 'favoriteAddFailed'] : ['favoriteRemoved', 'favoriteRemoveFailed']
          : next ? ['vipAdded', 'vipAddFailed'] : ['vipRemoved', 'vipRemoveFailed'];
      const toggle = action === 'favorite' ? store.toggleFavorite : store.toggleVip;
      void toggle(room.id, next).then(
        () => {
          // The store changes nothing for a room it cannot name a customer for; that is no success.
          const after = useChatStore.getState().rooms.find((r) => r.id === room.id) ?? useChatStore.getState().robotRooms.find((r) => r.id === room.id);
          if (after && !!after[flag] === next) toast.success(t(`list.toasts.${texts[0]}`));
          else toast.error(t(`list.toasts.${texts[1]}`));
        },
        (error: unknown) => {
          console.warn(TAG, `${action} failed`, { roomId: room.id, error });
          toast.error(t(`list.toasts.${texts[1]}`));
        },
      );
    },
    [t],
  );

  const noRoomsHeld = sources.rooms.length === 0 && sources.robotRooms.length === 0 && sources.lineGroupRooms.length === 0;
  const starting = (sources.status === 'idle' || sources.status === 'loading') && noRoomsHeld;
  const tabStillLoading = shown.length === 0 && tabRooms(tab, lists).some((room) => room.hydrationStatus === 'loading');

  return (
    <div className="flex h-full min-h-0 flex-col bg-white" data-testid="room-list">
      <div className="flex items-center gap-2 px-3 pt-3" data-testid="room-list-scope">
        {role === 'owner' ? (
          <span className="text-sm font-medium text-slate-700">{t('list.scope.all')}</span>
        ) : (
          (['all', 'mine'] as const).map((value) => (
            <button
              key={value}
              type="button"
              className={cn('rounded-full px-3 py-1 text-xs', scope === value ? 'bg-slate-900 text-white' : 'bg-slate-100 text-slate-600')}
              aria-pressed={scope === value}
              data-testid={`room-list-scope-${value}`}
              onClick={() => chooseScope(value)}
            >
              {t(`list.scope.${value}`)}
            </button>
          ))
        )}
        {onOpenGlobalSearch ? (
          <button
            type="button"
            aria-label={t('list.search')}
            title={t('list.search')}
            className="ml-auto rounded-md p-1.5 text-slate-500 hover:bg-slate-100 hover:text-slate-800"
            onClick={onOpenGlobalSearch}
            data-testid="room-list-search"
          >
            <Search className="size-4" />
          </button>
        ) : null}
      </div>
      <div role="tablist" className="flex border-b border-slate-200 px-1" data-testid="room-list-tabs">
        {headers.map((header) => (
          <button
            key={header.tab}
            role="tab"
            type="button"
            aria-selected={tab === header.tab}
            className={cn(
              // Each tab takes the width of its label and count first, on one line, and shares what is left.
              'relative flex flex-auto items-center justify-center gap-1 whitespace-nowrap px-1 py-2 text-xs',
              tab === header.tab ? 'border-b-2 border-sky-600 font-semibold text-sky-700' : 'text-slate-500',
            )}
            data-testid={`room-list-tab-${header.tab}`}
            onClick={() => setTab(header.tab)}
          >
            {header.tab === 'group' ? <span className="rounded bg-green-500 px-0.5 text-[9px] font-bold leading-3 text-white">LINE</span> : null}
            <span>{t(`list.tabs.${header.tab}`)}</span>
            {header.count !== null ? <span data-testid={`room-list-tab-${header.tab}-count`}>({header.count})</span> : null}
            {header.dot ? <span className="absolute right-1 top-1.5 size-1.5 rounded-full bg-red-500" data-testid={`room-list-tab-${header.tab}-dot`} /> : null}
          </button>
        ))}
      </div>
      {starting ? (
        <div className="flex flex-1 items-center justify-center text-sm text-slate-400" data-testid="room-list-loading">{t('list.loading')}</div>
      ) : (
        <div className="relative min-h-0 flex-1">
          {pull.distance > 0 || pull.refreshing ? (
            <div
              className="flex items-end justify-center overflow-hidden pb-2 text-xs text-slate-500"
              style={{ height: pull.refreshing ? 40 : pull.distance }}
              data-testid="room-list-pull"
            >
              {t(pullLabel(pull.distance, pull.refreshing))}
            </div>
          ) : null}
          <ContextMenu.Root onOpenChange={(open) => !open && setMenu(null)}>
            <ContextMenu.Trigger asChild>
              <div
                ref={scrollRef}
                className="h-full overflow-y-auto overscroll-contain"
                data-testid="room-list-scroll"
                onContextMenu={(event) => {
                  const roomId = (event.target as HTMLElement).closest<HTMLElement>('[data-room-id]')?.dataset.roomId;
                  // Outside a row there is nothing to act on: no menu.
                  if (!roomId) return event.preventDefault();
                  setMenu({ roomId, kind: 'context' });
                }}
                {...pull.handlers}
              >
                {shown.length === 0 ? (
                  <div className="py-10 text-center text-sm text-slate-400" data-testid="room-list-empty">
                    {tabStillLoading ? t('list.loadingShort') : t('list.empty')}
                  </div>
                ) : (
                  <RoomRows
                    scrollRef={scrollRef}
                    rooms={shown}
                    viewOf={viewOf}
                    activeRoomId={activeRoomId}
                    menu={menu}
                    onMenuOpenChange={onMenuOpenChange}
                    onSelect={select}
                    onAction={onAction}
                    t={t}
                    onScrolled={onScrolled}
                  />
                )}
              </div>
            </ContextMenu.Trigger>
            <ContextMenu.Portal>
              <ContextMenu.Content className={menuContentClass}>
                {contextRoom
                  ? roomMenuEntries(contextRoom, t).map((entry) => (
                      <ContextMenu.Item key={entry.action} className={menuItemClass} data-testid={`room-list-context-${entry.action}`} onSelect={() => onAction(contextRoom, entry.action)}>
                        {entry.label}
                      </ContextMenu.Item>
                    ))
                  : null}
              </ContextMenu.Content>
            </ContextMenu.Portal>
          </ContextMenu.Root>
        </div>
      )}
    </div>
  );
}
