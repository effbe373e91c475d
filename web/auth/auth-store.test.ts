import { beforeEach, describe, expect, it } from 'vitest';
import { configureTokenVault, useAuthStore } from './auth-store';
import { memoryOnlyVault, SEALED_PREFIX, type TokenVault } from './token-vault';
import { useTenantContextStore } from './tenant-context-store';
import type { AuthSession } from './records';

// Seals by reversing the text: enough to prove the clear token never reaches storage.
const reversingVault: TokenVault = {
  seal: async (t) => SEALED_PREFIX + [...t].reverse().join(''),
  open: async (s) => (s.startsWith(SEALED_PREFIX) ? [...s.slice(SEALED_PREFIX.length)].reverse().join('') : s),
};

const session: AuthSession = {
  user: { id: 'u1', name: 'Amy', phone: '0912', tenantId: 't1', tenantName: 'Team' },
  token: 'secret-token-123',
  isNewUser: false,
};

async function flushWrites() {
  // the sealed storage queues its writes; a persisted write settles within a few ticks
  for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 0));
}

async function reload() {
  useAuthStore.setState({ isAuthenticated: false, token: null, user: null, authContext: null, lastAccount: null });
  await useAuthStore.persist.rehydrate();
}

describe('auth store persistence', () => {
  beforeEach(() => {
    localStorage.clear();
    useAuthStore.getState().reset();
  });

  it('seals the token at rest and comes back unauthenticated with token, user and last account', async () => {
    configureTokenVault(reversingVault);
    useAuthStore.getState().setSession(session);
    await flushWrites();
    const stored = localStorage.getItem('kova_auth_session')!;
    expect(stored).not.toContain('secret-token-123');
    expect(stored).toContain(SEALED_PREFIX);

    await reload();
    const s = useAuthStore.getState();
    expect(s.isAuthenticated).toBe(false);
    expect(s.token).toBe('secret-token-123');
    expect(s.authContext?.token).toBe('secret-token-123');
    expect(s.user?.name).toBe('Amy');
    expect(s.lastAccount).toEqual({ accountId: 'u1', name: 'Amy', avatarId: undefined });
  });

  it('keeps the token in memory only when no key store exists', async () => {
    configureTokenVault(memoryOnlyVault);
    useAuthStore.getState().setSession(session);
    await flushWrites();
    expect(localStorage.getItem('kova_auth_session')).not.toContain('secret-token-123');
    await reload();
    expect(useAuthStore.getState().token).toBeNull();
    expect(useAuthStore.getState().lastAccount?.accountId).toBe('u1');
  });

  it('seals the token once while only other fields change, and again for a new token or another vault', async () => {
    const sealed: string[] = [];
    const counting: TokenVault = { seal: async (t) => (sealed.push(t), reversingVault.seal(t)), open: reversingVault.open };
    configureTokenVault(counting);
    useAuthStore.getState().setSession(session);
    for (const name of ['B', 'C', 'D']) {
      useAuthStore.setState({ user: { ...session.user, name } });
      await flushWrites();
    }
    expect(sealed).toEqual(['secret-token-123']);
    const once = sealed.length;
    useAuthStore.getState().setSession({ ...session, token: 'next-token' });
    await flushWrites();
    expect(sealed.slice(once)).toContain('next-token');
    configureTokenVault(memoryOnlyVault);
    useAuthStore.setState({ user: { ...session.user, name: 'E' } });
    await flushWrites();
    expect(localStorage.getItem('kova_auth_session')).not.toContain(SEALED_PREFIX);
  });

  it('still reads a token an earlier version stored in clear', async () => {
    configureTokenVault(reversingVault);
    localStorage.setItem(
      'kova_auth_session',
      JSON.stringify({ version: 2, state: { isAuthenticated: true, token: 'old-clear', user: session.user } }),
    );
    await reload();
    expect(useAuthStore.getState().token).toBe('old-clear');
    expect(useAuthStore.getState().isAuthenticated).toBe(false);
  });

  it('logout clears the tenant context and the persisted last account', async () => {
    configureTokenVault(reversingVault);
    useAuthStore.getState().setSession(session);
    expect(useTenantContextStore.getState().context?.currentTenantId).toBe('t1');
    useAuthStore.getState().logout();
    await flushWrites();
    expect(useTenantContextStore.getState().context).toBeNull();
    await reload();
    expect(useAuthStore.getState().lastAccount).toBeNull();
  });

  it('setCurrentTenantId without a context changes nothing', () => {
    useTenantContextStore.getState().clearTenantContext();
    useTenantContextStore.getState().setCurrentTenantId('t9');
    expect(useTenantContextStore.getState().context).toBeNull();
  });
});
