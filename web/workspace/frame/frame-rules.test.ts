import { describe, expect, it } from 'vitest';
import type { TenantRelation } from '@/auth/records';
import { isAddressNow, messagesOpenRequest, navigationTarget, viewOfPath } from './routes';
import { badgeText, hasOtherTenantUnread, selectTeamId, sidebarTeamOf, unreadByNavOf } from './sidebar-rules';
import { accountKeyOf, parseTaskViewState, taskStateWithMode } from './view-state';

describe('the view of a path', () => {
  it.each([
    ['/messages', 'messages'],
    ['/', 'messages'],
    ['/tasks', 'task'],
    ['/tasks/42', 'task'],
    ['/customers', 'customers'],
    ['/todos', 'todo'],
    ['/profile', 'my-profile'],
    ['/devtools/db', 'db-debug'],
    ['/devtools', 'messages'],
    ['/nubo', 'nubo'],
    ['/unknown', 'messages'],
  ])('%s is %s', (path, view) => {
    expect(viewOfPath(path)).toBe(view);
  });
});

describe('navigation targets', () => {
  it.each([
    ['messages', {}, '/messages', ''],
    ['messages', { chatRoomId: 'r 1', expandPanel: '1' }, '/messages', '?chatRoomId=r+1&expandPanel=1'],
    ['task', { taskId: 't1', other: '', gone: null }, '/tasks', '?taskId=t1'],
    ['db-debug', { x: undefined }, '/devtools/db', ''],
    ['nubo', { nuboId: 'n' }, '/nubo', '?nuboId=n'],
  ] as const)('%s %j', (view, params, pathname, search) => {
    expect(navigationTarget(view, params)).toEqual({ pathname, search });
  });
});

describe('whether the address is still the location of the last render', () => {
  it.each([
    ['#/messages?tenant=1', '/messages', '?tenant=1', true],
    ['#/devtools/db', '/messages', '?tenant=1', false],
    ['#/messages?chatRoomId=r2', '/messages', '?tenant=1', false],
    ['#/messages', '/messages', '?tenant=1', false],
    ['', '/', '', true],
  ] as const)('%s against %s%s', (hash, pathname, search, now) => {
    expect(isAddressNow({ pathname, search }, hash)).toBe(now);
  });
});

describe('what the messages query asks to open', () => {
  it.each([
    ['?chatRoomId=r1', { kind: 'customer', roomId: 'r1', expandPanel: false }],
    ['?chatRoomId=r1&expandPanel=1', { kind: 'customer', roomId: 'r1', expandPanel: true }],
    ['?chatRoomId=r1&expandPanel=true', { kind: 'customer', roomId: 'r1', expandPanel: false }],
    ['?self=1', { kind: 'self' }],
    ['?self=0', null],
    ['?tenant=1&tenantPanel=1', { kind: 'tenant', expandPanel: true }],
    ['?tenant=1', { kind: 'tenant', expandPanel: false }],
    ['?home=1', { kind: 'home' }],
    ['', null],
  ])('%s', (search, request) => {
    expect(messagesOpenRequest(new URLSearchParams(search))).toEqual(request);
  });
});

describe('the stored task view state', () => {
  it.each([
    [null, { openTaskIds: [], selectedTaskId: null, chatRoomMode: 'single', lockedTaskIds: [] }],
    ['not json', { openTaskIds: [], selectedTaskId: null, chatRoomMode: 'single', lockedTaskIds: [] }],
    ['[1,2]', { openTaskIds: [], selectedTaskId: null, chatRoomMode: 'single', lockedTaskIds: [] }],
    [
      '{"openTaskIds":["a",3,null,"b"],"selectedTaskId":5,"chatRoomMode":"multi","lockedTaskIds":"a"}',
      { openTaskIds: ['a', 'b'], selectedTaskId: null, chatRoomMode: 'multi', lockedTaskIds: [] },
    ],
    [
      '{"openTaskIds":["a"],"selectedTaskId":"a","chatRoomMode":"grid","lockedTaskIds":["a"]}',
      { openTaskIds: ['a'], selectedTaskId: 'a', chatRoomMode: 'single', lockedTaskIds: ['a'] },
    ],
  ])('%s', (text, state) => {
    expect(parseTaskViewState(text, 'single')).toEqual(state);
  });

  it('lets go of the locked tasks only when the layout becomes multi', () => {
    const state = { openTaskIds: ['a'], selectedTaskId: 'a', chatRoomMode: 'single' as const, lockedTaskIds: ['a'] };
    expect(taskStateWithMode(state, 'multi').lockedTaskIds).toEqual([]);
    expect(taskStateWithMode(state, 'single').lockedTaskIds).toEqual(['a']);
  });

  it.each([
    ['acc', 'user', 'acc'],
    ['', 'user', 'user'],
    [null, undefined, 'default'],
  ])('account key of %j and %j is %s', (accountId, userId, key) => {
    expect(accountKeyOf(accountId, userId)).toBe(key);
  });
});

