import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '@/auth/auth-store';
import { DesktopWindowBridge } from '@/shell/window-bridge';
import { installSessionViewSource } from '@/data/records/currentContext';
import { createTranslationInstance } from '@/i18n';
import { installChatData } from '@/workspace/chat/chat-data';
import { resetChatStore, useChatStore } from '@/workspace/chat/chat-store';
import { roomOf, scriptedChatData } from '@/workspace/chat/testing/scripted-chat-data';
import { MessagesView, type MessagesViewProps } from './MessagesView';
import { StoredMessagesView } from './StoredMessagesView';
import type { MessagesViewState } from './view-state';

// jsdom lays nothing out, so the virtualised room list would draw no rows: here a row per held room
// stands in for it, calling the page the way the list does.
vi.mock('@/workspace/rooms/RoomList', async () => {
  const { useChatStore: chatStore } = await import('@/workspace/chat/chat-store');
  return {
    RoomList: ({ onSelectRoom }: { onSelectRoom(roomId: string): void }) => {
      const rooms = chatStore((s) => s.rooms);
      return rooms.map((room) => <button key={room.id} type="button" data-testid={`room-${room.id}`} onClick={() => onSelectRoom(room.id)} />);
    },
  };
});

// The group rooms' panel reads the members through the data client, which these page tests do not set
// up: what the panel holds is not the page's business, only that it opens.
vi.mock('@/workspace/chat/panel/GroupMembersPanel', () => ({ GroupMembersPanel: () => null }));
vi.mock('@/workspace/chat/panel/FilterPanel', () => ({ FilterPanel: () => null }));

const i18n = createTranslationInstance('zh-TW');
const store = () => useChatStore.getState();
let scripted: ReturnType<typeof scriptedChatData>;
let hostWidth = 2200;
const observers = new Set<() => void>();

/** jsdom lays nothing out: the windows host reports the width the test sets, and resizes on demand. */
function fakeLayout() {
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    const width = this.getAttribute('data-testid') === 'messages-windows-host' ? hostWidth : 0;
    return { width, height: 800, top: 0, left: 0, right: width, bottom: 800, x: 0, y: 0, toJSON: () => ({}) } as DOMRect;
  });
  vi.stubGlobal('ResizeObserver', class {
    private callback: () => void;
    constructor(callback: () => void) { this.callback = () => callback(); }
    observe() { observers.add(this.callback); }
    unobserve() { observers.delete(this.callback); }
    disconnect() { observers.delete(this.callback); }
  });
}

function resizeHost(width: number) {
  hostWidth = width;
  act(() => observers.forEach((notify) => notify()));
}

const reports: MessagesViewState[] = [];
const page = (props: Partial<MessagesViewProps>) => (
  <I18nextProvider i18n={i18n}>
    <MessagesView persistedState={null} onStateChange={(state) => reports.push(state)} {...props} />
  </I18nextProvider>
);
function renderView(props: Partial<MessagesViewProps> = {}) {
  const view = render(page(props));
  return { ...view, update: (next: Partial<MessagesViewProps>) => view.rerender(page(next)) };
}

const shownWindows = () => [...document.querySelectorAll('[data-testid^="chat-window-"][data-active]')].map((e) => e.getAttribute('data-testid')!.slice('chat-window-'.length));
const select = (id: string) => fireEvent.click(screen.getByTestId(`room-${id}`));

beforeEach(async () => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  installSessionViewSource(() => ({ tenantContext: { currentTenantId: 't1', currentEmployee: { id: 'emp-me' } } }));
  scripted = scriptedChatData();
  scripted.script.myRooms = ['a', 'b', 'c', 'd', 'e'].map((id) => roomOf(id, { roomType: 'GROUP', name: `room ${id}` }));
  installChatData(() => scripted.data);
  resetChatStore();
  await store().loadRooms({ silent: true });
  hostWidth = 2200;
  reports.length = 0;
  fakeLayout();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  resetChatStore();
  installChatData(null);
  installSessionViewSource(null);
});

