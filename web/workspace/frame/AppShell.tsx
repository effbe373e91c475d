// The signed-in frame: the sidebar at the left, the view of the route beside it, the team panel and
// the media preview.
// While mounted it keeps the chat store's real-time feed running, applies the account's desktop
// preferences whenever the account changes, and keeps the sidebar's badges current.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import { useAuthStore } from '@/auth/auth-store';
import { applyDesktopPreferences } from '@/desktop/settings/apply-preferences';
import { useChatStore } from '@/workspace/chat/chat-store';
import { MediaPreviewDialog } from '@/workspace/chat/media';
import { CustomersView } from '@/workspace/customers/CustomersView';
import { resetClientCategoryCache } from '@/workspace/customers/customers-store';
import { StoredMessagesView } from '@/workspace/messages/StoredMessagesView';
import { TasksView } from '@/workspace/tasks/TasksView';
import { messagesViewStateKey, readMessagesViewState, readSharedLayoutMode } from '@/workspace/messages/view-state';
import { pageUpdateChecker } from '@/desktop/update/update-checker';
import { DbInspectorView } from '@/workspace/devtools/DbInspectorView';
import { MyProfileView } from '@/workspace/profile/MyProfileView';
import { TodosView } from '@/workspace/todos/TodosView';
import { NuboAppView } from '@/workspace/nubo/NuboAppView';
import { NuboPopupLayer } from '@/workspace/nubo/NuboPopupLayer';
import { prefetchAdminPanel } from '@/workspace/admin/service-members';
import {
  hasMessagesQuery, isAddressNow, messagesOpenRequest, navigationTarget, viewOfPath, VIEW_QUERY_KEYS, withoutKeys, type NavigationParams, type ViewKey,
} from './routes';
import { cleanOfflineCachesForTeam } from './offline-clean';
import { logoutFromWorkspace } from './session-actions';
import { Sidebar } from './Sidebar';
import { roleInTeam } from './sidebar-rules';
import { useSidebarStore } from './sidebar-store';
import { readUnreadTotalsAgain } from './unread-totals';
import { ROOM_READ_EVENT } from '@/data/sync/events';
import { readTeamSettings } from './team-settings';
import { switchTeam } from './team-switch';
import { useFrameSearch } from './use-frame-search';
import { workspaceTeamSwitchDeps } from './team-switch-wiring';
import { TeamSwitcherDrawer } from './TeamSwitcherDrawer';
import { UpdateDialog } from './UpdateDialog';
import { useStorageNotices } from './use-storage-notices';
import { useOnline } from './use-online';
import { accountKeyOf, emptyTaskViewState, readTaskViewState, taskStateWithMode, writeTaskViewState, type LayoutMode, type TaskViewState } from './view-state';
import { layer } from '@/ui/layers';
import { cn } from '@/ui/cn';

const DIAGNOSTICS_TAG = '[AppShellDiagnostics]';
export const SIDEBAR_UNREAD_UPDATED = 'kova:sidebar-unread-updated';
export const DATA_SYNC_COMPLETE = 'kova:data-sync-complete';

let diagnosticsWritten = false;

function writeViewportDiagnostics(): void {
  if (diagnosticsWritten) return;
  diagnosticsWritten = true;
  const root = document.documentElement;
  console.info(DIAGNOSTICS_TAG, 'viewport diagnostics', {
    inner: { width: window.innerWidth, height: window.innerHeight },
    outer: { width: window.outerWidth, height: window.outerHeight },
    client: { width: root.clientWidth, height: root.clientHeight },
    visualViewport: window.visualViewport ? { width: window.visualViewport.width, height: window.visualViewport.height } : null,
    devicePixelRatio: window.devicePixelRatio,
  });
}

