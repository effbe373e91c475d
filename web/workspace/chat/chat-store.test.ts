import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatRoom } from '@/data/records';
import { installSessionViewSource } from '@/data/records/currentContext';
import { resetChatStore, TakeoverConfirmationRequiredError, useChatStore } from './chat-store';
import { PACE_LIMIT_MS } from '@/utilities/frame-batch';
import { SEND_TIMEOUT_MS } from './message-actions';
import { messageOf, roomOf, scriptedChatData } from './testing/scripted-chat-data';
import { withScriptedChatStore } from './testing/scripted-store';

const scriptedStore = withScriptedChatStore();
let scripted: ReturnType<typeof scriptedChatData>;
const store = () => useChatStore.getState();
const room = (id: string) => store().rooms.find((r) => r.id === id);

beforeEach(() => {
  scripted = scriptedStore();
});

describe('room lists', () => {
  it('loads local rooms first, without deleted ones, with the robot rooms apart', async () => {
    scripted.script.myRooms = [roomOf('r1', { updateTime: '2026-01-02T00:00:00Z' }), roomOf('gone', { status: 'Delete' })];
    scripted.script.robotRooms = [roomOf('bot', { sessionStatus: 'RobotActive' })];
    scripted.script.basicRooms = [roomOf('team', { roomType: 'SERVICE_MEMBER' })];
    // With nothing held, the server refresh follows at once; its robot page is the same room.
    scripted.data.pages.robotPage = async () => ({ rooms: scripted.script.robotRooms, refreshTime: 0, hasNextPage: false });
    await store().loadRooms({ silent: true });
    expect(store().rooms.map((r) => r.id)).toEqual(['r1', 'bot', 'team']);
    expect(store().robotRooms.map((r) => r.id)).toEqual(['bot']);
    expect(store().status).toBe('success');
  });

  it('a silent reload of held lists keeps the robot rooms the server named when the local copy lacks them', async () => {
    scripted.script.myRooms = [roomOf('r1')];
    scripted.script.robotRooms = [];
    scripted.data.pages.robotPage = async () => ({ rooms: [roomOf('bot', { sessionStatus: 'RobotActive' })], refreshTime: 0, hasNextPage: false });
    await store().loadRooms();
    expect(store().robotRooms.map((r) => r.id)).toEqual(['bot']);
    // A sync event reloads silently and asks the server nothing: the server's robot room stays.
    await store().loadRooms({ silent: true });
    expect(store().robotRooms.map((r) => r.id)).toEqual(['bot']);
    // A full load goes to the server again, whose page is the truth.
    scripted.data.pages.robotPage = async () => ({ rooms: [], refreshTime: 0, hasNextPage: false });
    await store().loadRooms();
    expect(store().robotRooms).toEqual([]);
  });

  it('a load that began before a logout writes nothing after it', async () => {
    let release!: () => void;
    scripted.data.chat.listMyChatRooms = () => new Promise((done) => { release = () => done([roomOf('r1')]); });
    const loading = store().loadRooms();
    await vi.waitFor(() => expect(release).toBeTypeOf('function'));
    resetChatStore();
    release();
    await loading;
    expect(store().rooms).toEqual([]);
    expect(store().status).toBe('idle');
  });

  it('processing refreshes of one scope make one request; a later call for another scope wins', async () => {
    const asked: string[] = [];
    const pending: Array<() => void> = [];
    scripted.data.pages.processingPage = (options) => new Promise((done) => {
      asked.push(`${options.scope}:${options.memberId ?? ''}`);
      pending.push(() => done({ rooms: [roomOf(`${options.scope}-room`)], weight: 7, totalCount: 1, hasNextPage: true }));
    });
    const first = store().refreshProcessingFromServer({ scope: 'all' });
    const second = store().refreshProcessingFromServer({ scope: 'all' });
    const mine = store().refreshProcessingFromServer({ scope: 'mine' });
    await vi.waitFor(() => expect(pending).toHaveLength(2));
    pending[1]!();
    await mine;
    pending[0]!();
    await Promise.all([first, second]);
    expect(asked).toEqual(['all:', 'mine:emp-me']);
    expect(store().processingScopeKey).toBe('processing:t1:sn1:mine:emp-me');
    expect(store().processingWeightCursorByScope).toEqual({ 'processing:t1:sn1:mine:emp-me': 7 });
    expect(store().rooms.map((r) => r.id)).toEqual(['mine-room']);
  });

  // After a team switch the store asks "all" while the list asks the agent's own scope, and loads of the
  // list start full refreshes meanwhile: whatever order the answers come in, the scope asked last is shown.
  it.each([
    ['a full refresh begun before "mine" was asked answers last', ['refresh', 'mine'], ['mine', 'all', 'all'], ['all:', 'all:', 'mine:emp-me']],
    ['a full refresh begun before "mine" was asked answers first', ['refresh', 'mine'], ['all', 'all', 'mine'], ['all:', 'all:', 'mine:emp-me']],
    ['a full refresh begun while "mine" is on its way', ['mine', 'refresh'], ['all', 'mine', 'mine'], ['all:', 'mine:emp-me', 'mine:emp-me']],
    ['"mine" asked again while its read is on its way', ['mine', 'mine'], ['mine', 'all'], ['all:', 'mine:emp-me']],
  ] as const)('after a re-initialisation, %s: the agent\'s own rooms stay listed', async (_, calls, answers, expectedAsked) => {
    const asked: string[] = [];
    const pending: Array<{ scope: string; answer: () => void }> = [];
    scripted.data.pages.processingPage = (options) => new Promise((done) => {
      asked.push(`${options.scope}:${options.memberId ?? ''}`);
      pending.push({ scope: options.scope ?? 'all', answer: () => done({ rooms: [roomOf(`${options.scope}-room`)], weight: 0, totalCount: 1, hasNextPage: false }) });
    });
    const running = [store().reinitializeForScopeChange()];
    await vi.waitFor(() => expect(pending).toHaveLength(1));
    for (const call of calls) {
      running.push(call === 'mine' ? store().refreshProcessingFromServer({ scope: 'mine' }) : store().refreshFromServer());
      await new Promise((r) => setTimeout(r, 0));
    }
    await vi.waitFor(() => expect(asked).toEqual(expectedAsked));
    for (const scope of answers) {
      pending.splice(pending.findIndex((p) => p.scope === scope), 1)[0]!.answer();
      await new Promise((r) => setTimeout(r, 0));
    }
    await Promise.all(running);
    expect(store().processingScopeSnapshot).toEqual({ scope: 'mine', roomIds: ['mine-room'] });
    expect(store().processingScopeKey).toBe('processing:t1:sn1:mine:emp-me');
    expect(store().status).toBe('success');
  });

  it('an open window keeps its unread state through a server merge, and the robot guard keeps the agent session', async () => {
    scripted.script.myRooms = [roomOf('r1', { unreadCount: 0, sessionStatus: 'AgentActive', agentId: 'emp-me' })];
    await store().loadRooms({ silent: true });
    void store().openWindow('r1');
    scripted.data.pages.processingPage = async () => ({ rooms: [roomOf('r1', { unreadCount: 9, sessionStatus: 'AgentActive', agentId: 'emp-me' })], weight: 0, totalCount: 1 });
    scripted.data.pages.robotPage = async () => ({ rooms: [roomOf('r1', { sessionStatus: 'RobotActive' })], refreshTime: 5, hasNextPage: false });
    await store().refreshFromServer();
    expect(room('r1')).toMatchObject({ unreadCount: 0, sessionStatus: 'AgentActive', agentId: 'emp-me' });
    expect(store().robotRooms).toEqual([]);
    expect(console.warn).toHaveBeenCalledWith('[ChatStore]', 'error stale robot room overwrite', expect.objectContaining({ roomIds: ['r1'] }));
  });

  it('a snapshot event moves the room to the list it now belongs in', async () => {
    scripted.script.myRooms = [roomOf('r1')];
    await store().loadRooms({ silent: true });
    window.dispatchEvent(new CustomEvent('kova:chat-room-snapshots-updated', { detail: { rooms: [roomOf('r1', { sessionStatus: 'RobotActive' }), 'junk', { id: 7 }] } }));
    expect(store().robotRooms.map((r) => r.id)).toEqual(['r1']);
    expect(store().rooms).toEqual([]);
    expect(store().roomSnapshotsById.r1?.sessionStatus).toBe('RobotActive');
  });

  it('scope mine without an employee sends no processing request', async () => {
    installSessionViewSource(() => ({ tenantContext: { currentTenantId: 't1', currentTenantInfo: { bossServiceNumber: { id: 'sn1' } } } }));
    let asked = 0;
    scripted.data.pages.processingPage = async () => { asked += 1; return { rooms: [], weight: 0, totalCount: 0 }; };
    await store().refreshProcessingFromServer({ scope: 'mine' });
    expect(asked).toBe(0);
    expect(store().status).toBe('idle');
  });

  it('prefetches the first rooms behind their server sequence once per 300 s', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const prefetched: string[][] = [];
    Object.assign(scripted.data.chat, {
      getLatestMessageSequenceByRoomIds: async () => ({ r1: 5, r2: 9 }),
      prefetchRoomMessagesBatch: async (ids: string[]) => { prefetched.push(ids); },
    });
    scripted.script.myRooms = [roomOf('r1', { lastSequence: 9 }), roomOf('r2', { lastSequence: 9 }), roomOf('r3')];
    await store().loadRooms({ silent: true });
    await vi.waitFor(() => expect(prefetched).toEqual([['r1']]));
    await store().refreshFromServer();
    vi.advanceTimersByTime(300_001);
    await store().refreshFromServer();
    await vi.waitFor(() => expect(prefetched).toEqual([['r1'], ['r1']]));
  });

  it('a re-initialisation overtaken by another drops its background lists', async () => {
    let releaseDone!: () => void;
    let calls = 0;
    scripted.data.pages.donePage = () => {
      calls += 1;
      if (calls > 1) return Promise.resolve({ rooms: [], refreshTime: 0, hasNextPage: false });
      return new Promise((done) => { releaseDone = () => done({ rooms: [roomOf('late-done')], refreshTime: 3, hasNextPage: true }); });
    };
    await store().reinitializeForScopeChange();
    await store().reinitializeForScopeChange();
    releaseDone();
    await vi.waitFor(() => expect(calls).toBe(2));
    await new Promise((r) => setTimeout(r, 0));
    expect(store().rooms.map((r) => r.id)).not.toContain('late-done');
    expect(store().doneRefreshTimeCursor).toBe(0);
  });

  it.each([
    ['favourite on', 'toggleFavorite', { roomType: 'SERVICES', contactId: ' c1 ', isFavorite: false }, ['addFavoriteClient', { clientId: 'c1' }], { isFavorite: true }],
    ['favourite off by the owner id', 'toggleFavorite', { roomType: 'SERVICES', ownerId: 'o1', isFavorite: true }, ['removeFavoriteClient', 'o1'], { isFavorite: false }],
    ['VIP on', 'toggleVip', { roomType: 'SERVICES', customerId: 'c2' }, ['bindVipClient', { clientId: 'c2' }], { isVip: true }],
    ['not a service room', 'toggleFavorite', { roomType: 'GROUP' as never, contactId: 'c1' }, null, { isFavorite: false }],
  ] as const)('%s', async (_, action, patch, call, flags) => {
    const made: unknown[] = [];
    const record = (name: string) => async (arg: unknown) => { made.push([name, arg]); };
    scripted.data.crm = { addFavoriteClient: record('addFavoriteClient'), removeFavoriteClient: record('removeFavoriteClient'), bindVipClient: record('bindVipClient'), unbindVipClient: record('unbindVipClient') };
    useChatStore.setState({ rooms: [roomOf('r1', patch as never)] });
    await store()[action]('r1');
    expect(made).toEqual(call ? [call] : []);
    expect(room('r1')).toMatchObject(flags);
  });

  it('a scope re-initialisation keeps the open rooms, their messages and the active window', async () => {
    scripted.script.myRooms = [roomOf('r1'), roomOf('r2')];
    await store().loadRooms({ silent: true });
    void store().openWindow('r1');
    store().setActiveWindow('r1');
    useChatStore.setState({ messages: { r1: [messageOf('m1')], r2: [messageOf('m2', { roomId: 'r2' })] } });
    await store().reinitializeForScopeChange({ preserveOpenWindows: true });
    expect(store().rooms.map((r) => r.id)).toEqual(['r1']);
    expect(Object.keys(store().messages)).toEqual(['r1']);
    expect(store().activeWindowId).toBe('r1');
  });
});

