import { describe, expect, it, vi } from 'vitest';
import type { ChatMessage } from '@/data/records';
import type { NotificationClick } from '../settings/native-settings';
import { MessageNotifier, type NotifierDeps } from './message-notifier';
import { decideMessageAlert, notificationPayloadOf } from './notification-decision';

const NOW = 1_800_000_000_000;
const msg = (patch: Partial<ChatMessage> = {}): ChatMessage => ({
  id: 'm1', roomId: 'r1', sender: 'customer', type: 'text', text: 'hello', createdAt: NOW, status: 'sent', ...patch,
});

describe('the alert decision', () => {
  it.each([
    ['customer, own room open, visible', {}, false, 'r1', true, { sound: false, notify: false }],
    ['customer, own room open, hidden, notifications on', {}, true, 'r1', true, { sound: true, notify: true }],
    ['customer, hidden, notifications off', {}, true, null, false, { sound: false, notify: false }],
    ['customer, another room, visible', {}, false, 'r2', true, { sound: true, notify: false }],
    ['customer, another room, visible, notifications off', {}, false, 'r2', false, { sound: true, notify: false }],
    ['an event never rings', { type: 'event' as const }, true, null, true, { sound: false, notify: false }],
    ['an agent never rings', { sender: 'agent' as const }, true, null, true, { sound: false, notify: false }],
    ['my own never rings', { sender: 'me' as const }, false, 'r2', true, { sound: false, notify: false }],
    ['a system line never rings', { sender: 'system' as const }, true, null, true, { sound: false, notify: false }],
    ['a secretary rings', { sender: 'secretary' as const }, false, null, true, { sound: true, notify: false }],
  ])('%s', (_, patch, hidden, active, enabled, decision) => {
    expect(decideMessageAlert(msg(patch), { mainWindowHidden: hidden, activeWindowId: active, systemNotificationEnabled: enabled })).toEqual(decision);
  });

  it.each([
    ['text trimmed', '  hi  ', 'hi'],
    ['empty', '', '你有一則新消息'],
    ['only spaces', '   ', '你有一則新消息'],
    ['not a text', 42 as unknown as string, '你有一則新消息'],
    ['capped at 200 code points', '😀'.repeat(250), `${'😀'.repeat(200)}…`],
    ['a text of megabytes, from its beginning', `${'長'.repeat(200)}${'x'.repeat(4.5 * 1024 * 1024)}`, `${'長'.repeat(200)}…`],
  ])('payload body: %s', (_, text, body) => {
    expect(notificationPayloadOf(msg({ text }))).toEqual({ title: '新消息', body, roomId: 'r1', messageId: 'm1' });
  });
});

function harness(options: { hidden?: boolean; enabled?: boolean; sound?: boolean; hiddenQuery?: 'fail' } = {}) {
  const played: string[] = [];
  const prepared: string[] = [];
  const shown: unknown[] = [];
  let onHidden: ((s: { hidden: boolean }) => void) | null = null;
  let onClick: ((c: NotificationClick) => void) | null = null;
  const unlistened: string[] = [];
  const deps: NotifierDeps = {
    getHiddenState: () => (options.hiddenQuery === 'fail' ? Promise.reject(new Error('no bridge')) : Promise.resolve({ hidden: options.hidden ?? false })),
    onHiddenChange: async (cb) => { onHidden = cb; return async () => { unlistened.push('hidden'); }; },
    onClick: async (cb) => { onClick = cb; return async () => { unlistened.push('click'); }; },
    showNotification: async (payload) => { shown.push(payload); return { ok: true }; },
    playMessageSound: async (id) => { played.push(id); return true; },
    prepareMessageSound: (id) => { prepared.push(id); },
    systemNotificationEnabled: () => options.enabled ?? true,
    soundSettings: () => ({ messageSoundEnabled: options.sound ?? true, messageSoundId: 'system-3' }),
    now: () => NOW,
  };
  const notifier = new MessageNotifier(deps);
  const flush = () => new Promise((r) => setTimeout(r, 0));
  const receive = async (message: ChatMessage, active: string | null = null) => {
    await notifier.deliver(message, notifier.decide(message, active));
  };
  return { notifier, played, prepared, shown, unlistened, flush, receive, hide: (h: boolean) => onHidden?.({ hidden: h }), click: (c: NotificationClick) => onClick?.(c) };
}

