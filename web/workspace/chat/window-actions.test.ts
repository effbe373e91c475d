import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useChatStore } from './chat-store';
import { messageOf, roomOf, scriptedChatData } from './testing/scripted-chat-data';
import { withScriptedChatStore } from './testing/scripted-store';
import { MARK_READ_DELAY_MS } from './window-actions';

const scriptedStore = withScriptedChatStore();
let scripted: ReturnType<typeof scriptedChatData>;
const store = () => useChatStore.getState();
const subscribed = () => [...scripted.feeds.rooms.keys()].sort();
const TEAM = { roomType: 'SERVICE_MEMBER' } as const;

beforeEach(() => {
  scripted = scriptedStore();
});

async function holdRooms(...rooms: ReturnType<typeof roomOf>[]) {
  scripted.script.myRooms = rooms;
  await store().loadRooms({ silent: true });
}

describe('opening windows', () => {
  it.each([
    ['multi: the fifth room drops the least recently opened one', 'multi', ['r1', 'r2', 'r3', 'r4', 'r5'], ['r5', 'r4', 'r3', 'r2']],
    ['multi: reopening a room moves it to the front', 'multi', ['r1', 'r2', 'r1'], ['r1', 'r2']],
    ['single: another room replaces the window', 'single', ['r1', 'r2'], ['r2']],
  ] as const)('%s, and subscriptions follow the windows', async (_, mode, opened, windows) => {
    await holdRooms(...['r1', 'r2', 'r3', 'r4', 'r5'].map((id) => roomOf(id, TEAM)));
    store().setLayoutMode(mode);
    for (const id of opened) await store().openWindow(id);
    expect(store().openWindows).toEqual(windows);
    expect(store().activeWindowId).toBe(opened.at(-1));
    expect(subscribed()).toEqual([...windows].sort());
    expect([...scripted.feeds.acks.keys()].sort()).toEqual([...windows].sort());
  });

  it('a room the store does not hold opens as a placeholder that the refresh fills in', async () => {
    let release!: () => void;
    scripted.data.chat.getRoomById = () => new Promise((done) => { release = () => done(roomOf('new', { name: '王小明', ...TEAM })); });
    const opening = store().openWindow('new');
    expect(store().rooms.find((r) => r.id === 'new')).toMatchObject({ hydrationStatus: 'loading', name: '' });
    await vi.waitFor(() => expect(release).toBeTypeOf('function'));
    release();
    await opening;
    expect(store().rooms.filter((r) => r.id === 'new')).toMatchObject([{ name: '王小明', hydrationStatus: 'hydrated' }]);
    expect(store().openWindows).toEqual(['new']);
  });

  it('a waiting service room is checked and claimed while it opens, and the open line records it', async () => {
    await holdRooms(roomOf('svc', { sessionStatus: 'DistributeActive' }));
    scripted.script.check = { sessionStatus: 'DistributeActive' };
    scripted.script.remoteMessages.svc = [messageOf('m1', { roomId: 'svc' })];
    await store().openWindow('svc');
    expect(scripted.calls.map(([name]) => name)).toEqual(expect.arrayContaining(['checkServiceRoom', 'startService']));
    expect(store().rooms.find((r) => r.id === 'svc')).toMatchObject({ status: 'my_serving', sessionStatus: 'AgentActive', agentId: 'emp-me' });
    expect(console.info).toHaveBeenCalledWith('[ChatStore]', 'open window performance', expect.objectContaining({ roomId: 'svc', wasHeld: true, messageCount: 1, layoutMode: 'multi' }));
  });

  it('a failed claim rejects the open but keeps the window', async () => {
    await holdRooms(roomOf('svc'));
    scripted.script.check = { sessionStatus: 'DistributeActive' };
    scripted.data.chat.startService = async () => { throw new Error('claimed by someone else'); };
    await expect(store().openWindow('svc')).rejects.toThrow('claimed by someone else');
    expect(store().openWindows).toEqual(['svc']);
    expect(console.warn).toHaveBeenCalledWith('[ChatStore]', 'open window failed', expect.objectContaining({ roomId: 'svc' }));
  });

  it('a check that says a robot now serves the room moves it to the robot rooms', async () => {
    await holdRooms(roomOf('svc', { sessionStatus: 'AgentActive', agentId: 'emp-me' }));
    scripted.script.check = { sessionStatus: 'RobotActive' };
    await store().openWindow('svc');
    expect(store().rooms.map((r) => r.id)).not.toContain('svc');
    expect(store().robotRooms).toMatchObject([{ id: 'svc', status: 'robot_serving' }]);
  });
});

