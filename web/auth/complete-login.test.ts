// Which sign-ins only empty the offline queue: a fresh one; the remembered account signing in again replays it.
import { describe, expect, it, test } from 'vitest';
import { useAuthStore } from './auth-store';
import { completeLogin, isFreshLogin, setCompleteLoginDeps } from './complete-login';
import type { AuthSession } from './records';

const session = (accountId: string): AuthSession => ({
  user: { id: accountId, name: 'n', phone: '', tenantId: 't', tenantName: 'T' },
  token: 'tok',
  isNewUser: false,
});

test.each([
  ['no account remembered', null, 'acc-1', true],
  ['another account remembered', 'acc-2', 'acc-1', true],
  ['the remembered account again', 'acc-1', 'acc-1', false],
])('%s: fresh %s', (_name, remembered, accountId, fresh) => {
  expect(isFreshLogin(remembered, session(accountId))).toBe(fresh);
});

describe('completeLogin', () => {
  it('arms the clean-only recovery before the session is applied, and only for a fresh login', async () => {
    const steps: string[] = [];
    setCompleteLoginDeps({
      saveSession: async () => void steps.push('save'),
      prepareSessionDataLayer: async () => void steps.push('prepare'),
      connectSocket: async () => (steps.push('connect'), true),
      initStickerPackages: async () => undefined,
      armNextRecoveryAsCleanOnly: () => steps.push(`arm (authenticated: ${useAuthStore.getState().isAuthenticated})`),
    });
    await completeLogin(session('acc-1'));
    expect(steps).toEqual(['arm (authenticated: false)', 'save', 'prepare', 'connect']);
    steps.length = 0;
    await completeLogin(session('acc-1'));
    expect(steps).toEqual(['save', 'prepare', 'connect']);
  });
});
