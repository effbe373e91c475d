import { describe, expect, it } from 'vitest';
import type { ChatRoom, RoomMember } from '@/data/records';
import { createPlaceholderRoom } from '@/data/records/room-model';
import {
  applyLocalOverlay, dropDeletedRooms, guardRobotPage, mergeIntoHeldList, mergeRoom, mergeRoomLists, sortRooms, upsertRoomsIntoLists,
} from './room-merge';
import {
  effectiveScopeMember, listScopeKey, processingScopeKey, processingTraceId, readScopeCursor, readScopeHasMore, scopeSignatureOf,
} from './scope-keys';

const room = (id: string, patch: Partial<ChatRoom> = {}): ChatRoom => ({
  ...createPlaceholderRoom(id, new Date('2026-01-01T00:00:00Z')),
  name: id,
  hydrationStatus: 'hydrated',
  ...patch,
});
const member = (memberId: string, seq?: number): RoomMember => ({
  id: null, memberId, openId: null, type: null, roomId: null, tenantId: null, serviceNumberId: null, status: null, privilege: null,
  lastReadSequence: seq ?? null, lastReceivedSequence: null, firstSequence: null, userInfo: null,
});

describe('scope keys', () => {
  const session = { tenantId: ' t1 ', serviceNumberId: 'sn1', employeeId: 'emp1' };
  it.each([
    ['all', session, 'processing:t1:sn1:all:all'],
    ['mine', session, 'processing:t1:sn1:mine:emp1'],
    ['mine', { ...session, employeeId: '  ' }, 'processing:t1:sn1:mine:all'],
    ['all', {}, 'processing:no-tenant:no-service-number:all:all'],
  ] as const)('%s of %j is %s', (scope, s, key) => {
    expect(processingScopeKey(scope, s)).toBe(key);
  });

  it.each([
    ['robot', session, 'robot:t1:sn1'],
    ['done', { tenantId: 't1' }, 'done:t1:no-service-number'],
    ['lineGroup', { serviceNumberId: ' ' }, 'lineGroup:no-tenant:no-service-number'],
  ] as const)('%s list of %j is %s', (family, s, key) => {
    expect(listScopeKey(family, s)).toBe(key);
  });

  it('names the member only for mine, and the signature only with both ids', () => {
    expect(effectiveScopeMember('all', session)).toBeNull();
    expect(effectiveScopeMember('mine', session)).toBe('emp1');
    expect(scopeSignatureOf(session)).toBe('t1::sn1');
    expect(scopeSignatureOf({ tenantId: 't1' })).toBeNull();
  });

  it.each([
    ['own entry', { k: 7 }, 'k', 'k', 3, 7],
    ['own entry of 0 beats the flat value', { k: 0 }, 'k', 'k', 3, 0],
    ['flat value stored under this key', {}, 'k', 'k', 3, 3],
    ['flat value of another scope', {}, 'k', 'other', 3, 0],
  ])('cursor: %s', (_, byScope, key, flatKey, flat, expected) => {
    expect(readScopeCursor(byScope, key, flatKey, flat)).toBe(expected);
  });

  it('has-more falls back to the flat flag', () => {
    expect(readScopeHasMore({ k: false }, 'k', true)).toBe(false);
    expect(readScopeHasMore({}, 'k', false)).toBe(false);
  });

  it('trace ids carry the time and six base-36 characters', () => {
    expect(processingTraceId(1700)).toMatch(/^processing-1700-[0-9a-z]{6}$/);
    expect(processingTraceId()).toMatch(/^processing-\d+-[0-9a-z]{6}$/);
  });
});

describe('sort', () => {
  it('is newest first by updateTime, else time, stable, unparsable counts as 0', () => {
    const rooms = [
      room('a', { updateTime: '', time: '2026-01-02T00:00:00Z' }),
      room('b', { updateTime: 'garbage', time: 'garbage' }),
      room('c', { updateTime: '2026-01-03T00:00:00Z' }),
      room('d', { updateTime: '', time: '' }),
      room('e', { updateTime: '2026-01-02T00:00:00Z' }),
    ];
    expect(sortRooms(rooms).map((r) => r.id)).toEqual(['c', 'a', 'e', 'b', 'd']);
  });
});

