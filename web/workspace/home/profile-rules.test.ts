import { describe, expect, it } from 'vitest';
import type { AuthContext, AuthUser, TenantContext } from '@/auth/records';
import { firstActiveTab, keptActive, reportOf } from './home-tabs';
import { avatarFileName, boundChannels, capName, checkNewName, cropSide, homeProfileOf, maskMail, maskPhone } from './profile-rules';

describe('masking', () => {
  it.each([
    ['0912-345-678', '091****5678'],
    ['+886 912 345 678', '886****5678'],
    ['123456', '123456'],
    ['12-34-56', '12-34-56'],
    ['', ''],
  ])('phone %j shows %j', (phone, shown) => expect(maskPhone(phone)).toBe(shown));

  it.each([
    ['agent@example.com', 'age***@example.com'],
    ['ab@example.com', 'ab***@example.com'],
    ['no-at-sign', 'no-at-sign'],
    ['@example.com', '@example.com'],
    ['name@', 'name@'],
  ])('mail %j shows %j', (mail, shown) => expect(maskMail(mail)).toBe(shown));
});

describe('a new display name', () => {
  it.each([
    ['only spaces', '   ', '王小明', { kind: 'empty' }],
    ['unchanged after trimming', ' 王小明 ', '王小明', { kind: 'unchanged' }],
    ['nineteen characters', 'a'.repeat(19), '王小明', { kind: 'tooLong' }],
    ['eighteen emoji are eighteen characters', '😀'.repeat(18), '王小明', { kind: 'save', name: '😀'.repeat(18) }],
    ['a new name, trimmed', '  林美華 ', '王小明', { kind: 'save', name: '林美華' }],
  ])('%s', (_name, input, current, check) => expect(checkNewName(input, current)).toEqual(check));

  it('a pasted 500-character name is cut to 18 whole characters', () => {
    expect(capName('名'.repeat(500))).toBe('名'.repeat(18));
    expect(Array.from(capName('😀'.repeat(30)))).toHaveLength(18);
  });
});

describe('the profile shown', () => {
  const auth = (account: Partial<AuthContext['account']>) => ({ token: 't', isAuthenticated: true, isNewUser: false, account: { id: 'acc-1', name: '', ...account } }) as AuthContext;
  const user = { id: 'acc-1', name: '使用者', phone: '0911111111', avatar: 'user-avatar', tenantId: 't', tenantName: 'T' } as AuthUser;
  const tenant = (employee: { name?: string; avatarId?: string }) => ({ currentEmployee: { id: 'e', accountId: 'acc-1', tenantId: 't', name: '', ...employee } }) as unknown as TenantContext;
  it.each([
    ['the account first', auth({ name: '帳號名', avatarId: 'acc-avatar', mobile: '0922222222' }), tenant({ name: '員工名', avatarId: 'emp-avatar' }), { name: '帳號名', avatar: 'emp-avatar', phone: '0922222222', mail: '' }],
    ['then the employee and the user', auth({}), tenant({ name: '員工名' }), { name: '員工名', avatar: 'user-avatar', phone: '0911111111', mail: '' }],
    ['nothing at all', null, null, { name: '', avatar: '', phone: '', mail: '' }],
  ])('%s', (_name, a, t, profile) => expect(homeProfileOf(a, a ? user : null, t)).toEqual(profile));

  it('reads the bound sign-ins', () => {
    expect(boundChannels([{ channel: 'Line' }, { channel: 'Facebook' }])).toEqual({ line: true, apple: false });
    expect(boundChannels([])).toEqual({ line: false, apple: false });
  });
});

describe('the avatar crop', () => {
  it.each([
    [{ width: 300.4, height: 300.6 }, 300],
    [{ width: 0.2, height: 0.3 }, 1],
  ])('%j is drawn into a square of %d', (area, side) => expect(cropSide(area)).toBe(side));
  it.each([
    ['photo.large.png', 'photo.large.jpg'],
    ['face', 'face.jpg'],
    [undefined, 'avatar.jpg'],
  ])('%j is uploaded as %j', (name, uploaded) => expect(avatarFileName(name)).toBe(uploaded));
});

describe('the home tabs', () => {
  it.each([
    ['the seed active tab', { seed: { activeTabId: 'nubo:a', tabIds: ['extra:x'] } }, 'nubo:a'],
    ['the seed first tab', { seed: { tabIds: ['extra:x'] } }, 'extra:x'],
    ['the host tab', { activeExtraTabId: 'x', activeNuboTabId: 'a' }, 'extra:x'],
    ['the mini-app tab', { activeNuboTabId: 'legacy' }, 'nubo:legacy'],
    ['home', {}, 'home'],
  ])('opens on %s', (_name, input, tab) => expect(firstActiveTab(input)).toBe(tab));

  it('falls back to home when the active tab went away', () => {
    expect(keptActive('nubo:a', ['home', 'extra:x'])).toBe('home');
    expect(keptActive('extra:x', ['home', 'extra:x'])).toBe('extra:x');
  });

  it.each([
    ['extra:x', { extra: 'x', nubo: null }],
    ['nubo:a', { extra: null, nubo: 'a' }],
    ['home', { extra: null, nubo: null }],
  ])('choosing %s reports %j', (id, report) => expect(reportOf(id)).toEqual(report));
});