describe('the message notifier', () => {
  it.each([
    [true, ['system-3']],
    [false, []],
  ])('sound on %s: attaching readies the sound once, before any message', (sound, prepared) => {
    const h = harness({ sound });
    h.notifier.attach(() => undefined);
    h.notifier.attach(() => undefined);
    expect(h.prepared).toEqual(prepared);
    expect(h.played).toEqual([]);
  });

  it('takes the hidden state from the native query and then from the event', async () => {
    const h = harness({ hidden: true });
    h.notifier.attach(() => undefined);
    await h.flush();
    expect(h.notifier.mainWindowHidden).toBe(true);
    h.hide(false);
    expect(h.notifier.mainWindowHidden).toBe(false);
  });

  it('a failed hidden query counts as visible and is logged', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const h = harness({ hiddenQuery: 'fail' });
    h.notifier.attach(() => undefined);
    await h.flush();
    expect(h.notifier.mainWindowHidden).toBe(false);
    expect(warn.mock.calls.some((c) => c.includes('get main window taskbar hidden state failed'))).toBe(true);
    warn.mockRestore();
  });

  it('rings and notifies once per message id, with the chosen sound', async () => {
    const h = harness({ hidden: true });
    h.notifier.attach(() => undefined);
    await h.flush();
    await h.receive(msg());
    await h.receive(msg());
    await h.receive(msg({ id: 'm2', text: '' }));
    expect(h.played).toEqual(['system-3', 'system-3']);
    expect(h.shown).toEqual([
      { title: '新消息', body: 'hello', roomId: 'r1', messageId: 'm1' },
      { title: '新消息', body: '你有一則新消息', roomId: 'r1', messageId: 'm2' },
    ]);
  });

  it('a replayed backlog neither rings nor notifies; the sound switch mutes only the sound', async () => {
    const loud = harness({ hidden: true });
    loud.notifier.attach(() => undefined);
    await loud.flush();
    await loud.receive(msg({ id: 'replayed-now', replayed: true }));
    expect([loud.played, loud.shown]).toEqual([[], []]);
    const h = harness({ hidden: true, sound: false });
    h.notifier.attach(() => undefined);
    await h.flush();
    for (let i = 0; i < 5; i += 1) await h.receive(msg({ id: `old-${i}`, createdAt: NOW - 10 * 60_000 }));
    // What the offline queue replays is backlog however recent.
    await h.receive(msg({ id: 'replayed-now', replayed: true }));
    expect(h.shown).toEqual([]);
    await h.receive(msg({ id: 'fresh' }));
    expect(h.played).toEqual([]);
    expect(h.shown).toHaveLength(1);
  });

  it('a click opens the room; a failure is logged and later clicks still work', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const h = harness();
    const opened: NotificationClick[] = [];
    h.notifier.attach(async (click) => {
      opened.push(click);
      if (click.roomId === 'bad') throw new Error('boom');
    });
    await h.flush();
    h.click({ roomId: 'bad' });
    h.click({ roomId: 'r1', messageId: 'm1' });
    await h.flush();
    expect(opened).toEqual([{ roomId: 'bad' }, { roomId: 'r1', messageId: 'm1' }]);
    expect(warn.mock.calls.some((c) => c.includes('open room from message notification failed'))).toBe(true);
    warn.mockRestore();
  });

  it('detaching removes both listeners and forgets the hidden state; attaching twice listens once', async () => {
    const h = harness({ hidden: true });
    h.notifier.attach(() => undefined);
    h.notifier.attach(() => undefined);
    await h.flush();
    h.notifier.detach();
    await h.flush();
    expect(h.unlistened.sort()).toEqual(['click', 'hidden']);
    expect(h.notifier.mainWindowHidden).toBe(false);
  });

  it('a refused notification is logged and does not throw', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const h = harness({ hidden: true });
    const notifier = new MessageNotifier({ ...(h.notifier as unknown as { deps: NotifierDeps }).deps, showNotification: async () => ({ ok: false, error: '' }) });
    notifier.attach(() => undefined);
    await h.flush();
    await notifier.deliver(msg(), notifier.decide(msg(), null));
    expect(warn.mock.calls.find((c) => c.includes('show message notification failed'))?.[2]).toEqual({ roomId: 'r1', messageId: 'm1', error: 'unknown error' });
    warn.mockRestore();
  });
});
