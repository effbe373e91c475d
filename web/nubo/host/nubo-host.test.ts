import { describe, expect, it, vi } from 'vitest';
import { createNuboHost, type NuboHostOptions } from './nubo-host';
import { buildNuboOpener, resolveOpenerType } from './nubo-opener';
import { toNuboSendRequest } from './nubo-send';
import type { ChatRoom } from '@/data/records';

const room = { id: 'room-1', name: '王小明', roomType: 'SERVICES', status: 'serving', customerId: 'cust-1', serviceNumberId: 'sn-1', channel: 'Line' } as unknown as ChatRoom;
const profile = { id: 'u-1', nickName: '客服', userType: 'employee', openId: 'u-1', appType: 'client', clientType: 'kova', authToken: null } as const;
const item = { id: 'app-1', name: 'card', url: 'http://127.0.0.1:1/card.html', displayType: 'room' };

function host(inRoom: boolean, extra: Partial<NuboHostOptions> = {}) {
  const calls: string[] = [];
  const onSendMessage = vi.fn(async () => undefined);
  const h = createNuboHost({
    nuboItem: item,
    getOpener: () => buildNuboOpener(inRoom ? room : undefined, 'u-1'),
    getRoom: (id) => (id === room.id ? { roomType: 'SERVICES', status: 'serving', channel: 'Line' } : undefined),
    profile,
    callbacks: {
      onSendMessage,
      onUnreadChange: (n) => calls.push(`unread ${n}`),
      onBadgeStateChange: (b) => calls.push(`badge ${b}`),
      onTitleChange: (t) => calls.push(`title ${t}`),
      onClose: () => calls.push('close'),
    },
    ...extra,
  });
  return { h, calls, onSendMessage };
}

describe('the mini-app host router', () => {
  it.each([
    ['an unknown method', false, 'scanCode', {}, { code: 'Nubo.NotSupport', msg: 'scanCode is not supported by current host' }],
    ['a name of the object prototype', true, 'constructor', {}, { code: 'Nubo.NotSupport', msg: 'constructor is not supported by current host' }],
    ['a room method from the app list', false, 'getRoomStatus', {}, { code: 'Nubo.DomainContextMismatch', msg: 'getRoomStatus requires chat room context' }],
    ['sending from the app list', false, 'sendMessage', { msg: 'hi' }, { code: 'Nubo.DomainContextMismatch', msg: 'sendMessage requires chat room context' }],
    ['the status of the opener room', true, 'getRoomStatus', {}, { code: 'Nubo.OK', data: { status: 'serving', channel: 'Line', channelList: ['Line'] } }],
    ['a blank title', true, 'changeNuboTilte', { title: '   ' }, { code: 'Nubo.InvalidParams', msg: 'title is required' }],
    ['a template that is a JSON list', true, 'sendMessage', { msg: '[1,2]', type: 'template' }, { code: 'Nubo.InvalidParams', msg: 'template message must be a valid JSON object string' }],
    ['an unknown item', true, 'getNuboItem', { nuboId: 'nope' }, { code: 'Nubo.NotExist' }],
    ['closing', true, 'closeNubo', undefined, true],
  ])('%s', async (_name, inRoom, method, params, answer) => {
    expect(await host(inRoom).h.request(method, params)).toEqual(answer);
  });

  it('init answers the profile, the item and the opener room', async () => {
    const answer = (await host(true).h.request('init', {})) as Record<string, unknown>;
    expect(answer).toMatchObject({ code: 'Nubo.OK', nuboId: 'app-1', data: { id: 'u-1', authToken: null }, nuboItem: { id: 'app-1', title: 'card', userType: 'all' } });
    expect(answer.info).toMatchObject({ openerScene: 'Room', openerType: 'serviceRoom', roomId: 'room-1', userInfo: { openId: 'cust-1', nickName: '王小明' } });
  });

  it('sends only into the opener room, whatever room the app names', async () => {
    const { h, onSendMessage } = host(true);
    expect(await h.request('sendMessage', { msg: '你好', type: 'Text', roomId: 'room-other' })).toEqual({ code: 'Nubo.OK', data: true });
    expect(onSendMessage).toHaveBeenCalledWith({ roomId: 'room-1', type: 'text', text: '你好' });
  });

  it('reports unread 0 before the badge when the state turns off, only the badge when it turns on', async () => {
    const { h, calls } = host(true);
    await h.request('sendNuboState', { value: false });
    await h.request('sendState', { value: true });
    await h.request('sendNuboStateNumber', { value: 3 });
    expect(calls).toEqual(['unread 0', 'badge false', 'badge true', 'unread 3']);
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
