import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatRoom } from '@/data/records';
import { installNuboChatAccess, type NuboChatAccess } from './host/nubo-chat-access';
import { buildNuboOpener } from './host/nubo-opener';
import { closeAsker, createScreenHost, type NuboScreenInputs } from './nubo-screen-host';

const room = { id: 'room-1', name: '王小明', roomType: 'SERVICES', status: 'serving', customerId: 'cust-1' } as unknown as ChatRoom;
const item = { id: 'app-1', name: 'card', url: 'http://127.0.0.1:1/card.html', displayType: 'room' };

let chatSend: ReturnType<typeof vi.fn>;
beforeEach(() => {
  chatSend = vi.fn(async () => undefined);
  installNuboChatAccess({ rooms: () => [room], activeRoomId: () => 'room-1', openRoomWindow: vi.fn(), loadRoom: vi.fn(async () => null), send: chatSend } as unknown as NuboChatAccess);
});

/** A host over inputs the screen changes afterwards, as a re-render does. */
function screen(inputs: Partial<NuboScreenInputs> = {}) {
  const latest = { current: { opener: buildNuboOpener(room, 'u-1'), activeRoomId: 'room-1', ...inputs } as NuboScreenInputs };
  return { host: createScreenHost(item, latest, false), latest };
}

describe('what a shown mini-app hands back to its screen', () => {
  it('puts picked text through the callback the screen gives at the time, and refuses it while the screen gives none', async () => {
    const { host, latest } = screen();
    expect(await host.request('selectMessage', { msg: '您好，這是報價' })).toEqual({ code: 'Nubo.NotSupport' });
    const picked: string[] = [];
    latest.current = { ...latest.current, callbacks: { onSelectMessage: (text) => picked.push(text) } };
    expect(await host.request('selectMessage', { msg: '您好，這是報價' })).toEqual({ code: 'Nubo.OK', data: true });
    expect(await host.request('selectMessage', { content: '  ' })).toEqual({ code: 'Nubo.InvalidParams', msg: 'selectMessage only supports non-empty text' });
    expect(await host.api.selectMessage('第二段')).toEqual({ code: 'Nubo.OK', data: true });
    expect(picked).toEqual(['您好，這是報價', '第二段']);
  });

  it('refuses picked text outside a room before asking the screen', async () => {
    const onSelectMessage = vi.fn();
    const { host } = screen({ opener: buildNuboOpener(undefined, 'u-1'), callbacks: { onSelectMessage } });
    expect(await host.request('selectMessage', { msg: 'hi' })).toEqual({ code: 'Nubo.DomainContextMismatch', msg: 'selectMessage requires chat room context' });
    expect(onSelectMessage).not.toHaveBeenCalled();
  });

  it('sends through the screen\'s pipeline when it gives one, else through the chat store', async () => {
    const { host, latest } = screen();
    await host.request('sendMessage', { msg: 'one' });
    expect(chatSend).toHaveBeenCalledWith(expect.objectContaining({ roomId: 'room-1', text: 'one' }));
    const onSendMessage = vi.fn(async () => undefined);
    latest.current = { ...latest.current, callbacks: { onSendMessage } };
    await host.request('sendMessage', { msg: 'two' });
    expect(onSendMessage).toHaveBeenCalledWith(expect.objectContaining({ roomId: 'room-1', text: 'two' }));
    expect(chatSend).toHaveBeenCalledTimes(1);
  });
});

describe('whether a shown page is asked to close', () => {
  it.each([
    ['never started', () => undefined, false],
    ['started with this host', (host: ReturnType<typeof screen>['host']) => void host.request('init'), true],
    ['started with an earlier host of its place', (host: ReturnType<typeof screen>['host']) => host.resumeInit(), true],
  ])('a page that %s: asked %s', async (_, start, asked) => {
    const { host } = screen();
    await start(host);
    const told: string[] = [];
    expect(closeAsker(host, (name) => told.push(name))()).toBe(asked);
    expect(told).toEqual(asked ? ['closeNubo'] : []);
    host.dispose();
  });
});