/** The sidebar's data follows the team and the unread announcements of the chat workspace. */
function useSidebarFeed(teamId: string | null): void {
  const previousTeam = useRef(teamId);
  useEffect(() => {
    const before = previousTeam.current;
    previousTeam.current = teamId;
    const load = useSidebarStore.getState().load(teamId);
    // Another team: every team's count and the account's total are read again once its sidebar stands.
    if (before && teamId && before !== teamId) void load.then(readUnreadTotalsAgain);
  }, [teamId]);
  useEffect(() => {
    const onUnread = (event: Event) => {
      const detail = (event as CustomEvent<{ navId?: unknown; unreadCount?: unknown; tenantId?: unknown }>).detail ?? {};
      if (typeof detail.navId !== 'string') return;
      useSidebarStore.getState().applyUnreadUpdate({
        navId: detail.navId,
        unreadCount: Number(detail.unreadCount) || 0,
        tenantId: typeof detail.tenantId === 'string' && detail.tenantId ? detail.tenantId : undefined,
      });
    };
    // A synchronisation (also the one after a reconnect) and a room read change counts no notice carries.
    const readAgain = () => void readUnreadTotalsAgain();
    window.addEventListener(SIDEBAR_UNREAD_UPDATED, onUnread);
    window.addEventListener(DATA_SYNC_COMPLETE, readAgain);
    window.addEventListener(ROOM_READ_EVENT, readAgain);
    return () => {
      window.removeEventListener(SIDEBAR_UNREAD_UPDATED, onUnread);
      window.removeEventListener(DATA_SYNC_COMPLETE, readAgain);
      window.removeEventListener(ROOM_READ_EVENT, readAgain);
      useSidebarStore.getState().unsubscribe();
    };
  }, []);
}

/**
 * Once per team: a team whose settings ask for it opens its team chat when the messages view has
 * nothing else to open: no query of its own, no room the user opened already, and no windows of the
 * last session coming back (the team chat would replace them). During a team switch the frame decides itself once the switch is
 * over, so its own navigation to the messages view never drops the team chat.
 */
function useAutomaticTeamChat(teamId: string | null, view: ViewKey, search: string, open: () => void, restoresWindows: (teamId: string) => boolean) {
  const opened = useRef(new Set<string>());
  const paused = useRef(false);
  const openOnce = useCallback(
    (id: string | null, currentView: ViewKey, currentSearch: string): boolean => {
      if (!id || opened.current.has(id) || currentView !== 'messages' || hasMessagesQuery(new URLSearchParams(currentSearch))) return false;
      opened.current.add(id);
      if (restoresWindows(id)) return false;
      if (!readTeamSettings(id, roleInTeam(useAuthStore.getState().tenantContext, id)).autoOpenTenantChat) return false;
      open();
      return true;
    },
    [open, restoresWindows],
  );
  useEffect(() => {
    // Rooms the user already opened are something to look at: the team chat would replace them.
    if (!paused.current && useChatStore.getState().openWindows.length === 0) openOnce(teamId, view, search);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a change of team starts this; the view and query are read as they are then.
  }, [teamId]);
  return {
    pause: () => {
      paused.current = true;
    },
    /** Forgets the teams opened so far; answers whether the team chat of the team now current opened. */
    resumeAfterSwitch: (id: string | null): boolean => {
      paused.current = false;
      opened.current.clear();
      return openOnce(id, 'messages', '');
    },
  };
}

