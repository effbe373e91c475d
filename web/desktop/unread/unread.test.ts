import { describe, expect, it } from 'vitest';
import { AccountBadgeUnread } from './account-badge-unread';
import { badgeText, normalizeUnread, socketBadgeOf, sumRelationUnread } from './unread-rules';

describe('unread rules', () => {
  it.each([
    [7, 7], [4.7, 4], [0, 0], [-2, 0], ['5', 0], [Number.NaN, 0], [Infinity, 0], [null, 0],
  ])('normalises %j to %j', (value, expected) => expect(normalizeUnread(value)).toBe(expected));

  it('sums the teams: 3, absent, -2, 4.7 and "5" give 7', () => {
    expect(sumRelationUnread([{ unreadCount: 3 }, {}, { unreadCount: -2 }, { unreadCount: 4.7 }, { unreadCount: '5' }])).toBe(7);
  });

  it.each([
    [0, ''], [1, '1'], [99, '99'], [100, '99+'], [150, '99+'], [-3, ''],
  ])('badge text of %j is %j', (count, text) => expect(badgeText(count)).toBe(text));

  const envelope = (over: Record<string, unknown>) => ({ event: 'Create', code: 'Message', name: 'Kova.Message', content: {}, ...over });
  it.each([
    ['content.unread', envelope({ content: { unread: { badgeUnreadCount: 4 } } }), 4],
    ['content.message.unread as text', envelope({ name: 'Kova.Notice', content: { message: { unread: { badgeUnreadCount: '12' } } } }), 12],
    ['content.unread wins', envelope({ content: { unread: { badgeUnreadCount: 1 }, message: { unread: { badgeUnreadCount: 2 } } } }), 1],
    ['an update', envelope({ event: 'Update', content: { unread: { badgeUnreadCount: 4 } } }), null],
    ['another name', envelope({ name: 'Kova.Room', content: { unread: { badgeUnreadCount: 4 } } }), null],
    ['a text that is no number', envelope({ content: { unread: { badgeUnreadCount: 'many' } } }), null],
    ['an empty text', envelope({ content: { unread: { badgeUnreadCount: ' ' } } }), null],
    ['no unread object', envelope({ content: { unread: 4 } }), null],
  ])('socket badge: %s', (_name, value, expected) => expect(socketBadgeOf(value)).toBe(expected));
});

// A native side that answers when the test lets it, recording what reached it.
function nativeSide() {
  const received: number[] = [];
  const pending: { count: number; answer(ok: boolean): void }[] = [];
  let automatic: boolean | null = true;
  const push = (count: number) =>
    new Promise<boolean>((resolve) => {
      if (automatic !== null) {
        if (automatic) received.push(count);
        resolve(automatic);
        return;
      }
      pending.push({ count, answer: (ok) => { if (ok) received.push(count); resolve(ok); } });
    });
  return {
    received,
    push,
    hold: () => { automatic = null; },
    failAll: () => { automatic = false; },
    answerAll: () => { automatic = true; },
    answerNext: (ok = true) => pending.shift()!.answer(ok),
    pendingCounts: () => pending.map((p) => p.count),
  };
}

describe('AccountBadgeUnread', () => {
  it('pushes the first total even at 0, then only changes unless forced', async () => {
    const native = nativeSide();
    const badge = new AccountBadgeUnread(native.push);
    await badge.syncUnreadCount(0);
    await badge.syncUnreadCount(0);
    await badge.syncFromSocketBadge(12);
    await badge.syncFromSocketBadge(12);
    await badge.syncUnreadCount(12, { force: true });
    expect(native.received).toEqual([0, 12, 12]);
    expect(badge.getUnreadCount()).toBe(12);
  });

  it('runs one push at a time and lets the newest waiting total win', async () => {
    const native = nativeSide();
    const badge = new AccountBadgeUnread(native.push);
    native.hold();
    const all = [1, 2, 3, 4].map((n) => badge.syncUnreadCount(n));
    expect(native.pendingCounts()).toEqual([1]);
    native.answerNext();
    await Promise.resolve();
    await Promise.resolve();
    expect(native.pendingCounts()).toEqual([4]);
    native.answerNext();
    await Promise.all(all);
    expect(native.received).toEqual([1, 4]);
    expect(badge.getUnreadCount()).toBe(4);
  });

  it('records a total only once the native side took it, so the next sync tries again', async () => {
    const native = nativeSide();
    const badge = new AccountBadgeUnread(native.push);
    await badge.syncUnreadCount(3);
    native.failAll();
    await badge.syncUnreadCount(5);
    expect(badge.getUnreadCount()).toBe(3);
    native.answerAll();
    await badge.syncUnreadCount(5);
    expect(native.received).toEqual([3, 5]);
    expect(badge.getUnreadCount()).toBe(5);
  });

  it('skips a total equal to the one already on its way', async () => {
    const native = nativeSide();
    const badge = new AccountBadgeUnread(native.push);
    native.hold();
    const first = badge.syncUnreadCount(9);
    await badge.syncUnreadCount(9);
    native.answerNext();
    await first;
    expect(native.received).toEqual([9]);
  });
});