describe('sidebar', () => {
  it.each([
    [0, ''],
    [-3, ''],
    [1, '1'],
    [99, '99'],
    [100, '99+'],
    [150, '99+'],
  ])('badge of %d is %j', (count, text) => {
    expect(badgeText(count)).toBe(text);
  });

  const relation = (patch: Partial<TenantRelation>): TenantRelation => ({ id: 't1', name: 'Alpha Team', ...patch });

  it.each([
    [{}, { name: 'Alpha Team', shortName: 'A' }],
    [{ shortName: 'AT' }, { name: 'Alpha Team', shortName: 'AT' }],
    [{ name: '' }, { name: '', shortName: '?' }],
    [{ bossServiceNumberName: '阿爾法客服', shortName: 'AT' }, { name: '阿爾法客服', shortName: '阿爾法客服' }],
  ])('names a team %j', (patch, names) => {
    expect(sidebarTeamOf(relation(patch), 'me')).toMatchObject(names);
  });

  it('tells owner from secretary by the account of the relation', () => {
    expect(sidebarTeamOf(relation({ accountId: 'me' }), 'me').role).toBe('owner');
    expect(sidebarTeamOf(relation({ accountId: 'boss' }), 'me').role).toBe('secretary');
    expect(sidebarTeamOf(relation({}), 'me').role).toBe('secretary');
  });

  it('prefers the boss service number picture and keeps unread counts at or above 0', () => {
    const team = sidebarTeamOf(relation({ avatarId: 'team', bossServiceNumberAvatarId: 'boss', unreadCount: -4 }), 'me');
    expect(team).toMatchObject({ avatarId: 'boss', unreadCount: 0, colorClass: 'bg-slate-600' });
  });

  const teams = [sidebarTeamOf(relation({ id: 'a', unreadCount: 0 }), 'me'), sidebarTeamOf(relation({ id: 'b', unreadCount: 3 }), 'me')];

  it.each([
    [['x', 'b', 'a'], 'b'],
    [[null, undefined, 'a'], 'a'],
    [['gone'], 'a'],
  ])('selects from %j the team %s', (candidates, id) => {
    expect(selectTeamId(teams, ...candidates)).toBe(id);
  });

  it('sees unread messages in another team only', () => {
    expect(hasOtherTenantUnread(teams, 'a')).toBe(true);
    expect(hasOtherTenantUnread(teams, 'b')).toBe(false);
  });

  it('takes the backend tab counts when it answered, else the last counts of the team', () => {
    const summary = { tenantUnreadCount: 9, messageTabUnread: 7, taskTabUnread: 2, lineGroupUnread: 0, serviceUnreadCount: 7, commonUnreadCount: 0, systemUnreadCount: 0 };
    expect(unreadByNavOf(summary, { messages: 40, task: 1 })).toEqual({ messages: 7, task: 2, customers: 0, todo: 0 });
    expect(unreadByNavOf(null, { messages: 40 })).toEqual({ messages: 40, task: 0, customers: 0, todo: 0 });
    expect(unreadByNavOf(null, { messages: -1 })).toEqual({ messages: 0, task: 0, customers: 0, todo: 0 });
  });
});
