import { describe, expect, it } from 'vitest';
import type { CrmClient, CrmCustomer } from '@/data/records';
import {
  avatarSource, customerDisplayName, emptyCategories, isFavoriteOf, mergedIndex, patchCategories, percentOf, readActiveCategory, readLastRefreshAt,
  refreshDue, type ClientCategories,
} from './customer-rules';

const day = (n: number) => new Date(Date.UTC(2026, 0, n));
const client = (id: string, patch: Partial<CrmClient> = {}): CrmClient => ({
  id, name: id, favorites: [], isVIP: false, manuallyMarked: false, joinedAt: day(10), lastInteraction: day(10), isFollowingOnly: false,
  totalMessages: 0, activeDays: 0, conversationCount: 0, referralCount: 0, totalPurchase: 0, orderCount: 0, avgOrderValue: 0, unreadCount: 0, ...patch,
});
const categories = (lists: Partial<Record<keyof ClientCategories, CrmClient[]>>): ClientCategories => {
  const c = emptyCategories();
  for (const [key, items] of Object.entries(lists)) c[key as keyof ClientCategories] = { items: items!, totalCount: items!.length };
  return c;
};
const storage = (value: string | null) => ({ getItem: () => value, setItem: () => undefined });

describe('display values', () => {
  it.each([
    [' 阿明 ', ' 小明 ', '小明'],
    ['阿明', '  ', '阿明'],
    ['  ', undefined, '  '],
    [undefined, undefined, ''],
  ])('name %j alias %j shows %j', (name, alias, shown) => expect(customerDisplayName(name, alias)).toBe(shown));

  it.each([
    ['https://x/a.png', { kind: 'url', url: 'https://x/a.png' }],
    ['data:image/png;base64,AA', { kind: 'url', url: 'data:image/png;base64,AA' }],
    ['../a.png', { kind: 'url', url: '../a.png' }],
    ['avatar-123', { kind: 'id', id: 'avatar-123' }],
    ['  ', { kind: 'none' }],
    [undefined, { kind: 'none' }],
  ])('avatar %j', (avatar, source) => expect(avatarSource(avatar)).toEqual(source));

  it.each([
    [0, 0, 0],
    [5, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
    [3, 3, 100],
  ])('%i of %i is %i%%', (count, total, percent) => expect(percentOf(count, total)).toBe(percent));
});

describe('stored keys', () => {
  it.each([
    ['vip', 'vip'],
    ['active', 'active'],
    ['VIP', 'favorite'],
    ['nonsense', 'favorite'],
    [null, 'favorite'],
  ])('active category %j reads %j', (stored, category) => expect(readActiveCategory(storage(stored))).toBe(category));

  it.each([
    ['1700000000000', 1700000000000],
    ['abc', 0],
    ['', 0],
    [null, 0],
  ])('last refresh %j reads %j', (stored, value) => expect(readLastRefreshAt(storage(stored))).toBe(value));

  it.each([
    [100_000, 129_999, false],
    [100_000, 130_000, true],
    [0, 30_000, true],
  ])('refreshed at %i, now %i: due %j', (last, now, due) => expect(refreshDue(last, now)).toBe(due));
});

describe('merged index', () => {
  it('a customer in two lists is merged: later fields, earlier join, later interaction, VIP from either', () => {
    const index = mergedIndex(
      categories({
        favorite: [client('c1', { name: '舊名', joinedAt: day(1), lastInteraction: day(5), isVIP: true, favorites: [{ userId: 'u', serviceNumberId: 's', clientId: 'c1', createdAt: day(1) }] })],
        active: [client('c1', { name: '新名', joinedAt: day(3), lastInteraction: day(9), lastIncomingAt: day(9) })],
      }),
    );
    const merged = index.get('c1')!;
    expect(merged.name).toBe('新名');
    expect(merged.joinedAt).toEqual(day(1));
    expect(merged.lastInteraction).toEqual(day(9));
    expect(merged.lastIncomingAt).toEqual(day(9));
    expect(merged.isVIP).toBe(true);
    expect(merged.favorites).toHaveLength(1);
    expect(index.size).toBe(1);
  });

  it.each([
    ['this agent in this service number', 'u1', 's1', true],
    ['another service number', 'u1', 's2', false],
    ['another agent', 'u2', 's1', false],
  ])('favourite entry of %s', (_what, userId, serviceNumberId, favorite) => {
    const c = client('c1', { favorites: [{ userId: 'u1', serviceNumberId: 's1', clientId: 'c1', createdAt: day(1) }] });
    expect(isFavoriteOf(c, userId, serviceNumberId)).toBe(favorite);
  });
});

describe('patching the lists from a customer record', () => {
  const record = (patch: Partial<CrmCustomer>): CrmCustomer => ({ id: 'c1', name: '', avatar: '', channels: [], tags: [], firstContact: '', lastContact: '', totalConversations: 0, ...patch });

  it('patches every list holding the customer and keeps the others as they were', () => {
    const before = categories({ favorite: [client('c1', { alias: '' })], vip: [client('c2')], active: [client('c1', { chatRoomId: 'room-kept' })] });
    const after = patchCategories(before, record({ name: '王小明', remarkName: '小明', roomId: 'room-1', entrySourceId: 'sn-2', notes: '常客' }));
    expect(after.favorite.items[0]).toMatchObject({ name: '王小明', alias: '小明', chatRoomId: 'room-1', serviceNumberId: 'sn-2', lastMessage: '常客' });
    expect(after.active.items[0]!.chatRoomId).toBe('room-kept');
    expect(after.vip).toBe(before.vip);
    expect(after.recent).toBe(before.recent);
  });

  it('a record that changes nothing keeps the lists themselves', () => {
    const before = categories({ favorite: [client('c1', { name: '王', alias: '小王' })] });
    expect(patchCategories(before, record({ name: '  ', remarkName: '別名' }))).toBe(before);
  });
});