describe('room merge', () => {
  it.each([
    ['incoming status wins', { hydrationStatus: 'loading' }, { hydrationStatus: 'failed' }, 'failed'],
    ['a name hydrates', { hydrationStatus: 'loading' }, { hydrationStatus: undefined, name: 'Amy' }, 'hydrated'],
    ['a bare copy keeps the held status', { hydrationStatus: 'failed' }, { hydrationStatus: undefined, name: ' ' }, 'failed'],
  ])('hydration: %s', (_, held, incoming, status) => {
    expect(mergeRoom(room('r', held), room('r', incoming)).hydrationStatus).toBe(status);
  });

  it('a placeholder preview never replaces a real one, with its time and source', () => {
    const held = room('r', { lastMessage: '你好', time: 'T1', updateTime: 'U1', messageSource: 'customer' });
    const incoming = room('r', { lastMessage: '系統消息', time: 'T2', updateTime: 'U2', messageSource: 'system' });
    expect(mergeRoom(held, incoming)).toMatchObject({ lastMessage: '你好', time: 'T1', updateTime: 'U1', messageSource: 'customer' });
    expect(mergeRoom(room('r', { lastMessage: '未知消息' }), incoming).lastMessage).toBe('系統消息');
  });

  it('local flags win, server flags win for favourite and VIP', () => {
    const held = room('r', { isPinned: true, hasDraft: true, hasFailed: true, handover: { status: 'pending' }, isFavorite: false, isVip: false });
    const incoming = room('r', { isPinned: false, hasDraft: false, hasFailed: false, handover: { status: 'idle' }, isFavorite: true, isVip: true });
    expect(mergeRoom(held, incoming)).toMatchObject({ isPinned: true, hasDraft: true, hasFailed: true, handover: { status: 'pending' }, isFavorite: true, isVip: true });
  });

  it.each([
    ['one side empty', [], [member('a')], ['a']],
    ['longer held list with as many sequenced members', [member('a', 1), member('b')], [member('c', 1)], ['a', 'b']],
    ['more sequenced members held', [member('a', 1)], [member('c'), member('d')], ['a']],
    ['otherwise incoming', [member('a')], [member('c', 2)], ['c']],
  ])('members: %s', (_, held, incoming, ids) => {
    expect(mergeRoom(room('r', { members: held }), room('r', { members: incoming })).members?.map((m) => m.memberId)).toEqual(ids);
  });

  it('keeps the read state only when asked', () => {
    const held = room('r', { unreadCount: 0, isRead: true, lastReadMessageId: 'm1' });
    const incoming = room('r', { unreadCount: 5, isRead: false, lastReadMessageId: 'm0' });
    expect(mergeRoom(held, incoming, { preserveReadState: true })).toMatchObject({ unreadCount: 0, isRead: true, lastReadMessageId: 'm1' });
    expect(mergeRoom(held, incoming)).toMatchObject({ unreadCount: 5, isRead: false });
  });

  it.each([
    ['a local agent session beats a non-agent copy', 'RobotActive', { sessionStatus: 'AgentActive', agentId: 'me', sessionId: 's1', agentName: 'Me' }],
    ['both agent: incoming fields, held where missing', 'AgentActive', { sessionStatus: 'AgentActive', agentId: 'other', sessionId: 's1', agentName: 'Me' }],
  ])('%s', (_, incomingStatus, expected) => {
    const held = room('r', { sessionStatus: 'AgentActive', agentId: 'me', sessionId: 's1', agentName: 'Me' });
    const incoming = room('r', { sessionStatus: incomingStatus as ChatRoom['sessionStatus'], agentId: 'other' });
    expect(mergeRoom(held, incoming)).toMatchObject(expected);
  });

  it('a robot copy over a non-agent room stands', () => {
    const held = room('r', { sessionStatus: 'DistributeActive', agentId: 'x' });
    expect(mergeRoom(held, room('r', { sessionStatus: 'RobotActive' })).sessionStatus).toBe('RobotActive');
  });
});

describe('list merges', () => {
  const t = (d: number) => `2026-01-0${d}T00:00:00Z`;
  it('merges later copies over earlier ones, sorted', () => {
    const merged = mergeRoomLists([room('a', { updateTime: t(1), name: 'old' })], [room('b', { updateTime: t(2) }), room('a', { updateTime: t(3), name: 'new' })]);
    expect(merged.map((r) => [r.id, r.name])).toEqual([['a', 'new'], ['b', 'b']]);
  });

  it('never drops a held room; an open window keeps its read state', () => {
    const held = [room('a', { unreadCount: 0 }), room('b', { unreadCount: 0 })];
    const merged = mergeIntoHeldList(held, [room('a', { unreadCount: 3 }), room('b', { unreadCount: 4 }), room('c')], ['b']);
    expect(Object.fromEntries(merged.map((r) => [r.id, r.unreadCount]))).toEqual({ a: 3, b: 0, c: 0 });
  });

  it('the local projection sets favourite and VIP', () => {
    const [r] = applyLocalOverlay([room('a', { isFavorite: false, isVip: false })], [room('a', { isFavorite: true, isVip: true }), room('z')]);
    expect(r).toMatchObject({ isFavorite: true, isVip: true });
  });

  it('a removed room leaves the lists unless it is a group', () => {
    const kept = dropDeletedRooms([room('a', { status: 'Delete' }), room('g', { status: 'Delete', roomType: 'LINE_GROUP' }), room('b')]);
    expect(kept.map((r) => r.id)).toEqual(['g', 'b']);
  });

  it('a robot page never overwrites a room an agent serves here', () => {
    const held = [room('a', { sessionStatus: 'AgentActive', agentId: 'me', status: 'my_serving' }), room('b', { sessionStatus: 'DistributeActive' })];
    const { rooms, dropped } = guardRobotPage([room('a', { sessionStatus: 'RobotActive', status: 'robot_serving' }), room('b', { sessionStatus: 'RobotActive' })], held);
    expect(rooms.map((r) => r.id)).toEqual(['b']);
    expect(dropped).toEqual([{ roomId: 'a', localSessionStatus: 'AgentActive', localStatus: 'my_serving', localAgentId: 'me', incomingSessionStatus: 'RobotActive', incomingStatus: 'robot_serving', incomingAgentId: undefined }]);
  });

  it('a snapshot moves a room to the list it now belongs in', () => {
    const lists = { rooms: [room('a'), room('x')], robotRooms: [room('b', { sessionStatus: 'RobotActive' })], lineGroupRooms: [room('g', { roomType: 'LINE_GROUP' })] };
    const next = upsertRoomsIntoLists(lists, [
      room('a', { sessionStatus: 'RobotActive' }),
      room('b', { sessionStatus: 'AgentActive' }),
      room('g', { roomType: 'LINE_GROUP', status: 'Delete' }),
      room('x', { status: 'Delete' }),
    ]);
    expect({ rooms: next.rooms.map((r) => r.id), robot: next.robotRooms.map((r) => r.id), groups: next.lineGroupRooms.map((r) => [r.id, r.status]) })
      .toEqual({ rooms: ['b'], robot: ['a'], groups: [['g', 'Delete']] });
  });
});
