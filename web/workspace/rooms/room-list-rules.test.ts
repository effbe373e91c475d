import { describe, expect, it } from 'vitest';
import type { ChatRoom } from '@/data/records';
import { createPlaceholderRoom } from '@/data/records/room-model';
import {
  PULL_IDLE, pullLabel, pullMove, pullPress, pullRelease, type PullState,
} from './pull-to-refresh';
import { agentNameOf, allowsFavorite, avatarHashColor, roomTimeText, rowAvatar, statusTagOf, unreadBadgeText } from './room-row-rules';
import {
  defaultScope, placeLists, resolveListRole, tabHeaders, visibleRooms, type ListPlace, type ListSources, type ListViewer, type RoomListTab,
} from './room-tabs';

const room = (id: string, patch: Partial<ChatRoom> = {}): ChatRoom => ({
  ...createPlaceholderRoom(id, new Date('2026-01-01T00:00:00Z')),
  name: id,
  hydrationStatus: 'hydrated',
  sessionStatus: 'AgentActive',
  tenantId: 't1',
  serviceNumberId: 'sn1',
  ...patch,
});

const place: ListPlace = { tenantId: 't1', serviceNumberId: 'sn1', personalRoomId: 'me', teamRoomId: 'team', systemRoomId: 'sys' };
const sources = (patch: Partial<ListSources> = {}): ListSources => ({
  rooms: [], robotRooms: [], lineGroupRooms: [], processingScopeSnapshot: null, processingTotalCount: null, lineGroupTotalCount: null, ...patch,
});
const ids = (tab: RoomListTab, s: ListSources, viewer: ListViewer, p: ListPlace = place) =>
  visibleRooms(tab, placeLists(s, p), s, viewer).map((r) => r.id);

const fixed = [
  room('me', { roomType: 'PERSON', sessionStatus: undefined }),
  room('team', { roomType: 'SERVICE_MEMBER', sessionStatus: undefined }),
  room('sys', { roomType: 'SYSTEM', sessionStatus: undefined }),
];
const owner: ListViewer = { role: 'owner', scope: 'all' };
const secretaryMine: ListViewer = { role: 'secretary', scope: 'mine' };

