import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatRoom } from '@/data/records';
import { installNuboChatAccess, type NuboChatAccess } from './nubo-chat-access';
import { createNuboHost, INIT_EVENT_DELAY_MS, type NuboHostOptions } from './nubo-host';
import { buildMessageOpener, buildNuboOpener, buildOpenerRoomInfo, resolveOpenerType } from './nubo-opener';
import { toNuboSendRequest } from './nubo-send';

const member = (memberId: string, fields: Record<string, unknown> = {}) => ({
  id: null, memberId, openId: null, type: 'Contact', roomId: null, tenantId: null, serviceNumberId: null, status: null, privilege: null,
  lastReadSequence: null, lastReceivedSequence: null, firstSequence: null, userInfo: null, ...fields,
});
const room = {
  id: 'room-1', name: '王小明', roomType: 'SERVICES', status: 'serving', customerId: 'cust-1', serviceNumberId: 'sn-1', channel: 'Line', avatar: 'https://a/1.png',
  members: [member('m-1', { openId: 'cust-1', userInfo: { id: 'u-cust', openId: 'cust-1', name: '王小明', avatarId: null } }), member('agent-1', { type: 'Employee', userInfo: { id: 'agent-1', openId: null, name: ' 小美 ', avatarId: 'https://a/agent.png' } })],
} as unknown as ChatRoom;
const other = { id: 'room-2', name: '陳大文', roomType: 'SERVICES', status: 'serving', customerId: 'cust-2', contactId: 'contact-2' } as unknown as ChatRoom;
const team = { id: 'room-team', name: '團隊', roomType: 'SERVICE_MEMBER', status: 'serving' } as unknown as ChatRoom;
const profile = { id: 'u-1', nickName: '客服', userType: 'employee', openId: 'u-1', appType: 'client', clientType: 'kova', authToken: null } as const;
const item = { id: 'app-1', name: 'card', url: 'http://127.0.0.1:1/card.html', displayType: 'room' };

let chat: { [K in keyof NuboChatAccess]: ReturnType<typeof vi.fn> };
beforeEach(() => {
  chat = {
    rooms: vi.fn(() => [room, other, team]),
    activeRoomId: vi.fn(() => 'room-2'),
    openRoomWindow: vi.fn(),
    loadRoom: vi.fn(async (id: string) => (id === 'room-remote' ? ({ id, name: '遠端', roomType: 'SERVICES' } as unknown as ChatRoom) : null)),
    send: vi.fn(async () => undefined),
  };
  installNuboChatAccess(chat as unknown as NuboChatAccess);
});
afterEach(() => vi.useRealTimers());

function host(inRoom: boolean, extra: Partial<NuboHostOptions> = {}) {
  const calls: string[] = [];
  const h = createNuboHost({
    nuboItem: item,
    allNubos: [item, { id: 'nubo-velcard', nuboKey: 'nubo.velcard.main', name: 'Velcard', title: 'Velcard CRM', url: 'https://v' }],
    getOpener: () => buildNuboOpener(inRoom ? room : undefined, 'u-1'),
    profile,
    callbacks: {
      onUnreadChange: (n) => calls.push(`unread ${n}`),
      onBadgeStateChange: (b) => calls.push(`badge ${b}`),
      onTitleChange: (t) => calls.push(`title ${t}`),
      onClose: () => calls.push('close'),
      onOpenRoom: (id) => calls.push(`opened ${id}`),
    },
    ...extra,
  });
  const events: Array<[string, unknown]> = [];
  const record = (name: string, payload: unknown) => events.push([name, payload]);
  return { h, calls, events, record };
}

