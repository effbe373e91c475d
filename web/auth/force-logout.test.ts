import { beforeEach, describe, expect, it, vi } from 'vitest';
import { forceLogout, logoutAfter, readForceOfflineReason, setForceLogoutHooks } from './force-logout';
import { useAuthStore } from './auth-store';

describe('forceLogout', () => {
  const navigate = vi.fn();
  const disconnectSocket = vi.fn();
  const resetRecovery = vi.fn();
  let route = '/';

  beforeEach(() => {
    sessionStorage.clear();
    navigate.mockReset();
    setForceLogoutHooks({ navigate, disconnectSocket, resetRecovery, currentRoute: () => route });
    useAuthStore.getState().setSession({
      user: { id: 'u', name: 'U', phone: '', tenantId: 't', tenantName: 'T' },
      token: 'tok',
      isNewUser: false,
    });
  });

  it.each([
    ['a reason', '  被踢下線  ', '/', ['/login?mode=scan'], '被踢下線'],
    ['no reason', undefined, '/chat', ['/login'], null],
    ['no reason on the login page', '', '/login', [], null],
  ])('%s', (_case, reason, at, routes, stored) => {
    route = at;
    forceLogout(reason);
    expect(useAuthStore.getState().isAuthenticated).toBe(false);
    expect(useAuthStore.getState().token).toBeNull();
    expect(disconnectSocket).toHaveBeenCalled();
    expect(resetRecovery).toHaveBeenCalled();
    expect(navigate.mock.calls.map((c) => c[0])).toEqual(routes);
    expect(readForceOfflineReason()).toBe(stored);
    expect(readForceOfflineReason()).toBeNull();
  });

  it('never fails, even when a step throws', () => {
    setForceLogoutHooks({ disconnectSocket: () => { throw new Error('boom'); } });
    const spy = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => forceLogout('x')).not.toThrow();
    expect(navigate).toHaveBeenCalledWith('/login?mode=scan');
    spy.mockRestore();
  });

  it.each([
    ['answers', async () => {}],
    ['fails', async () => { throw new Error('offline'); }],
  ])('a logout the user asked for ends the session when the backend %s, and is never a forced one', async (_case, answer) => {
    route = '/messages';
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await logoutAfter(async () => {
      forceLogout('token expired');
      expect(useAuthStore.getState().isAuthenticated).toBe(true);
      await answer();
    });
    warn.mockRestore();
    expect(useAuthStore.getState().isAuthenticated).toBe(false);
    expect(disconnectSocket).toHaveBeenCalled();
    expect(navigate).not.toHaveBeenCalled();
    expect(readForceOfflineReason()).toBeNull();
  });

  it('a request failing with the old token after the logout ended is not a forced logout', async () => {
    route = '/messages';
    await logoutAfter(async () => {});
    route = '/login';
    forceLogout('token expired');
    expect(navigate).not.toHaveBeenCalled();
    expect(readForceOfflineReason()).toBeNull();
  });
});