describe('realtime', () => {
  beforeEach(async () => {
    scripted.script.myRooms = [roomOf('r1', { unreadCount: 1 }), roomOf('r2')];
    await store().loadRooms({ silent: true });
  });

  /**
   * Stored batches reach the store by a timer (a hidden page draws no frames), once a frame's worth of time has
   * passed, or later by what the last store update cost, never later than the pacing's limit.
   */
  const frameLater = () => vi.advanceTimersByTime(PACE_LIMIT_MS);

  it('a message pushed twice raises the unread count once', () => {
    vi.useFakeTimers();
    const message = messageOf('m-dup', { text: '哈囉' });
    scripted.push(message);
    scripted.push(message);
    frameLater();
    expect(room('r1')).toMatchObject({ unreadCount: 2, lastMessage: '哈囉', messageSource: 'customer' });
  });

  // A list read answers the rooms as they stood when it began; a push and a read applied meanwhile are newer.
  it.each([
    ['a local reload', (answer: Promise<ChatRoom[]>) => {
      scripted.data.chat.listMyChatRooms = () => answer;
      return store().loadRooms({ silent: true });
    }],
    ['a server refresh', (answer: Promise<ChatRoom[]>) => {
      scripted.data.pages.processingPage = () => answer.then((rooms) => ({ rooms, weight: 0, totalCount: rooms.length, hasNextPage: false }));
      return store().refreshFromServer();
    }],
  ])('%s that began before a push and a read lands without undoing them', async (_, reload) => {
    // Named rooms: the push asks for no room refresh of its own.
    useChatStore.setState({ rooms: store().rooms.map((r) => ({ ...r, name: `${r.id} 客戶`, ...(r.id === 'r2' ? { unreadCount: 3, isRead: false } : {}) })) });
    let answer!: (rooms: ChatRoom[]) => void;
    const landing = reload(new Promise((done) => { answer = done; }));
    scripted.push(messageOf('m-new', { text: '新訊息', createdAt: Date.parse('2026-03-01T00:00:00Z') }));
    await store().markRoomAsRead('r2');
    answer([roomOf('r1', { unreadCount: 1, lastMessage: '舊的' }), roomOf('r2', { unreadCount: 3, isRead: false, name: '新名字' })]);
    await landing;
    expect(room('r1')).toMatchObject({ unreadCount: 2, lastMessage: '新訊息' });
    expect(room('r2')).toMatchObject({ unreadCount: 0, isRead: true, name: '新名字' });
    expect(store().rooms[0]!.id).toBe('r1');
    // A read begun after them takes its answer as it stands.
    const fresh = [roomOf('r1', { unreadCount: 5, lastMessage: '新訊息', updateTime: '2026-03-01T00:00:00.000Z' }), roomOf('r2')];
    scripted.data.chat.listMyChatRooms = async () => fresh;
    await store().loadRooms({ silent: true });
    expect(room('r1')!.unreadCount).toBe(5);
  });

  it('the batches of one frame are one store update: unread raised once per new id, the newest preview, the held messages merged once', () => {
    vi.useFakeTimers();
    // named rooms: a room named by its id is fetched again, which is an update of its own
    useChatStore.setState({ rooms: store().rooms.map((r) => ({ ...r, name: `客戶 ${r.id}` })) });
    void store().openWindow('r2');
    let updates = 0;
    const stop = useChatStore.subscribe(() => void (updates += 1));
    scripted.push(messageOf('b1'), messageOf('b2', { roomId: 'r2' }), messageOf('b1'));
    // r2's window holds its own feed (subscribed for the open window): the all-rooms feed only patches it
    scripted.feeds.rooms.get('r2')!([messageOf('b2', { roomId: 'r2' })]);
    scripted.push(messageOf('b3'), messageOf('b4', { roomId: 'r2' }));
    scripted.feeds.rooms.get('r2')!([messageOf('b4', { roomId: 'r2' })]);
    // Nothing reaches the screens before the frame's worth of time is over, then everything at once.
    expect(updates).toBe(0);
    frameLater();
    stop();
    expect(updates).toBe(1);
    expect(room('r1')).toMatchObject({ unreadCount: 3, lastMessage: 'b3' });
    expect(store().messages.r2!.map((m) => m.id)).toEqual(['b2', 'b4']);
    expect(room('r2')).toMatchObject({ unreadCount: 2, lastMessage: 'b4' });
  });

  it('a write asked for while batches wait lands after them, and a recall finds a message still waiting', async () => {
    vi.useFakeTimers();
    void store().openWindow('r2');
    scripted.push(messageOf('w1'), messageOf('w2'));
    scripted.feeds.rooms.get('r2')!([messageOf('w3', { roomId: 'r2', text: '要收回' })]);
    scripted.feeds.rooms.get('r2')!([messageOf('w3', { roomId: 'r2', type: 'recall', text: '已收回' })]);
    // The agent reads r1 after w1 and w2 came: they count as read, as they would had they been applied at once.
    await store().markRoomAsRead('r1');
    expect(room('r1')).toMatchObject({ unreadCount: 0, isRead: true, lastMessage: 'w2' });
    expect(store().messages.r2!.map((m) => [m.id, m.type])).toEqual([['w3', 'recall']]);
    frameLater();
    expect(room('r1')).toMatchObject({ unreadCount: 0, isRead: true });
  });

  it('a message for a task room lands in the room whose business id it names', () => {
    vi.useFakeTimers();
    useChatStore.setState({ rooms: [...store().rooms, roomOf('task-room', { businessId: 'biz-9', roomType: 'BUSINESS' })] });
    scripted.push(messageOf('m5', { roomId: 'biz-9' }));
    frameLater();
    expect(room('task-room')).toMatchObject({ unreadCount: 1, lastMessage: 'm5' });
  });

  it('the active window of a team room stays read and holds the message; an acknowledgement re-keys our own message', () => {
    useChatStore.setState({ rooms: store().rooms.map((r) => (r.id === 'r1' ? { ...r, roomType: 'SERVICE_MEMBER' } : r)) });
    void store().openWindow('r1');
    store().setActiveWindow('r1');
    vi.useFakeTimers();
    scripted.feeds.rooms.get('r1')!([messageOf('m7')]);
    scripted.push(messageOf('m7'));
    frameLater();
    expect(room('r1')!.unreadCount).toBe(0);
    useChatStore.setState({ messages: { r1: [...store().messages.r1!, messageOf('local-1', { sender: 'me', status: 'sending' })] } });
    scripted.feeds.acks.get('r1')!({ clientMsgId: 'local-1', serverMsgId: 'srv-1', status: 'sent' });
    expect(store().messages.r1!.map((m) => [m.id, m.status])).toEqual([['m7', 'sent'], ['srv-1', 'sent']]);
  });

  it('a notification click opens the room, reloads its first page, activates it and highlights the message', async () => {
    const { messageNotifier } = await import('@/desktop/notify/message-notifier');
    const open = vi.spyOn(messageNotifier, 'attach');
    store().startRealtimeSync();
    const openRoom = open.mock.calls.at(-1)![0];
    scripted.script.remoteMessages.r2 = [messageOf('m9', { roomId: 'r2' })];
    await openRoom({ roomId: 'r2', messageId: 'm9' });
    expect(store()).toMatchObject({ openWindows: ['r2'], activeWindowId: 'r2', highlightedMessageByRoom: { r2: 'm9' } });
    expect(store().messages.r2!.map((m) => m.id)).toEqual(['m9']);
    store().stopRealtimeSync();
    expect(scripted.feeds.all.size).toBe(0);
  });
});