describe('the mini-app host router', () => {
  it.each([
    ['an unknown method', false, 'scanCode', {}, { code: 'Nubo.NotSupport', msg: 'scanCode is not supported by current host' }],
    ['a name of the object prototype', true, 'constructor', {}, { code: 'Nubo.NotSupport', msg: 'constructor is not supported by current host' }],
    ['a room method from the app list', false, 'getRoomStatus', {}, { code: 'Nubo.DomainContextMismatch', msg: 'getRoomStatus requires chat room context' }],
    ['sending from the app list', false, 'sendMessage', { msg: 'hi' }, { code: 'Nubo.DomainContextMismatch', msg: 'sendMessage requires chat room context' }],
    ['sending into another room', true, 'sendMessage', { msg: 'hi', roomId: 'room-2' }, { code: 'Nubo.DomainContextMismatch', msg: 'sendMessage is limited to the room the mini-app was opened from' }],
    ['the status of another room', true, 'getRoomStatus', { roomId: 'room-2' }, { code: 'Nubo.DomainContextMismatch', msg: 'getRoomStatus is limited to the room the mini-app was opened from' }],
    ['the status of the opener room', true, 'getRoomStatus', {}, { code: 'Nubo.OK', data: { status: 'serving', channel: 'Line', channelList: ['Line'] } }],
    ['a blank title', true, 'changeNuboTilte', { title: '   ' }, { code: 'Nubo.InvalidParams', msg: 'title is required' }],
    ['a template that is a JSON list', true, 'sendMessage', { msg: '[1,2]', type: 'template' }, { code: 'Nubo.InvalidParams', msg: 'template message must be a valid JSON object string' }],
    ['an unknown item', true, 'getNuboItem', { nuboId: 'nope' }, { code: 'Nubo.NotExist' }],
    ['an item by its key', true, 'getNuboItem', { nuboKey: 'nubo.velcard.main' }, { code: 'Nubo.OK', data: { id: 'nubo-velcard', name: 'Velcard', nuboKey: 'nubo.velcard.main', title: 'Velcard CRM' } }],
    ['closing', true, 'closeNubo', undefined, true],
    ['a blank room to open', true, 'openRoom', { roomId: ' ' }, { code: 'Nubo.InvalidParams' }],
    ['a room neither held nor loadable', true, 'openRoom', { roomId: 'room-nope' }, { code: 'Nubo.NotExistUser', data: false }],
    ['rooms of a person', true, 'getUserRooms', { openId: 'cust-1' }, { code: 'Nubo.NotSupport', msg: 'getUserRooms is not supported by current host' }],
    ['a customer chat by contact id', true, 'openContactChat', { serviceNumberId: 'sn-1', openId: ' contact-2 ' }, { code: 'Nubo.OK', data: true, roomId: 'room-2' }],
    ['a customer chat nobody has', true, 'openBossContactChat', { openId: 'ghost' }, { code: 'Nubo.NotExistUser', data: false }],
    ['the user of a room', true, 'getUser', { openId: 'cust-2' }, { code: 'Nubo.OK', data: { openId: 'cust-2', nickName: '陳大文', alias: '陳大文', userType: 'contact', image: '' } }],
    ['a member by its user id', true, 'getUser', { openId: 'agent-1' }, { code: 'Nubo.OK', data: { openId: 'agent-1', nickName: '小美', alias: '小美', userType: 'employee', image: 'https://a/agent.png' } }],
    ['nobody', true, 'getAvatar', 'ghost', { code: 'Nubo.NotExistUser' }],
    ['the avatar of a room', true, 'getAvatar', { openId: 'cust-1' }, { code: 'Nubo.OK', data: { image: 'https://a/1.png' } }],
    ['a window without a url', true, 'openWindow', { url: ' ' }, { code: 'Nubo.InvalidParams', msg: 'url is required' }],
    ['a share without the screen offering one', true, 'shareTargetPicker', { templateObj: {} }, { code: 'Nubo.NotSupport', msg: 'shareTargetPicker is not supported by current host' }],
  ])('%s', async (_name, inRoom, method, params, answer) => {
    expect(await host(inRoom).h.request(method, params)).toEqual(answer);
  });

  it('the member getUserRooms answers with the open id it was asked for', async () => {
    expect(await host(true).h.api.getUserRooms!('cust-1')).toEqual({ code: 'Nubo.NotSupport', msg: 'getUserRooms is not supported by current host', data: { openId: 'cust-1' } });
  });

  it('init answers at once and repeats the same answer as "initLApp" later, once per call', async () => {
    vi.useFakeTimers();
    const { h, events, record } = host(true);
    h.api.listen('initLApp', record);
    const answer = h.api.init() as Record<string, unknown>;
    expect(answer).toMatchObject({ code: 'Nubo.OK', nuboId: 'app-1', data: { id: 'u-1', authToken: null }, nuboItem: { id: 'app-1', title: 'card', userType: 'all' } });
    expect(answer.info).toMatchObject({ openerScene: 'Room', openerType: 'serviceRoom', roomId: 'room-1', userInfo: { openId: 'cust-1', nickName: '王小明' } });
    await h.request('init', {});
    expect(events).toEqual([]);
    vi.advanceTimersByTime(INIT_EVENT_DELAY_MS);
    expect(events).toEqual([['initLApp', answer], ['initLApp', expect.objectContaining({ nuboId: 'app-1' })]]);
  });

  it('a disposed host emits no pending "initLApp" and no longer reaches the screen', async () => {
    vi.useFakeTimers();
    const { h, calls, events, record } = host(true);
    h.api.listen('initLApp', record);
    h.api.init();
    h.dispose();
    vi.advanceTimersByTime(INIT_EVENT_DELAY_MS);
    await h.request('close');
    expect(events).toEqual([]);
    expect(calls).toEqual([]);
  });

  it('emits keyed answers under the word and the callback id, room answers under the room id', async () => {
    const { h, events, record } = host(true);
    for (const name of ['getNuboItemk1', 'openRoomk2', 'getRoomStatus', 'getAvatarcust-1', 'scanCodek3']) h.api.listen(name, record);
    await h.request('getNuboItem', { nuboId: 'app-1' }, 'k1');
    await h.request('openRoom', { roomId: 'room-2', callbackId: 'k2' });
    await h.request('getRoomStatus', {});
    await h.request('getAvatar', { openId: 'cust-1' });
    await h.api.scanCode('k3');
    expect(events.map(([name, payload]) => [name, (payload as { code: string }).code])).toEqual([
      ['getNuboItemk1', 'Nubo.OK'], ['openRoomk2', 'Nubo.OK'], ['getRoomStatus', 'Nubo.OK'], ['getAvatarcust-1', 'Nubo.OK'], ['scanCodek3', 'Nubo.NotSupport'],
    ]);
  });

  it('lasting handlers run before once handlers, a handler added twice runs once, and a once handler runs once', () => {
    const { h } = host(true);
    const order: string[] = [];
    const lasting = () => order.push('lasting');
    h.api.listenonce('e', () => order.push('once'));
    h.api.listen('e', lasting);
    h.api.listen('e', lasting);
    h.api.listen('e', () => {
      throw new Error('a faulty page handler');
    });
    h.emit('e');
    h.emit('e');
    expect(order).toEqual(['lasting', 'once', 'lasting']);
  });

  it('opens a held room, or one the facade loads, in a chat window and tells the screen', async () => {
    const { h, calls } = host(true);
    expect(await h.request('openChat', 'room-2')).toEqual({ code: 'Nubo.OK', data: true, roomId: 'room-2' });
    expect(await h.request('openUserRoom', { openId: 'cust-1' })).toEqual({ code: 'Nubo.OK', data: true, roomId: 'room-1' });
    expect(await h.request('openRoom', { roomId: 'room-remote' })).toEqual({ code: 'Nubo.OK', data: true, roomId: 'room-remote' });
    expect(chat.openRoomWindow.mock.calls.map(([id]) => id)).toEqual(['room-2', 'room-1', 'room-remote']);
    expect(calls).toEqual(['opened room-2', 'opened room-1', 'opened room-remote']);
    chat.loadRoom.mockRejectedValueOnce(new Error('offline'));
    expect(await h.request('openRoom', { roomId: 'room-x' })).toEqual({ code: 'Nubo.RequestFailed', msg: 'offline' });
  });

  it('sends only into the opener room, through the chat store when the screen has no sender', async () => {
    const { h } = host(true);
    expect(await h.request('sendMessage', { msg: '你好', type: 'Text' })).toEqual({ code: 'Nubo.OK', data: true });
    expect(await h.api.sendMessage('再見')).toEqual({ code: 'Nubo.OK', data: true });
    expect(chat.send.mock.calls).toEqual([[{ roomId: 'room-1', type: 'text', text: '你好' }], [{ roomId: 'room-1', type: 'text', text: '再見' }]]);
  });

  it('reports unread 0 before the badge when the state turns off, only the badge when it turns on', async () => {
    const { h, calls } = host(true);
    await h.request('sendNuboState', { value: false });
    await h.request('sendState', { value: true });
    await h.request('sendNuboStateNumber', { value: 3 });
    expect(calls).toEqual(['unread 0', 'badge false', 'badge true', 'unread 3']);
  });

  it('offers the 47 members of the flat API', () => {
    expect(Object.keys(host(true).h.api)).toHaveLength(47);
  });

  it.each([
    ['SERVICES', 'serviceRoom'],
    ['LINE_GROUP', 'group'],
    ['PERSON', 'self'],
    ['SOMETHING', 'unkonw'],
    [undefined, 'unkonw'],
  ])('room type %s opens as %s', (type, expected) => {
    expect(resolveOpenerType(type)).toBe(expected);
  });
});