describe('tabs', () => {
  const rooms = [
    room('c1'),
    room('c2', { sessionStatus: 'RobotActive' }),
    room('c3', { sessionStatus: 'AgentStop' }),
    room('c4', { status: 'Delete' }),
    room('c5', { hiddenToSecretary: true }),
    room('other-sn', { serviceNumberId: 'sn2' }),
    room('other-team', { roomType: 'SERVICE_MEMBER', sessionStatus: undefined, serviceNumberId: 'sn2' }),
    room('someone-else', { roomType: 'PERSON', sessionStatus: undefined }),
    ...fixed,
  ];
  const groups = [room('g1', { roomType: 'LINE_GROUP', status: 'Delete', sessionStatus: undefined }), room('g2', { roomType: 'LINE_GROUP', tenantId: 't9' })];
  const s = sources({ rooms, robotRooms: [room('r1', { sessionStatus: 'RobotActive' })], lineGroupRooms: groups });

  it.each([
    ['robot', owner, ['c2', 'r1']],
    ['processing', owner, ['c1', 'c5', 'me', 'team', 'sys']],
    ['processing', { role: 'secretary', scope: 'all' }, ['c1', 'me', 'team', 'sys']],
    // Before the server said which rooms are "mine", a secretary sees only the fixed rooms.
    ['processing', secretaryMine, ['me', 'team', 'sys']],
    ['done', owner, ['c3']],
    // A group the team has left stays, to show that it was left; one of another team does not.
    ['group', owner, ['g1']],
  ] as const)('%s tab for %j', (tab, viewer, expected) => {
    expect(ids(tab, s, viewer).sort()).toEqual([...expected].sort());
  });

  it('a processing snapshot of the chosen scope narrows the tab to its rooms plus the fixed ones', () => {
    const narrowed = { ...s, processingScopeSnapshot: { scope: 'mine' as const, roomIds: ['c5'] } };
    expect(ids('processing', narrowed, { role: 'owner', scope: 'mine' }).sort()).toEqual(['c5', 'me', 'sys', 'team']);
    // A snapshot of the other scope says nothing about this one.
    expect(ids('processing', narrowed, { role: 'owner', scope: 'all' })).toHaveLength(5);
    expect(ids('processing', { ...s, processingScopeSnapshot: { scope: 'all', roomIds: ['c1'] } }, secretaryMine).sort()).toEqual(['me', 'sys', 'team']);
  });

  it('without known team and system ids every fixed room of the team shows', () => {
    const open = { tenantId: 't1', serviceNumberId: 'sn1' };
    const all = sources({ rooms: [...fixed, room('team2', { roomType: 'SERVICE_MEMBER', sessionStatus: undefined })] });
    expect(ids('processing', all, owner, open).sort()).toEqual(['me', 'sys', 'team', 'team2']);
  });

  it('sorts pinned with unread, unread, pinned, then the rest; newest first within each', () => {
    const t = (h: number) => `2026-03-01T${String(h).padStart(2, '0')}:00:00Z`;
    const list = sources({
      rooms: [
        room('pinned-old', { isPinned: true, updateTime: t(9) }),
        room('plain-new', { updateTime: t(12) }),
        room('unread-old', { unreadCount: 2, updateTime: t(8) }),
        room('unread-new', { unreadCount: 1, updateTime: t(10) }),
        room('pinned-unread', { isPinned: true, unreadCount: 1, updateTime: t(1) }),
        room('bad-time', { updateTime: 'not a time', time: 'nor this' }),
      ],
    });
    expect(ids('processing', list, owner, {})).toEqual(['pinned-unread', 'unread-new', 'unread-old', 'pinned-old', 'plain-new', 'bad-time']);
  });

  it('heads the tabs with counts and dots', () => {
    const withUnread = sources({
      ...s,
      rooms: [...s.rooms, room('c6', { sessionStatus: 'Timeout', unreadCount: 3 })],
      lineGroupRooms: [...groups, room('g3', { roomType: 'LINE_GROUP', unreadCount: 1 })],
      lineGroupTotalCount: 40,
    });
    const headers = tabHeaders(placeLists(withUnread, place), withUnread);
    expect(headers).toEqual([
      { tab: 'robot', count: 1, dot: false },
      { tab: 'processing', count: 5, dot: false },
      { tab: 'done', count: null, dot: true },
      // The place filter dropped a group, so the count is what is shown, not the server's total.
      { tab: 'group', count: 2, dot: true },
    ]);
    const sameTeam = sources({ lineGroupRooms: [room('g1', { roomType: 'LINE_GROUP' })], lineGroupTotalCount: 40, processingTotalCount: 12 });
    expect(tabHeaders(placeLists(sameTeam, place), sameTeam).map((h) => h.count)).toEqual([0, 12, null, 40]);
  });
});

describe('role and scope', () => {
  it.each([
    [{ hasTenantContext: true, employeeId: 'e1', bossOwnerId: 'e1' }, 'secretary', 'owner'],
    [{ hasTenantContext: true, employeeId: 'e1', bossOwnerId: 'e2', relationAccountId: 'a', contextAccountId: 'a' }, 'owner', 'secretary'],
    [{ hasTenantContext: false }, 'owner', 'owner'],
    [{ hasTenantContext: false }, undefined, 'secretary'],
    [{ hasTenantContext: true, relationAccountId: 'a', contextAccountId: 'a' }, 'secretary', 'owner'],
    [{ hasTenantContext: true, relationAccountId: 'a', contextAccountId: 'b' }, 'owner', 'secretary'],
  ] as const)('%j with fallback %s is %s', (facts, fallback, expected) => {
    expect(resolveListRole(facts, fallback)).toBe(expected);
  });

  it.each([
    ['owner', 'e1', 'all'],
    ['secretary', 'e1', 'mine'],
    ['secretary', null, 'all'],
  ] as const)('default scope of %s with employee %j is %s', (role, employee, scope) => {
    expect(defaultScope(role, employee)).toBe(scope);
  });
});

