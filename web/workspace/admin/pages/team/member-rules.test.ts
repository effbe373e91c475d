import { describe, expect, it } from 'vitest';
import type { Privilege } from '../../admin-tabs';
import { memberActions, memberRows, sameRows, type MemberRow } from './member-rules';

describe('member rows', () => {
  it('drops rows without an id or deleted, names by account or id, and sorts owners, managers, members keeping the server order', () => {
    const rows = memberRows([
      { memberId: 'c1', name: ' Amy ', privilege: 'common' },
      { memberId: 'm1', accountId: 'acc-m1', privilege: 'Manager' },
      { memberId: '  ', name: 'no id' },
      { memberId: 'gone', privilege: 'manager', status: ' Deleted ' },
      { memberId: 'o1', privilege: 'OWNER', name: 'Boss' },
      { memberId: 'c2' },
      { memberId: 'm2', name: 'Max', privilege: 'manager', status: 'Enable' },
    ]);
    expect(rows.map((r) => [r.memberId, r.name, r.privilege])).toEqual([
      ['o1', 'Boss', 'Owner'],
      ['m1', 'acc-m1', 'Manager'],
      ['m2', 'Max', 'Manager'],
      ['c1', 'Amy', 'Common'],
      ['c2', 'c2', 'Common'],
    ]);
  });
});

describe('a list read again', () => {
  const shown = memberRows([{ memberId: 'o1', accountId: 'a1', name: 'Boss', privilege: 'owner', avatarId: 'p1' }, { memberId: 'c1', name: 'Amy' }]);
  it.each<[string, MemberRow[], boolean]>([
    ['the same rows', memberRows([{ memberId: 'o1', accountId: 'a1', name: 'Boss', privilege: 'owner', avatarId: 'p1' }, { memberId: 'c1', name: 'Amy', status: 'Enable' }]), true],
    ['one row fewer', shown.slice(0, 1), false],
    ['another order', [...shown].reverse(), false],
    ['a new picture', [{ ...shown[0]!, avatarId: 'p2' }, shown[1]!], false],
    ['another name', [shown[0]!, { ...shown[1]!, name: 'Ann' }], false],
    ['another role', [shown[0]!, { ...shown[1]!, privilege: 'Manager' }], false],
    ['another account', [{ ...shown[0]!, accountId: undefined }, shown[1]!], false],
  ])('%s', (_case, read, same) => {
    expect(sameRows(shown, read)).toBe(same);
  });
});

describe('member actions', () => {
  const row = (privilege: Privilege): MemberRow => ({ memberId: 'x', name: 'x', privilege });
  it.each<[Privilege, Privilege, boolean, string[]]>([
    ['Owner', 'Common', false, ['promote', 'remove']],
    ['Owner', 'Manager', false, ['demote', 'remove']],
    ['Owner', 'Owner', false, []],
    ['Manager', 'Common', false, ['remove']],
    ['Manager', 'Manager', false, []],
    ['Common', 'Common', false, []],
    ['Owner', 'Common', true, []],
  ])('a %s on a %s row (own row: %s)', (user, target, isSelf, expected) => {
    expect(memberActions(user, row(target), isSelf)).toEqual(expected);
  });
});