describe('marking read after opening', () => {
  beforeEach(() => { vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }); });

  it.each([
    ['an ordinary room still open', TEAM, false, true],
    ['a room closed before the delay', TEAM, true, false],
    ['a service room (read only by the agent)', {}, false, false],
  ] as const)('%s', async (_, type, closeFirst, marked) => {
    await holdRooms(roomOf('r1', { ...type, unreadCount: 3, isRead: false }));
    await store().openWindow('r1');
    if (closeFirst) store().closeWindow('r1');
    await vi.advanceTimersByTimeAsync(MARK_READ_DELAY_MS - 1);
    expect(scripted.called('markRoomAsRead')).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(scripted.called('markRoomAsRead')).toEqual(marked ? [['r1']] : []);
    expect(store().rooms.find((r) => r.id === 'r1')!.unreadCount).toBe(marked ? 0 : 3);
  });

  it('a room without unread messages is not marked', async () => {
    await holdRooms(roomOf('r1', { ...TEAM, unreadCount: 0 }));
    await store().openWindow('r1');
    await vi.advanceTimersByTimeAsync(MARK_READ_DELAY_MS);
    expect(scripted.called('markRoomAsRead')).toEqual([]);
  });
});

describe('focus and the other window actions', () => {
  it('activating a waiting service window claims it, once per change of the active window', async () => {
    await holdRooms(roomOf('svc', { sessionStatus: 'AgentActive', agentId: 'emp-me' }), roomOf('team', TEAM));
    store().replaceWindows(['team', 'svc']);
    scripted.script.check = { sessionStatus: 'DistributeActive' };
    await store().activateWindow('svc');
    await store().activateWindow('svc');
    await store().activateWindow('not-open');
    expect(scripted.called('checkServiceRoom')).toEqual([['svc']]);
    expect(scripted.called('updateRoomState')).toEqual([['svc', expect.objectContaining({ status: 'my_serving', agentId: 'emp-me' })]]);
    expect(store().activeWindowId).toBe('svc');
    await store().activateWindow('team');
    expect(scripted.called('checkServiceRoom')).toHaveLength(1);
  });

  it('closing the active window focuses the first remaining one and drops its highlight and subscriptions', async () => {
    store().replaceWindows(['a', 'b', 'c']);
    store().setActiveWindow('b');
    store().setHighlightedMessage('b', 'm1');
    store().closeWindow('b');
    expect(store()).toMatchObject({ openWindows: ['a', 'c'], activeWindowId: 'a', highlightedMessageByRoom: { b: null } });
    expect(subscribed()).toEqual(['a', 'c']);
  });

  it.each([
    ['replacing keeps the first four, the first active', () => store().replaceWindows(['a', 'b', 'a', 'c', 'd', 'e']), ['a', 'b', 'c', 'd'], 'a'],
    ['replacing with nothing leaves no window', () => store().replaceWindows([]), [], null],
    ['focusing a room that is not open puts it first', () => store().setActiveWindow('z'), ['z', 'x', 'y'], 'z'],
  ] as const)('%s', (_, act, windows, active) => {
    store().replaceWindows(['x', 'y']);
    act();
    expect(store().openWindows).toEqual(windows);
    expect(store().activeWindowId).toBe(active);
    expect(subscribed()).toEqual([...windows].sort());
  });

  it('a scope re-initialisation that drops the windows drops their subscriptions too', async () => {
    await holdRooms(roomOf('r1', TEAM));
    await store().openWindow('r1');
    expect(subscribed()).toEqual(['r1']);
    await store().reinitializeForScopeChange({ preserveOpenWindows: false });
    expect(store().openWindows).toEqual([]);
    expect(subscribed()).toEqual([]);
  });
});