describe('row', () => {
  it.each([
    [{ unreadCount: 150 }, '99+'],
    [{ unreadCount: 99 }, '99'],
    [{ unreadCount: 0 }, null],
    [{ unreadCount: 5, sessionStatus: 'RobotActive' as const }, null],
  ])('badge of %j is %j', (patch, expected) => expect(unreadBadgeText(room('x', patch))).toBe(expected));

  const t = (key: string, options?: Record<string, unknown>) => `${key}${options?.time ? ` ${String(options.time)}` : ''}`;
  const now = new Date(2026, 5, 10, 15, 0); // Wednesday, 10 June 2026, local time
  const local = (...parts: [number, number, number, number, number]) => new Date(...parts).toISOString();
  it.each([
    [local(2026, 5, 10, 0, 5), '00:05'],
    [local(2026, 5, 9, 23, 59), 'list.time.yesterday 23:59'],
    [local(2026, 5, 8, 7, 3), 'list.time.dayBeforeYesterday 07:03'],
    [local(2026, 5, 7, 12, 0), 'list.time.weekday.0'],
    [local(2026, 5, 4, 12, 0), 'list.time.weekday.4'],
    [local(2026, 5, 3, 12, 0), '06/03'],
    [local(2025, 11, 31, 12, 0), '2025/12/31'],
    ['yesterday-ish', 'yesterday-ish'],
  ])('time of %s is %s', (updateTime, expected) => expect(roomTimeText({ updateTime, time: '' }, now, t)).toBe(expected));

  it('time without an update time is the raw time', () => expect(roomTimeText({ updateTime: '', time: '昨天' }, now, t)).toBe('昨天'));

  it('hashes ids to the twelve colours with 32-bit wrap-around', () => {
    // The same hash in exact integers, cut to 32 signed bits after every step.
    const reference = (key: string) => {
      let h = 0n;
      for (const unit of key.split('').map((c) => BigInt(c.charCodeAt(0)))) h = BigInt.asIntN(32, h * 31n + unit);
      return Number((h < 0n ? -h : h) % 12n);
    };
    expect(avatarHashColor('')).toBe('#4f46e5');
    expect(avatarHashColor('a')).toBe('#2563eb');
    for (const key of ['room-1', '64f0c1e2a9b3d4e5f6a7b8c9', '團隊聊天室', 'x'.repeat(40)]) {
      expect(avatarHashColor(key), key).toBe(['#4f46e5', '#2563eb', '#0ea5e9', '#10b981', '#16a34a', '#f59e0b', '#d97706', '#ef4444', '#dc2626', '#f472b6', '#8b5cf6', '#6366f1'][reference(key)]);
    }
  });

  it.each([
    [room('c1', { avatar: 'https://cdn.test/a.png' }), { imageUrl: 'https://cdn.test/a.png' }],
    [room('c1', { avatar: 'av-9' }), { avatarId: 'av-9' }],
    [room('t', { roomType: 'SERVICE_MEMBER', avatar: 'own', sessionStatus: undefined }), { avatarId: 'team-av' }],
    [room('s', { roomType: 'SYSTEM', avatar: '/sys.png', sessionStatus: undefined }), { imageUrl: '/sys.png', contain: true }],
    [room('c1', { avatarText: 'ZZ' }), { fallbackText: 'Name' }],
    [room('p', { roomType: 'PERSON', avatarText: 'ZZ', sessionStatus: undefined }), { fallbackText: 'ZZ', fallbackBackground: avatarHashColor('p') }],
    [room('c1', { name: '', hydrationStatus: 'loading' }), { fallbackText: '' }],
  ])('avatar %#', (r, expected) => expect(rowAvatar(r, 'Name', 'team-av')).toMatchObject(expected));

  it.each([
    [{}, true],
    [{ contactType: 'anonymous' }, false],
    [{ roomType: 'PERSON' as const }, false],
    [{ roomType: 'GROUP' as const, bffType: 'services' }, true],
  ])('favourite allowed for %j: %s', (patch, expected) => expect(allowsFavorite(room('x', patch))).toBe(expected));

  const directory = [{ id: 'e2', accountId: 'a2', name: '小美' }, { id: 'e3', personRoomId: 'pr3', name: '阿明' }];
  it.each([
    [{ sessionStatus: 'RobotActive' as const }, 'processing', { kind: 'robot' }],
    [{ sessionStatus: 'RobotActive' as const }, 'robot', null],
    [{ sessionStatus: 'DistributeActive' as const }, 'processing', null],
    [{ sessionStatus: 'AgentStop' as const }, 'done', null],
    [{ agentId: 'e1' }, 'processing', null],
    [{ agentId: 'a1' }, 'processing', null],
    [{ agentId: 'a2' }, 'processing', { kind: 'serving', name: '小美' }],
    [{ agentId: 'x', agentName: ' 老王 ' }, 'processing', { kind: 'serving', name: '老王' }],
    [{ agentId: 'x', lastMessage: JSON.stringify({ content: JSON.stringify({ acceptorId: 'pr3' }) }) }, 'processing', { kind: 'serving', name: '阿明' }],
    [{ agentId: 'x' }, 'processing', { kind: 'serving' }],
    [{ roomType: 'SERVICE_MEMBER' as const, agentId: 'a2' }, 'processing', null],
  ])('status tag of %j in %s', (patch, tab, expected) => {
    expect(statusTagOf(room('x', patch), tab, { employeeId: 'e1', accountId: 'a1' }, directory)).toEqual(expected);
  });

  it('names the agent from the directory before the room’s own name', () => {
    expect(agentNameOf(room('x', { agentId: 'e2', agentName: 'old' }), directory)).toBe('小美');
  });
});