export function AppShell() {
  const { t, i18n } = useTranslation('layout');
  const location = useLocation();
  const navigate = useNavigate();
  const online = useOnline();
  useStorageNotices();
  const view = viewOfPath(location.pathname);
  const accountKey = useAuthStore((s) => accountKeyOf(s.tenantContext?.accountId, s.user?.id));
  const teamId = useAuthStore((s) => s.tenantContext?.currentTenantId ?? null);
  const switching = useSidebarStore((s) => s.switching);
  const [teamPanelOpen, setTeamPanelOpen] = useState(false);
  const [taskState, setTaskState] = useState<TaskViewState>(() => readTaskViewState(readSharedLayoutMode()));
  // One layout mode for the messages and the task views: a change in the messages view moves the task view along.
  const followLayoutMode = useCallback((mode: LayoutMode) => {
    setTaskState((previous) => {
      const next = taskStateWithMode(previous, mode);
      writeTaskViewState(next);
      return next;
    });
  }, []);

  useEffect(() => {
    writeViewportDiagnostics();
    const root = document.documentElement;
    if (!root.classList.contains('dark')) root.classList.add('light');
  }, []);

  useEffect(() => {
    void applyDesktopPreferences(accountKey, {
      currentLanguage: () => i18n.language,
      changeLanguage: (language) => i18n.changeLanguage(language),
    });
  }, [accountKey, i18n]);

  useEffect(() => {
    const chat = useChatStore.getState();
    chat.startRealtimeSync();
    return () => useChatStore.getState().stopRealtimeSync();
  }, []);

  useSidebarFeed(teamId);

  // The offline caches are cleaned by the team's own interval and storage limit.
  const teamRole = useAuthStore((s) => (teamId ? roleInTeam(s.tenantContext, teamId) : null));
  useEffect(() => {
    if (teamId && teamRole) void cleanOfflineCachesForTeam(teamId, readTeamSettings(teamId, teamRole));
  }, [teamId, teamRole]);

  const navigateTo = useCallback(
    (target: ViewKey, params?: NavigationParams) => {
      void navigate(navigationTarget(target, params));
    },
    [navigate],
  );
  // The global search: the page shown hosts the panel in its left column while it is open.
  const search = useFrameSearch(navigateTo);
  const openTeamChat = useCallback(() => navigateTo('messages', { tenant: '1' }), [navigateTo]);
  const restoresWindows = useCallback((id: string) => readMessagesViewState(messagesViewStateKey(accountKey, id)).openRoomIds.length > 0, [accountKey]);
  const autoTeamChat = useAutomaticTeamChat(teamId, view, location.search, openTeamChat, restoresWindows);

  // A view's query is a one-time request: once the view took it, the keys leave the address (replacing
  // the history entry), so going back or reloading does not open it again. Only while the address is
  // still the one the request came from: a request often finishes after the user went elsewhere, and
  // replacing that newer entry would take the user back.
  const takeKeysOut = useCallback(
    (keys: readonly string[]) => {
      if (!isAddressNow(location)) return;
      const rest = withoutKeys(location.search, keys);
      if (rest !== location.search) void navigate({ pathname: location.pathname, search: rest }, { replace: true });
    },
    [location, navigate],
  );
  const openRequest = useMemo(() => (view === 'messages' ? messagesOpenRequest(new URLSearchParams(location.search)) : null), [view, location.search]);
  const openRequestHandled = useCallback(() => takeKeysOut(VIEW_QUERY_KEYS.messages), [takeKeysOut]);

  // The task view's query names a task to open (one just made from a message); it leaves the address once taken.
  const requestedTaskId = view === 'task' ? new URLSearchParams(location.search).get('taskId') : null;
  const taskRequestHandled = useCallback(() => takeKeysOut(VIEW_QUERY_KEYS.task), [takeKeysOut]);
  const keepTaskState = useCallback((next: TaskViewState) => {
    writeTaskViewState(next);
    setTaskState(next);
  }, []);
  const openCustomerRoom = useCallback(
    (roomId: string, expandPanel: boolean) => navigateTo('messages', { chatRoomId: roomId, expandPanel: expandPanel ? '1' : null }),
    [navigateTo],
  );
  const openMessagesFromMemo = useCallback(
    (params?: { chatRoomId: string; expandPanel: boolean }) => navigateTo('messages', params ? { chatRoomId: params.chatRoomId, expandPanel: params.expandPanel ? '1' : null } : {}),
    [navigateTo],
  );

  // The team panel leads to the team's administration: what that opens with is read while the panel slides in.
  const openTeamPanel = () => {
    setTeamPanelOpen(true);
    void readUnreadTotalsAgain();
    prefetchAdminPanel();
  };
  const openTeamChatFromPanel = (expandHome: boolean) => {
    if (expandHome) prefetchAdminPanel();
    navigateTo('messages', expandHome ? { home: '1' } : { tenant: '1' });
  };

  /** Whatever the switch came to: the views start empty in the new team and the messages view shows. */
  const afterTeamSwitch = () => {
    resetClientCategoryCache();
    search.reset();
    const emptyTasks = emptyTaskViewState(readSharedLayoutMode());
    setTaskState(emptyTasks);
    writeTaskViewState(emptyTasks);
    setTeamPanelOpen(false);
    if (!autoTeamChat.resumeAfterSwitch(useAuthStore.getState().tenantContext?.currentTenantId ?? null)) navigateTo('messages');
  };

  const onSwitchTeam = async (target: string) => {
    autoTeamChat.pause();
    search.reset();
    await switchTeam(target, workspaceTeamSwitchDeps((key) => t(key)));
    afterTeamSwitch();
  };

  // The frame that shows the update dialog appears only once signed in: a sign-in during this run
  // makes the start-up check now (the boot makes it when it starts signed in; both share one check).
  useEffect(() => {
    void pageUpdateChecker.checkAndPromptOnStartup();
  }, []);

  const logout = async () => {
    await logoutFromWorkspace();
    void navigate('/login', { replace: true });
  };

  return (
    <div className="app-shell flex h-full min-h-screen" data-testid="workspace">
      <aside className="app-shell-sidebar shrink-0">
        <Sidebar view={view} nuboId={view === 'nubo' ? new URLSearchParams(location.search).get('nuboId') : null} onNavigate={navigateTo} onOpenTeamPanel={openTeamPanel} />
      </aside>
      <main className="app-shell-main flex min-w-0 flex-1 flex-col" data-testid="app-shell-main" data-view={view}>
        {online ? null : (
          <div className="app-shell-offline-banner bg-amber-100 px-4 py-1.5 text-center text-sm text-amber-800" data-testid="app-shell-offline-banner">
            {t('offlineNotice')}
          </div>
        )}
        <div className="min-h-0 flex-1">
          {view === 'messages' ? (
            <StoredMessagesView
              accountKey={accountKey}
              teamId={teamId}
              openRequest={openRequest}
              onOpenRequestHandled={openRequestHandled}
              onLayoutModeChange={followLayoutMode}
              pendingSearchHit={search.pendingHit}
              onSearchHitHandled={search.hitHandled}
              search={{ open: search.open, onOpen: search.show, panel: search.panel }}
            />
          ) : view === 'customers' ? (
            <CustomersView
              initialClientId={new URLSearchParams(location.search).get('customerId')}
              onNavigateToCustomerChatRoom={(roomId, expand) => navigateTo('messages', { chatRoomId: roomId, expandPanel: expand ? '1' : null })}
              onNavigateToTask={(taskId) => navigateTo('task', { taskId })}
              onOpenGlobalSearch={search.show}
              isGlobalSearchOpen={search.open}
              globalSearch={search.panel}
            />
          ) : view === 'todo' ? (
            <TodosView onOpenMessages={openMessagesFromMemo} onOpenGlobalSearch={search.show} isGlobalSearchOpen={search.open} globalSearch={search.panel} />
          ) : view === 'my-profile' ? (
            <MyProfileView />
          ) : view === 'task' ? (
            <TasksView
              persistedState={taskState}
              onStateChange={keepTaskState}
              requestedTaskId={requestedTaskId}
              onTaskRequestHandled={taskRequestHandled}
              onOpenCustomerRoom={openCustomerRoom}
              search={{ open: search.open, onOpen: search.show, panel: search.panel }}
            />
          ) : view === 'db-debug' ? (
            <DbInspectorView />
          ) : (
            <NuboAppView nuboId={new URLSearchParams(location.search).get('nuboId')} onOpenRoom={(roomId) => navigateTo('messages', { chatRoomId: roomId })} onClose={() => navigateTo('messages')} />
          )}
        </div>
      </main>
      {/* The one preview of pictures, video, audio and PDF for every chat window, task room and attachment tray. */}
      <MediaPreviewDialog />
      <NuboPopupLayer onOpenRoom={(roomId) => navigateTo('messages', { chatRoomId: roomId })} />
      <TeamSwitcherDrawer
        open={teamPanelOpen}
        onOpenChange={setTeamPanelOpen}
        accountId={accountKey}
        onSwitchTeam={(target) => void onSwitchTeam(target)}
        onOpenTeamChat={openTeamChatFromPanel}
        onLogout={logout}
        onOpenDbInspector={() => navigateTo('db-debug')}
        onCheckUpdates={() => void pageUpdateChecker.checkAndPromptManually()}
      />
      <UpdateDialog />
      {switching ? (
        <div className={cn('fixed inset-0 flex items-center justify-center bg-black/30', layer.dialog)} data-testid="team-switching">
          <div className="rounded-xl bg-white px-6 py-4 text-sm text-slate-700 shadow-xl">{t('sidebar.switching')}</div>
        </div>
      ) : null}
    </div>
  );
}
