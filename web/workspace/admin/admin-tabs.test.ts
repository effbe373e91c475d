import { describe, expect, it } from 'vitest';
import { ADMIN_TAB_IDS, allowedTabs, privilegeOf, shownTabOf, type Privilege } from './admin-tabs';

describe('administration tabs by privilege', () => {
  it.each<[string, Privilege | undefined, string | undefined, readonly string[]]>([
    ['an owner', 'Owner', 'secretary', ADMIN_TAB_IDS],
    ['a manager', 'Manager', 'secretary', ADMIN_TAB_IDS],
    ['a plain member, even in a team they own by role', 'Common', 'owner', ['settings']],
    ['unknown privilege, owner role', undefined, 'owner', ADMIN_TAB_IDS],
    ['unknown privilege, member role', undefined, 'member', ['settings']],
    ['unknown privilege, secretary role', undefined, 'secretary', ['settings']],
    ['unknown privilege, no role', undefined, undefined, ADMIN_TAB_IDS],
  ])('%s', (_name, privilege, role, tabs) => {
    expect(allowedTabs(privilege, role)).toEqual([...tabs]);
  });

  it.each([
    ['a plain member asking for "quota"', 'quota', ['settings'], 'settings'],
    ['a tab that does not exist', 'nothing', [...ADMIN_TAB_IDS], 'settings'],
    ['an allowed tab', 'service', [...ADMIN_TAB_IDS], 'service'],
    ['nothing asked', undefined, [...ADMIN_TAB_IDS], 'settings'],
  ])('%s shows %s', (_name, requested, allowed, shown) => {
    expect(shownTabOf(requested, allowed)).toBe(shown);
  });
});

describe('privilege from the service number members', () => {
  const members = [
    { memberId: 'e-owner', accountId: 'a-owner', privilege: 'owner' },
    { memberId: 'e-mgr', accountId: 'a-mgr', privilege: ' MANAGER ' },
    { memberId: 'e-plain', accountId: 'a-plain', privilege: 'Common' },
  ];
  it.each<[string, Parameters<typeof privilegeOf>[0], Privilege]>([
    ['matched by employee id', { members, selfIds: ['e-owner'] }, 'Owner'],
    ['matched by account id, privilege trimmed and lower-cased', { members, selfIds: [null, 'a-mgr'] }, 'Manager'],
    ['a plain member', { members, selfIds: ['e-plain'] }, 'Common'],
    ['an unknown privilege text', { members: [{ memberId: 'x', privilege: 'boss' }], selfIds: ['x'] }, 'Common'],
    ['the owner missing from the list', { members, selfIds: ['e-new'], employeeId: 'e-new', ownerId: ' e-new ' }, 'Owner'],
    ['missing from the list and not the owner', { members, selfIds: ['e-new'], employeeId: 'e-new', ownerId: 'e-owner' }, 'Common'],
    ['the row wins over the owner id', { members, selfIds: ['e-plain'], employeeId: 'e-plain', ownerId: 'e-plain' }, 'Common'],
  ])('%s', (_name, input, expected) => {
    expect(privilegeOf(input)).toBe(expected);
  });
});