describe('the messages page', () => {
  it('with nothing open explains how to start', () => {
    renderView();
    expect(screen.getByText('尚未開啟聊天室')).toBeInTheDocument();
    expect(screen.getByText('請從左側選擇客戶，或使用搜尋快速打開聊天。')).toBeInTheDocument();
  });

  it('shows the opened rooms side by side, the newest on the right, compact from three, and reports them', async () => {
    renderView();
    for (const id of ['a', 'b', 'c']) select(id);
    await waitFor(() => expect(shownWindows()).toEqual(['a', 'b', 'c']));
    expect(screen.getByTestId('chat-window-c')).toHaveAttribute('data-active', 'true');
    expect(screen.getByTestId('chat-window-a')).toHaveAttribute('data-compact', 'true');
    expect(reports.at(-1)).toEqual({ openRoomIds: ['c', 'b', 'a'], activeRoomId: 'c', layoutMode: 'multi' });
  });

  it('a right panel closes the other windows and asks for 1256 × 800; closing it restores them and asks for 892 × 800', async () => {
    const ensure = vi.spyOn(DesktopWindowBridge, 'ensureMainWindowSize').mockResolvedValue(true);
    renderView();
    select('a');
    select('b');
    await waitFor(() => expect(shownWindows()).toEqual(['a', 'b']));
    fireEvent.click(screen.getByTestId('chat-window-a').querySelector('[data-testid="chat-window-panel-toggle"]')!);
    await waitFor(() => expect(shownWindows()).toEqual(['a']));
    expect(store().openWindows).toEqual(['a']);
    expect(screen.getByTestId('chat-window-panel-toggle')).toHaveAttribute('aria-label', '隱藏群組成員');
    expect(ensure).toHaveBeenLastCalledWith({ minWidth: 1256, minHeight: 800, targetWidth: 0, targetHeight: 0 });
    fireEvent.click(screen.getByTestId('chat-window-panel-close'));
    await waitFor(() => expect(shownWindows()).toEqual(['a', 'b']));
    expect(store().openWindows).toEqual(['b', 'a']);
    expect(screen.getByTestId('chat-window-a')).toHaveAttribute('data-active', 'true');
    expect(ensure).toHaveBeenLastCalledWith({ minWidth: 892, minHeight: 800, targetWidth: 0, targetHeight: 0 });
    expect(ensure).toHaveBeenCalledTimes(2);
  });

  it('a host narrowed from two windows to one collapses to the active room', async () => {
    hostWidth = 1100;
    renderView();
    select('a');
    select('b');
    await waitFor(() => expect(shownWindows()).toEqual(['a', 'b']));
    fireEvent.mouseDown(screen.getByTestId('chat-window-a').querySelector('[data-testid="chat-window-title"]')!);
    resizeHost(1000);
    await waitFor(() => expect(shownWindows()).toEqual(['a']));
    expect(store().openWindows).toEqual(['a']);
    expect(reports.at(-1)).toMatchObject({ openRoomIds: ['a'], activeRoomId: 'a' });
  });

  it('a window the store makes active while the page has no room for it comes to the front', async () => {
    hostWidth = 1100;
    renderView();
    select('a');
    select('b');
    await waitFor(() => expect(shownWindows()).toEqual(['a', 'b']));
    await act(() => store().openWindow('c'));
    await waitFor(() => expect(shownWindows()).toHaveLength(2));
    const hidden = store().openWindows.find((id) => !shownWindows().includes(id));
    expect(hidden).toBeDefined();
    act(() => store().setActiveWindow(hidden!));
    await waitFor(() => expect(screen.getByTestId(`chat-window-${hidden}`)).toHaveAttribute('data-active', 'true'));
    expect(shownWindows()).toHaveLength(2);
  });

  it('in a host that holds one window a selection replaces the window', async () => {
    hostWidth = 1000;
    renderView();
    select('a');
    select('b');
    await waitFor(() => expect(shownWindows()).toEqual(['b']));
    expect(store().openWindows).toEqual(['b']);
  });

  it('restores the stored windows after a restart, and a corrupt state opens none', async () => {
    const { unmount } = renderView({ persistedState: { openRoomIds: ['a', 'b'], activeRoomId: 'a', layoutMode: 'multi' } });
    await waitFor(() => expect(shownWindows()).toEqual(['b', 'a']));
    expect(store()).toMatchObject({ openWindows: ['a', 'b'], activeWindowId: 'a', layoutMode: 'multi' });
    expect(reports).toEqual([]);
    unmount();
    resetChatStore();
    renderView({ persistedState: { openRoomIds: [], activeRoomId: null, layoutMode: 'single' } });
    expect(screen.getByText('尚未開啟聊天室')).toBeInTheDocument();
    expect(store().layoutMode).toBe('single');
  });

  it('closing the last window empties the store and reports no windows', async () => {
    renderView();
    select('a');
    await waitFor(() => expect(shownWindows()).toEqual(['a']));
    fireEvent.click(screen.getByTestId('chat-window-close'));
    await waitFor(() => expect(screen.getByText('尚未開啟聊天室')).toBeInTheDocument());
    expect(store().openWindows).toEqual([]);
    expect(reports.at(-1)).toEqual({ openRoomIds: [], activeRoomId: null, layoutMode: 'multi' });
  });

  it('a customer link opens the room alone with its panel, and says it was handled', async () => {
    const handled = vi.fn();
    const view = renderView();
    select('a');
    select('b');
    await waitFor(() => expect(shownWindows()).toEqual(['a', 'b']));
    view.update({ openRequest: { kind: 'customer', roomId: 'c', expandPanel: true }, onOpenRequestHandled: handled });
    await waitFor(() => expect(shownWindows()).toEqual(['c']));
    expect(store().openWindows).toEqual(['c']);
    expect(handled).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId('chat-window-c')).toHaveAttribute('data-panel-open', 'true');
  });

  it.each([
    ['the team room with its panel', { kind: 'tenant', expandPanel: true }, 'team', true, 'messages-view-open-tenant-chat-room'],
    ['the team home page', { kind: 'home' }, 'team', true, 'messages-view-open-tenant-chat-room'],
    ['my own room', { kind: 'self' }, 'me', true, 'messages-view-open-my-chat-room'],
  ] as const)('a shell request opens %s alone and leaves the layout mode as it was', async (_, request, roomId, panel, source) => {
    useAuthStore.setState({ authContext: { token: 't', isAuthenticated: true, isNewUser: false, account: { id: 'acc', name: 'n', personRoomId: 'me' } } });
    scripted.script.myRooms = [...scripted.script.myRooms, roomOf('team', { roomType: 'SERVICE_MEMBER' }), roomOf('me', { roomType: 'PERSON' })];
    await store().loadRooms({ silent: true });
    const load = vi.spyOn(store(), 'loadRooms');
    const handled = vi.fn();
    const view = renderView();
    select('a');
    select('b');
    view.update({ openRequest: request, onOpenRequestHandled: handled });
    await waitFor(() => expect(shownWindows()).toEqual([roomId]));
    expect(store()).toMatchObject({ openWindows: [roomId], layoutMode: 'multi' });
    expect(screen.getByTestId(`chat-window-${roomId}`)).toHaveAttribute('data-panel-open', String(panel));
    expect(load).toHaveBeenCalledWith({ silent: true, source });
    await waitFor(() => expect(handled).toHaveBeenCalledTimes(1));
    // Closing the panel, the next room from the list opens beside it.
    fireEvent.click(within(screen.getByTestId(`chat-window-${roomId}`)).getByTestId('chat-window-panel-toggle'));
    select('a');
    await waitFor(() => expect(shownWindows()).toEqual([roomId, 'a']));
  });

  it('a room\'s panel comes back on the tab it was left on until its window closes', async () => {
    renderView();
    select('a');
    select('b');
    await waitFor(() => expect(shownWindows()).toEqual(['a', 'b']));
    const panelOf = (id: string) => within(screen.getByTestId(`chat-window-${id}`));
    const togglePanel = (id: string) => fireEvent.click(panelOf(id).getByTestId('chat-window-panel-toggle'));
    togglePanel('a');
    await waitFor(() => expect(shownWindows()).toEqual(['a']));
    fireEvent.click(screen.getByTestId('right-panel-tab-filter:photo'));
    expect(screen.getByTestId('right-panel')).toHaveAttribute('data-active-tab', 'filter:photo');
    fireEvent.click(screen.getByTestId('chat-window-panel-close'));
    await waitFor(() => expect(shownWindows()).toEqual(['a', 'b']));
    // Another room's panel opens on its own tab; the first room's comes back on the photos.
    togglePanel('b');
    await waitFor(() => expect(shownWindows()).toEqual(['b']));
    expect(screen.getByTestId('right-panel')).toHaveAttribute('data-active-tab', 'groupMembers');
    fireEvent.click(screen.getByTestId('chat-window-panel-close'));
    await waitFor(() => expect(shownWindows()).toEqual(['a', 'b']));
    togglePanel('a');
    await waitFor(() => expect(shownWindows()).toEqual(['a']));
    expect(screen.getByTestId('right-panel')).toHaveAttribute('data-active-tab', 'filter:photo');
    // A closed window forgets it (the room comes back the way a notification click brings it).
    fireEvent.click(screen.getByTestId('chat-window-close'));
    await act(async () => store().openWindow('a'));
    await waitFor(() => expect(shownWindows()).toEqual(['a']));
    togglePanel('a');
    await waitFor(() => expect(screen.getByTestId('right-panel')).toHaveAttribute('data-active-tab', 'groupMembers'));
  });

  it('a window left open while the agent is on another view comes back with its panel on the tab it was left on', async () => {
    const view = renderView();
    select('a');
    select('b');
    await waitFor(() => expect(shownWindows()).toEqual(['a', 'b']));
    fireEvent.click(within(screen.getByTestId('chat-window-a')).getByTestId('chat-window-panel-toggle'));
    await waitFor(() => expect(shownWindows()).toEqual(['a']));
    fireEvent.click(screen.getByTestId('right-panel-tab-filter:photo'));
    view.unmount();
    renderView({ persistedState: reports.at(-1)! });
    await waitFor(() => expect(screen.getByTestId('right-panel')).toHaveAttribute('data-active-tab', 'filter:photo'));
    expect(shownWindows()).toEqual(['a']);
    // Closed while away, a window forgets its panel.
    cleanup();
    await act(async () => store().closeWindow('a'));
    await act(async () => store().openWindow('a'));
    renderView({ persistedState: reports.at(-1)! });
    await waitFor(() => expect(shownWindows()).toContain('a'));
    expect(screen.queryByTestId('right-panel')).toBeNull();
  });

  it('closing a panel after the agent was on another view brings back the windows from before it', async () => {
    const view = renderView();
    select('a');
    select('b');
    await waitFor(() => expect(shownWindows()).toEqual(['a', 'b']));
    fireEvent.click(within(screen.getByTestId('chat-window-b')).getByTestId('chat-window-panel-toggle'));
    await waitFor(() => expect(shownWindows()).toEqual(['b']));
    view.unmount();
    renderView({ persistedState: reports.at(-1)! });
    await waitFor(() => expect(screen.getByTestId('right-panel')).toBeTruthy());
    fireEvent.click(screen.getByTestId('chat-window-panel-close'));
    await waitFor(() => expect(shownWindows()).toEqual(['a', 'b']));
    expect(store().openWindows).toEqual(expect.arrayContaining(['a', 'b']));
  });

  it('the team\'s home page opens the team room\'s panel on its "settings" page, also when the panel is open on another tab', async () => {
    scripted.script.myRooms = [...scripted.script.myRooms, roomOf('team', { roomType: 'SERVICE_MEMBER' })];
    await store().loadRooms({ silent: true });
    const handled = vi.fn();
    const view = renderView();
    view.update({ openRequest: { kind: 'home' }, onOpenRequestHandled: handled });
    await waitFor(() => expect(screen.getByTestId('right-panel-own-teamHome')).toHaveAttribute('data-page', 'settings'));
    expect(screen.getByTestId('right-panel')).toHaveAttribute('data-active-tab', 'teamHome');
    fireEvent.click(screen.getByTestId('right-panel-tab-filter:video'));
    expect(screen.getByTestId('right-panel')).toHaveAttribute('data-active-tab', 'filter:video');
    view.update({ openRequest: { kind: 'home' }, onOpenRequestHandled: handled });
    await waitFor(() => expect(screen.getByTestId('right-panel')).toHaveAttribute('data-active-tab', 'teamHome'));
    expect(screen.getByTestId('right-panel-own-teamHome')).toHaveAttribute('data-page', 'settings');
    await waitFor(() => expect(handled).toHaveBeenCalledTimes(2));
  });

  /** A team room among the rooms, and the next look-up of the rooms held until `loaded` is called. */
  /** A team room the store does not hold yet: the look-up that brings it is held until `loaded` is called. */
  async function withTeamRoomLookupHeld() {
    scripted.script.myRooms = [...scripted.script.myRooms, roomOf('team', { roomType: 'SERVICE_MEMBER' })];
    const load = store().loadRooms;
    let release!: () => void;
    vi.spyOn(store(), 'loadRooms').mockImplementationOnce((options) => new Promise<void>((resolve) => (release = () => resolve(load(options)))));
    return { loaded: () => release(), handled: vi.fn(), view: renderView() };
  }

  it('a team room the store holds shows at once, before the rooms are read again', async () => {
    scripted.script.myRooms = [...scripted.script.myRooms, roomOf('team', { roomType: 'SERVICE_MEMBER' })];
    await store().loadRooms({ silent: true });
    vi.spyOn(store(), 'loadRooms').mockImplementationOnce(() => new Promise<void>(() => undefined));
    const view = renderView();
    view.update({ openRequest: { kind: 'home' }, onOpenRequestHandled: vi.fn() });
    await waitFor(() => expect(screen.getByTestId('right-panel-own-teamHome')).toHaveAttribute('data-page', 'settings'));
    expect(shownWindows()).toEqual(['team']);
  });

  it('the team room opened is the current team\'s, also while the store still holds the previous team\'s', async () => {
    scripted.script.myRooms = [...scripted.script.myRooms, roomOf('old-team', { roomType: 'SERVICE_MEMBER', tenantId: 't0' }), roomOf('team', { roomType: 'SERVICE_MEMBER', tenantId: 't1' })];
    await store().loadRooms({ silent: true });
    useAuthStore.setState({ tenantContext: { currentTenantId: 't1' } as never });
    try {
      const view = renderView();
      view.update({ openRequest: { kind: 'tenant', expandPanel: false }, onOpenRequestHandled: vi.fn() });
      await waitFor(() => expect(shownWindows()).toEqual(['team']));
    } finally {
      useAuthStore.setState({ tenantContext: null });
    }
  });

  it('a room the user picks while the team room is still being looked up stays; the team room does not replace it', async () => {
    const { loaded, handled, view } = await withTeamRoomLookupHeld();
    view.update({ openRequest: { kind: 'tenant', expandPanel: false }, onOpenRequestHandled: handled });
    select('a');
    await act(async () => loaded());
    await waitFor(() => expect(handled).toHaveBeenCalledTimes(1));
    expect(shownWindows()).toEqual(['a']);
    expect(store().openWindows).toEqual(['a']);
  });

  it('a request that finishes after a newer one came leaves the newer one in the address', async () => {
    const { loaded, handled, view } = await withTeamRoomLookupHeld();
    const first = { kind: 'tenant', expandPanel: false } as const;
    const second = { kind: 'home' } as const;
    view.update({ openRequest: first, onOpenRequestHandled: () => handled(first) });
    view.update({ openRequest: second, onOpenRequestHandled: () => handled(second) });
    await act(async () => loaded());
    await waitFor(() => expect(screen.getByTestId('right-panel-own-teamHome')).toHaveAttribute('data-page', 'settings'));
    await waitFor(() => expect(handled).toHaveBeenCalledTimes(1));
    expect(handled).toHaveBeenCalledWith(second);
  });

  it('a layout mode changed in the page becomes the shared one and is passed on once per change', async () => {
    localStorage.clear();
    const changed = vi.fn();
    render(
      <I18nextProvider i18n={i18n}>
        <StoredMessagesView accountKey="acc" teamId="t1" onLayoutModeChange={changed} />
      </I18nextProvider>,
    );
    select('a');
    await waitFor(() => expect(shownWindows()).toEqual(['a']));
    expect(changed).not.toHaveBeenCalled();
    act(() => store().setLayoutMode('single'));
    await waitFor(() => expect(changed).toHaveBeenCalledWith('single'));
    expect(localStorage.getItem('kova-shared-chat-layout-mode')).toBe('single');
    act(() => store().setLayoutMode('multi'));
    await waitFor(() => expect(changed.mock.calls).toEqual([['single'], ['multi']]));
    localStorage.clear();
  });

  it('a request for my own room without one on the account is only acknowledged', async () => {
    useAuthStore.setState({ authContext: null });
    const handled = vi.fn();
    const view = renderView();
    select('a');
    view.update({ openRequest: { kind: 'self' }, onOpenRequestHandled: handled });
    await waitFor(() => expect(handled).toHaveBeenCalledTimes(1));
    expect(shownWindows()).toEqual(['a']);
  });
});