describe('messages', () => {
  it('pages back from the oldest held sequence and stops when a page is short', async () => {
    scripted.script.remoteMessages.r1 = Array.from({ length: 50 }, (_, i) => messageOf(`m${i + 100}`, { sequence: i + 100, createdAt: i + 100 }));
    await store().loadRoomMessages('r1');
    expect(store().messageHasOlder.r1).toBe(true);
    scripted.script.remoteMessages.r1 = [messageOf('m99', { sequence: 99, createdAt: 99 })];
    await store().loadOlderRoomMessages('r1');
    expect(scripted.called('listRoomMessages').at(-1)).toEqual(['r1', { pageSize: 50, sequence: 100 }]);
    expect(store().messages.r1![0]!.id).toBe('m99');
    expect(store().messageHasOlder.r1).toBe(false);
    await store().loadOlderRoomMessages('r1');
    expect(scripted.called('listRoomMessages')).toHaveLength(2);
  });

  it('loads the window around a message from the backend when the local page lacks it', async () => {
    scripted.script.remoteMessages.r1 = [messageOf('far', { sequence: 1 }), messageOf('t', { sequence: 40 }), messageOf('near', { sequence: 45 })];
    await store().loadMessagesAroundSequence('r1', { sequence: 40, messageId: 't', windowSize: 5 });
    expect(scripted.called('listRoomMessages')).toEqual([['r1', { pageSize: 21, sequence: 51 }]]);
    expect(store().messages.r1!.map((m) => m.id)).toEqual(['t', 'near']);
  });

  it('a second caller while the first page is on its way asks the backend nothing more', async () => {
    scripted.script.remoteMessages.r1 = [messageOf('m1')];
    // The local read comes first and holds nothing for the room.
    scripted.data.chat.listLocalRoomMessages = async () => [];
    await Promise.all([store().loadRoomMessages('r1'), store().loadRoomMessages('r1')]);
    expect(scripted.called('listRoomMessages')).toHaveLength(1);
    expect(store().messageLoadStatus.r1).toBe('success');
  });

  it('a failed first page with nothing held shows the error text', async () => {
    scripted.data.chat.listRoomMessages = async () => { throw new Error(''); };
    await store().loadRoomMessages('r1');
    expect(store()).toMatchObject({ messageLoadStatus: { r1: 'error' }, messageErrorByRoom: { r1: '載入聊天室消息失敗' } });
  });

  it('marking read zeroes the room and sets the sidebar count from the team summary', async () => {
    scripted.script.myRooms = [roomOf('r1', { unreadCount: 4, isRead: false })];
    await store().loadRooms({ silent: true });
    useChatStore.setState({ messages: { r1: [messageOf('last')] } });
    scripted.data.auth.getTenantUnreadSummary = async () => ({ messageTabUnread: 6 });
    const seen: unknown[] = [];
    const listener = (e: Event) => seen.push((e as CustomEvent).detail);
    window.addEventListener('kova:sidebar-unread-updated', listener);
    await store().markRoomAsRead('r1');
    window.removeEventListener('kova:sidebar-unread-updated', listener);
    expect(room('r1')).toMatchObject({ unreadCount: 0, isRead: true, lastReadMessageId: 'last' });
    expect(seen).toEqual([{ tenantId: 't1', navId: 'messages', unreadCount: 6 }]);
  });
});