describe('the opener', () => {
  it.each([
    ['a team room counts distinct members', { roomType: 'SERVICE_MEMBER', members: [member('a'), member('b', { openId: 'b' }), member('c', { userInfo: { openId: 'c' } })] }, { roomName: '團隊聊天室(3)' }],
    ['a team room without members', { roomType: 'SERVICE_MEMBER', members: [] }, { roomName: '團隊聊天室' }],
    ['my room', { roomType: 'PERSON', name: 'x' }, { roomName: '我的聊天室' }],
    ['a task room by its task', { roomType: 'BUSINESS', name: '房', taskInfo: { name: ' ' } }, { roomName: '房' }],
    ['a service room is owned by its customer member', { roomType: 'SERVICES', name: ' 客 ', members: [member('e', { type: 'Employee', openId: 'e' }), member('v', { type: ' Visitor ' })] }, { roomName: '客', roomOwnerId: 'v', roomMembers: ['e', 'v'] }],
  ])('%s', (_name, fields, expected) => {
    expect(buildOpenerRoomInfo({ id: 'r', name: '', ...fields } as unknown as ChatRoom)).toMatchObject(expected);
  });

  it('from a message menu carries the message, its text only for a text', () => {
    expect(buildMessageOpener(room, 'u-1', { id: 'msg-1', type: 'text', text: '訂單 123' })).toMatchObject({ openerSource: 'message', msgId: 'msg-1', msg: '訂單 123', roomId: 'room-1' });
    expect(buildMessageOpener(room, 'u-1', { id: 'msg-2', type: 'image', text: '[图片]' })).not.toHaveProperty('msg');
  });
});

describe('a mini-app message for the room', () => {
  it.each([
    ['a text', '你好', 'Text', { type: 'text', text: '你好' }],
    ['a text given as {text}', { text: '👋' }, 'Text', { type: 'text', text: '👋' }],
    ['another object as text', { a: 1 }, undefined, { type: 'text', text: '{"a":1}' }],
    ['an image by its url', { url: 'https://x/y.png' }, 'image', { type: 'image', text: '[图片]', attachment: { fileUrl: 'https://x/y.png' } }],
    ['a template from JSON text', '{"title":"訂單","description":"已出貨"}', 'template', { type: 'template', text: '訂單', template: { title: '訂單', description: '已出貨' } }],
  ])('%s', (_name, content, type, expected) => {
    expect(toNuboSendRequest('r', content, type)).toEqual({ roomId: 'r', ...expected });
  });
});