describe('pull to refresh', () => {
  const run = (steps: Array<[number, number]>, start: { atTop?: boolean; menuOpen?: boolean } = {}): PullState => {
    let state = pullPress(start.atTop ?? true, start.menuOpen ?? false, 0, 0, 0);
    for (const [y, at] of steps) state = pullMove(state, 0, y, at);
    return state;
  };

  it.each([
    ['held and pulled far', [[2, 100], [200, 400]], true, 96],
    ['held, pulled to exactly 72', [[120, 400]], true, 72],
    // 70 px of pull (0.6 × 116.7) is short of the 72 needed.
    ['held, pulled to 70', [[70 / 0.6, 400]], false, 70],
    ['moved 9 px before the hold', [[9, 100], [200, 400]], false, 0],
    ['held only 299 ms', [[5, 299]], false, 0],
    ['pulled back up', [[200, 400], [-50, 500]], false, 0],
  ] as const)('%s', (_name, steps, refreshes, distance) => {
    const state = run(steps.map(([y, at]) => [y, at]));
    expect(pullRelease(state)).toBe(refreshes);
    expect(state.phase === 'pulling' ? Math.round(state.distance) : 0).toBe(distance);
  });

  it.each([
    [{ atTop: false }],
    [{ menuOpen: true }],
  ])('no pull starts with %j', (start) => expect(run([[200, 400]], start)).toEqual(PULL_IDLE));

  it.each([
    [0, true, 'list.refreshing'],
    [71, false, 'list.pullToRefresh'],
    [72, false, 'list.releaseToRefresh'],
  ] as const)('label at %d px (refreshing %s)', (distance, refreshing, label) => expect(pullLabel(distance, refreshing)).toBe(label));
});