describe('sending', () => {
  beforeEach(async () => {
    scripted.script.myRooms = [roomOf('r1', { sessionStatus: 'AgentActive', agentId: 'emp-me', status: 'my_serving' })];
    await store().loadRooms({ silent: true });
  });

  it('a blank text is not sent and leaves no trace', async () => {
    expect(await store().sendMessage({ roomId: 'r1', type: 'text', text: '   ' })).toBeUndefined();
    expect(scripted.called('sendMessage')).toEqual([]);
    expect(store().messages.r1).toBeUndefined();
  });

  it('sends with the local id, and the answer replaces the local copy', async () => {
    const sent = await store().sendMessage({ roomId: 'r1', type: 'text', text: 'hi' });
    const [[input]] = scripted.called('sendMessage') as [[{ id: string }]];
    expect(input.id).toMatch(/^local-r1-\d+-[0-9a-z]{6}$/);
    expect(sent).toMatchObject({ id: input.id, status: 'sent' });
    expect(store().messages.r1!.map((m) => m.status)).toEqual(['sent']);
    expect(room('r1')).toMatchObject({ lastMessage: 'hi', unreadCount: 0, isRead: true, lastReadMessageId: input.id });
  });

  it('a send reads the room in every copy the store holds, its snapshot too', async () => {
    window.dispatchEvent(new CustomEvent('kova:chat-room-snapshots-updated', { detail: { rooms: [roomOf('r1', { unreadCount: 2, sessionStatus: 'AgentActive', agentId: 'emp-me', status: 'my_serving' })] } }));
    expect(store().roomSnapshotsById.r1?.unreadCount).toBe(2);
    const sent = await store().sendMessage({ roomId: 'r1', type: 'text', text: 'hi' });
    expect(store().roomSnapshotsById.r1).toMatchObject({ lastMessage: 'hi', unreadCount: 0, isRead: true, lastReadMessageId: (sent as { id: string }).id });
    expect(room('r1')).toMatchObject({ unreadCount: 0, lastReadMessageId: (sent as { id: string }).id });
  });

  it('a send holds its bubble as sending before anything else; the preview and the request follow after the frame', async () => {
    let answer!: (m: unknown) => void;
    scripted.script.send = (input) => new Promise((done) => { answer = (m) => done({ ...(m as object), id: input.id } as never); });
    const before = room('r1')?.lastMessage;
    // What else had happened when the store first held the bubble.
    let whenHeld: unknown[] | undefined;
    const stop = useChatStore.subscribe((s) => {
      const bubble = (s.messages.r1 ?? []).find((m) => m.text === 'first frame');
      if (bubble && !whenHeld) whenHeld = [bubble.status, scripted.called('sendMessage').length, room('r1')?.lastMessage];
    });
    const sending = store().sendMessage({ roomId: 'r1', type: 'text', text: 'first frame' });
    await vi.waitFor(() => expect(whenHeld).toEqual(['sending', 0, before]));
    stop();
    await vi.waitFor(() => expect(scripted.called('sendMessage')).toHaveLength(1));
    expect(room('r1')).toMatchObject({ lastMessage: 'first frame', unreadCount: 0, isRead: true });
    answer(messageOf('ignored', { sender: 'me', text: 'first frame', status: 'sent' }));
    expect(await sending).toMatchObject({ status: 'sent' });
  });

  it('a send past 15 s is failed; the answer that comes later turns it sent, never twice', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    let answer!: (m: unknown) => void;
    scripted.script.send = (input) => new Promise((done) => { answer = (m) => done({ ...(m as object), id: input.id } as never); });
    const sending = store().sendMessage({ roomId: 'r1', type: 'text', text: 'slow' });
    await vi.advanceTimersByTimeAsync(SEND_TIMEOUT_MS);
    expect(await sending).toBeUndefined();
    expect(store().messages.r1!.map((m) => m.status)).toEqual(['failed']);
    expect(room('r1')).toMatchObject({ lastMessage: '發送失敗', hasFailed: true });
    answer(messageOf('ignored', { sender: 'me', text: 'slow', status: 'sent' }));
    await vi.waitFor(() => expect(store().messages.r1!.map((m) => m.status)).toEqual(['sent']));
    expect(room('r1')).toMatchObject({ hasFailed: false, lastMessage: 'slow' });
    expect(scripted.called('sendMessage')).toHaveLength(1);
  });

  it.each([
    ['ROOM_MERGED in the message reaches the caller', Object.assign(new Error('room_merged '), {}), true],
    ['ROOM_MERGED as the code reaches the caller', Object.assign(new Error('x'), { code: 'ROOM_MERGED' }), true],
    ['any other error is swallowed', new Error('boom'), false],
  ])('%s', async (_, error, rethrown) => {
    scripted.script.send = () => Promise.reject(error);
    const outcome = await store().sendMessage({ roomId: 'r1', type: 'text', text: 'x' }).then(() => 'resolved', () => 'rejected');
    expect(outcome).toBe(rethrown ? 'rejected' : 'resolved');
    expect(store().messages.r1!.map((m) => m.status)).toEqual(['failed']);
  });

  describe('resending a failed message', () => {
    const failOnce = async (text: string) => {
      scripted.script.send = () => Promise.reject(new Error('refused'));
      await store().sendMessage({ roomId: 'r1', type: 'text', text });
      const [failed] = store().messages.r1!;
      expect(failed).toMatchObject({ status: 'failed', text });
      return failed!.id;
    };

    it('goes again under its own id, and the failed copy is held until the new send is stored', async () => {
      const id = await failOnce('again');
      let answer!: () => void;
      scripted.script.send = (input) => new Promise((done) => { answer = () => done(messageOf(input.id!, { sender: 'me', text: 'again', status: 'sent' })); });
      const held: number[] = [];
      const stop = useChatStore.subscribe((s) => held.push((s.messages.r1 ?? []).filter((m) => m.text === 'again').length));
      const resending = store().resendMessage('r1', id);
      await vi.waitFor(() => expect(store().messages.r1!.map((m) => m.status)).toEqual(['sending']));
      // The request leaves once the frame with the bubble is drawn.
      await vi.waitFor(() => expect(answer).toBeTypeOf('function'));
      answer();
      expect(await resending).toBe('sent');
      stop();
      expect(held.every((n) => n === 1), `copies held: ${held}`).toBe(true);
      expect(store().messages.r1!.map((m) => [m.id, m.status])).toEqual([[id, 'sent']]);
      expect((scripted.called('sendMessage') as [{ id: string }][]).map(([input]) => input.id)).toEqual([id, id]);
    });

    it('is refused while the same message is being resent, and stays failed when the backend refuses again', async () => {
      const id = await failOnce('twice');
      let refuse!: () => void;
      scripted.script.send = () => new Promise((_, fail) => { refuse = () => fail(new Error('again refused')); });
      // The pipeline may hold the send before storing it (a takeover question): a second click meanwhile is refused.
      let release!: () => void;
      const gate = new Promise<void>((done) => { release = done; });
      const first = store().resendMessage('r1', id, async (input) => { await gate; return store().sendMessage(input); });
      expect(await store().resendMessage('r1', id)).toBe('busy');
      release();
      await vi.waitFor(() => expect(refuse).toBeTypeOf('function'));
      refuse();
      expect(await first).toBe('failed');
      expect(store().messages.r1!.map((m) => [m.id, m.status])).toEqual([[id, 'failed']]);
      expect(scripted.called('sendMessage')).toHaveLength(2);
    });

    it('a message that cannot be rebuilt is not sent', async () => {
      useChatStore.setState({ messages: { r1: [messageOf('loc', { sender: 'me', type: 'location', text: '', status: 'failed' })] } });
      expect(await store().resendMessage('r1', 'loc')).toBe('not-resendable');
      expect(scripted.called('sendMessage')).toEqual([]);
    });
  });

  it('a sticker answered as another type stays a sticker with its text', async () => {
    scripted.script.send = async (input) => messageOf(input.id!, { sender: 'me', type: 'image', text: '' });
    const sent = await store().sendMessage({ roomId: 'r1', type: 'sticker', text: '[貼圖]', attachment: { stickerId: 's', packageId: 'p' } });
    expect(sent).toMatchObject({ type: 'sticker', text: '[貼圖]' });
  });

  it('a failed upload that already arrived through realtime is dropped instead of marked failed', async () => {
    void store().openWindow('r1');
    scripted.script.send = () => {
      scripted.feeds.rooms.get('r1')!([messageOf('srv-img', { sender: 'me', type: 'image', attachment: { fileId: 'f1' } })]);
      return Promise.reject(new Error('network'));
    };
    await store().sendMessage({ roomId: 'r1', type: 'image', attachment: { fileId: 'f1' } });
    expect(store().messages.r1!.map((m) => m.id)).toEqual(['srv-img']);
    expect(room('r1')).toMatchObject({ hasFailed: false, lastMessage: '[圖片]' });
  });

  it.each([
    ['a robot room asks for confirmation', { sessionStatus: 'RobotActive' }, 'robot', []],
    ['another agent asks for confirmation', { sessionStatus: 'AgentActive', agentId: 'emp-other' }, 'agent', []],
    ['a waiting room is claimed and sending goes on', { sessionStatus: 'DistributeActive' }, null, ['startService']],
  ])('takeover check: %s', async (_, check, kind, serviceCalls) => {
    useChatStore.setState({ rooms: [roomOf('r1', { status: 'new_case' })] });
    scripted.script.check = check;
    const result = await store().sendMessage({ roomId: 'r1', type: 'text', text: 'hi' }).catch((e: unknown) => e);
    if (kind) {
      expect(result).toBeInstanceOf(TakeoverConfirmationRequiredError);
      expect(result).toMatchObject({ kind, message: 'TAKEOVER_CONFIRMATION_REQUIRED', name: 'TakeoverConfirmationRequiredError' });
      expect(store().messages.r1).toBeUndefined();
    } else {
      expect(room('r1')).toMatchObject({ status: 'my_serving', sessionStatus: 'AgentActive', agentId: 'emp-me' });
    }
    expect(scripted.calls.map(([n]) => n).filter((n) => n.endsWith('Service'))).toEqual(serviceCalls);
  });

  it('a room that cannot be checked keeps the message as failed and sends nothing; the resend checks again', async () => {
    useChatStore.setState({ rooms: [roomOf('r1', { status: 'new_case' })] });
    scripted.script.check = new Error('HTTP request failed: Couldn\'t connect to server');
    expect(await store().sendMessage({ roomId: 'r1', type: 'text', text: 'while offline' })).toBeUndefined();
    expect(scripted.called('sendMessage')).toEqual([]);
    const [[kept]] = scripted.called('keepUnsentMessage') as [[{ id: string; text: string }]];
    expect(store().messages.r1!.map((m) => [m.id, m.text, m.status])).toEqual([[kept.id, 'while offline', 'failed']]);
    expect(room('r1')).toMatchObject({ lastMessage: '發送失敗', hasFailed: true });
    scripted.script.check = { sessionStatus: 'AgentActive', agentId: 'emp-me' };
    expect(await store().resendMessage('r1', kept.id)).toBe('sent');
    expect(scripted.called('sendMessage')).toEqual([[expect.objectContaining({ id: kept.id, text: 'while offline' })]]);
  });

  it('ending a service without a contact still asks the backend, and the room ends only when it agreed', async () => {
    scripted.data.chat.stopService = async () => { throw new Error('contact required'); };
    await expect(store().endService({ roomId: 'r1' })).rejects.toThrow('contact required');
    expect(room('r1')!.sessionStatus).toBe('AgentActive');
  });
});
