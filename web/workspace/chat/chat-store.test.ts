import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installSessionViewSource } from '@/data/records/currentContext';
import { installChatData } from './chat-data';
import { resetChatStore, TakeoverConfirmationRequiredError, useChatStore } from './chat-store';
import { SEND_TIMEOUT_MS } from './message-actions';
import { messageOf, roomOf, scriptedChatData } from './testing/scripted-chat-data';

let scripted: ReturnType<typeof scriptedChatData>;
const store = () => useChatStore.getState();
const room = (id: string) => store().rooms.find((r) => r.id === id);

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  installSessionViewSource(() => ({
    tenantContext: { currentTenantId: 't1', currentTenantInfo: { bossServiceNumber: { id: 'sn1' } }, currentEmployee: { id: 'emp-me' } },
  }));
  scripted = scriptedChatData();
  installChatData(() => scripted.data);
  resetChatStore();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  resetChatStore();
  installChatData(null);
  installSessionViewSource(null);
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

  it('an open window keeps its unread state through a server merge, and the robot guard keeps the agent session', async () => {
    scripted.script.myRooms = [roomOf('r1', { unreadCount: 0, sessionStatus: 'AgentActive', agentId: 'emp-me' })];
    await store().loadRooms({ silent: true });
    store().openWindow('r1');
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

  it('a scope re-initialisation keeps the open rooms, their messages and the active window', async () => {
    scripted.script.myRooms = [roomOf('r1'), roomOf('r2')];
    await store().loadRooms({ silent: true });
    store().openWindow('r1');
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

  it('a message pushed twice raises the unread count once', () => {
    const message = messageOf('m-dup', { text: '哈囉' });
    scripted.push(message);
    scripted.push(message);
    expect(room('r1')).toMatchObject({ unreadCount: 2, lastMessage: '哈囉', messageSource: 'customer' });
  });

  it('a message for a task room lands in the room whose business id it names', () => {
    useChatStore.setState({ rooms: [...store().rooms, roomOf('task-room', { businessId: 'biz-9', roomType: 'BUSINESS' })] });
    scripted.push(messageOf('m5', { roomId: 'biz-9' }));
    expect(room('task-room')).toMatchObject({ unreadCount: 1, lastMessage: 'm5' });
  });

  it('the active window stays read and holds the message; an acknowledgement re-keys our own message', () => {
    store().openWindow('r1');
    store().setActiveWindow('r1');
    scripted.feeds.rooms.get('r1')!(messageOf('m7'));
    scripted.push(messageOf('m7'));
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

  it('a sticker answered as another type stays a sticker with its text', async () => {
    scripted.script.send = async (input) => messageOf(input.id!, { sender: 'me', type: 'image', text: '' });
    const sent = await store().sendMessage({ roomId: 'r1', type: 'sticker', text: '[貼圖]', attachment: { stickerId: 's', packageId: 'p' } });
    expect(sent).toMatchObject({ type: 'sticker', text: '[貼圖]' });
  });

  it('a failed upload that already arrived through realtime is dropped instead of marked failed', async () => {
    store().openWindow('r1');
    scripted.script.send = () => {
      scripted.feeds.rooms.get('r1')!(messageOf('srv-img', { sender: 'me', type: 'image', attachment: { fileId: 'f1' } }));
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

  it('ending a service without a contact still asks the backend, and the room ends only when it agreed', async () => {
    scripted.data.chat.stopService = async () => { throw new Error('contact required'); };
    await expect(store().endService({ roomId: 'r1' })).rejects.toThrow('contact required');
    expect(room('r1')!.sessionStatus).toBe('AgentActive');
  });
});
