import { afterEach, describe, expect, it } from 'vitest';
import { getCurrentActor, getCurrentServiceNumberId, getCurrentTenantId } from '@/data/records/currentContext';
import { useAuthStore } from '@/auth/auth-store';
import { installSessionLayer } from './session-install';
import type { AuthSession } from '@/auth/records';
import { useTenantContextStore } from '@/auth/tenant-context-store';

const relation = (id: string, serviceNumberId: string) => ({ id, name: id, officialServiceNumberId: serviceNumberId });
const session: AuthSession = {
  user: { id: 'acc-1', name: 'Amy', phone: '0912', tenantId: 't-2', tenantName: 't-2' },
  token: 'tok',
  isNewUser: false,
  tenant: {
    accountId: 'acc-1',
    tenants: [relation('t-1', 'sn-1'), relation('t-2', 'sn-2')],
    currentTenantId: 't-2',
    currentTenantInfo: null,
    currentEmployee: { id: 'emp-2', accountId: 'acc-1', tenantId: 't-2', name: '小美' },
  },
};

afterEach(() => useAuthStore.getState().reset());

describe('the session layer installed in the page', () => {
  it('answers the current team and service number from the session stores, the team store first', () => {
    installSessionLayer();
    expect(getCurrentTenantId()).toBe('');
    useAuthStore.getState().setSession(session);
    expect([getCurrentTenantId(), getCurrentServiceNumberId(), getCurrentActor()]).toEqual(['t-2', 'sn-2', { id: 'emp-2', name: '小美' }]);
    useTenantContextStore.getState().setCurrentTenantId('t-1');
    expect(getCurrentTenantId()).toBe('t-1');
    useAuthStore.getState().logout();
    expect(getCurrentTenantId()).toBe('');
  });
});
