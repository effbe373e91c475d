import { describe, expect, it } from 'vitest';
import { buildSessionFromLoginResult, loginResultHasSession, type LoginResult } from './login-result';

const base: LoginResult = {
  accountId: 'acc-1',
  tokenId: 'tok-1',
  name: 'Amy',
  mobile: '912345678',
  personRoomId: 'room-p',
  systemAccountId: 'sys-1',
  isInitial: false,
  loginStatus: 'Agree',
  tenantRelations: [
    { id: 't1', name: 'Team One', unReadCount: 3 },
    { id: 't2', name: 'Team Two', unreadCount: 5, bossServiceNumber: { id: 'b2', ownerId: 'o2', name: 'Boss' } },
  ],
};

describe('login answers with or without a session', () => {
  it.each([
    ['Agree', { loginStatus: 'Agree' }, true],
    ['Scan', { loginStatus: 'Scan' }, false],
    ['Reject', { loginStatus: 'Reject' }, false],
    ['token without status', { loginStatus: undefined }, true],
    ['no status, no token', { loginStatus: undefined, tokenId: undefined }, false],
  ])('%s', (_name, patch, expected) => {
    expect(loginResultHasSession({ ...base, ...patch })).toBe(expected);
  });
});

describe('validation texts', () => {
  it.each([
    [{ isInitial: undefined }, '扫码登录返回数据不完整：缺少 key isInitial'],
    [{ tokenId: null, personRoomId: undefined }, '扫码登录返回数据不完整：缺少 key tokenId, personRoomId'],
    [{ accountId: '  ', isInitial: 'no' }, '扫码登录返回数据不完整：字段值无效 accountId, isInitial'],
    [{ tenantRelations: [] }, '扫码登录返回数据不完整：缺少 currentTenantId'],
  ])('%j', (patch, text) => {
    expect(() => buildSessionFromLoginResult({ ...base, ...patch } as LoginResult)).toThrow(text);
  });
});

describe('building the session', () => {
  it('makes the tenant named by lastTenantId current when there is no current tenant info', () => {
    const session = buildSessionFromLoginResult({ ...base, lastTenantId: 't2' });
    expect(session.tenant?.currentTenantId).toBe('t2');
    expect(session.tenant?.currentTenantInfo?.bossServiceNumber).toMatchObject({ id: 'b2', ownerId: 'o2' });
    expect(session.user).toMatchObject({ id: 'acc-1', tenantId: 't2', tenantName: 'Team Two' });
    expect(session.tenant?.tenants.map((t) => t.unreadCount)).toEqual([3, 5]);
  });

  it('takes the current tenant info over relations and falls back field by field', () => {
    const session = buildSessionFromLoginResult({
      ...base,
      currentTenantInfo: { id: 't1', name: '', employeeInfo: { id: 'e1', name: 'Amy E', avatarId: 'av' } },
    });
    const info = session.tenant!.currentTenantInfo!;
    expect(info.name).toBe('Team One');
    expect(session.tenant?.currentEmployee).toMatchObject({ id: 'e1', tenantId: 't1', accountId: 'acc-1' });
    expect(info.employeeInfo?.id).toBe('e1');
  });

  it('marks a nameless account as new and uses the typed phone and default names', () => {
    const session = buildSessionFromLoginResult({ ...base, name: ' ', mobile: undefined }, '+886912345678');
    expect(session.isNewUser).toBe(true);
    expect(session.user.name).toBe('用户');
    expect(session.auth?.account).toMatchObject({ name: '用户', mobile: '+886912345678', isInitial: false });
  });
});
