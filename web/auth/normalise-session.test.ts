import { describe, expect, it } from 'vitest';
import { normaliseSession } from './normalise-session';
import type { AuthSession } from './records';

const bare: AuthSession = {
  user: { id: 'u1', name: 'Bo', phone: '0912', lineId: 'line-1', avatar: 'av-u', tenantId: 't1', tenantName: 'T1' },
  token: 'tok',
  isNewUser: false,
};

describe('normaliseSession', () => {
  it('fills auth and tenant from the user when absent', () => {
    const n = normaliseSession(bare);
    expect(n.authContext.account).toMatchObject({ id: 'u1', name: 'Bo', mobile: '0912', onlineId: 'line-1', avatarId: 'av-u' });
    expect(n.tenantContext.currentTenantId).toBe('t1');
    expect(n.tenantContext.currentTenantInfo).toMatchObject({ id: 't1', name: 'T1', bossServiceNumber: null });
    expect(n.user.profile).toEqual({ phone: '0912', lineId: 'line-1', name: 'Bo', tenantId: 't1', tenantName: 'T1' });
    expect(n.lastAccount).toEqual({ accountId: 'u1', name: 'Bo', avatarId: 'av-u' });
  });

  it('prefers account fields and the employee avatar for the last account', () => {
    const n = normaliseSession({
      ...bare,
      auth: { token: 'tok', isAuthenticated: true, isNewUser: false, account: { id: 'a1', name: 'Acc', avatarId: 'av-a', mobile: '0999' } },
      tenant: {
        accountId: 'a1',
        tenants: [{ id: 't1', name: 'T1' }, { id: 't2', name: 'Team 2' }],
        currentTenantId: 't2',
        currentTenantInfo: null,
        currentEmployee: { id: 'e', accountId: 'a1', tenantId: 't2', name: 'E', avatarId: 'av-e' },
      },
    });
    expect(n.user).toMatchObject({ id: 'a1', name: 'Acc', phone: '0999', avatar: 'av-a', tenantId: 't2', tenantName: 'Team 2' });
    expect(n.tenantContext.currentTenantInfo?.employeeInfo?.id).toBe('e');
    expect(n.lastAccount).toEqual({ accountId: 'a1', name: 'Acc', avatarId: 'av-e' });
  });
});
