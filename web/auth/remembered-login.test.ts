import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RememberedLogin, type RememberedDeps } from './remembered-login';
import type { LoginAnswer } from './qr-login-cycle';
import type { AuthSession } from './records';

const session = { token: 'new' } as AuthSession;

function setup(answers: Array<LoginAnswer | Error>, rememberMe = false) {
  const states: string[] = [];
  const deps = {
    checkRememberMe: vi.fn(async () => ({ onceToken: 'once', rememberMe })),
    pollLogin: vi.fn(async () => {
      const next = answers.shift() ?? {};
      if (next instanceof Error) throw next;
      return next;
    }),
    completeLogin: vi.fn(async () => {}),
    onState: vi.fn((s: string, m: string | null) => states.push(`${s}:${m ?? ''}`)),
    fallBackToScan: vi.fn(),
    toastError: vi.fn(),
    logFailure: vi.fn(),
  } satisfies RememberedDeps;
  return { deps, states, login: new RememberedLogin(deps) };
}

describe('remembered login', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('polls with the account, once token and last token until a session comes', async () => {
    const { deps, states, login } = setup([{ loginStatus: 'Scan' }, { loginStatus: 'Agree' }, { loginStatus: 'Agree', session }]);
    await login.start('acc-1', 'old-token');
    await vi.advanceTimersByTimeAsync(2000 * 4);
    expect(deps.pollLogin).toHaveBeenCalledTimes(3);
    expect(deps.pollLogin).toHaveBeenCalledWith({ accountId: 'acc-1', onceToken: 'once', tokenId: 'old-token' });
    expect(deps.completeLogin).toHaveBeenCalledWith(session);
    expect(states).toEqual(['loading:', 'scan:', 'scan:', 'scan:', 'loading:']);
  });

  it.each([
    ['rejected', [{ loginStatus: 'Reject' }], 'error:已經拒絕了', ['reject', '已經拒絕了']],
    ['failed', [new Error('')], 'error:登入確認失敗，請切換帳號重新掃碼', null],
  ])('%s', async (_case, answers, last, fallback) => {
    const { deps, states, login } = setup(answers as LoginAnswer[], true);
    await login.start('acc-1');
    await vi.advanceTimersByTimeAsync(2000 * 3);
    expect(states.at(-1)).toBe(last);
    expect(deps.pollLogin).toHaveBeenCalledTimes(1);
    if (fallback) expect(deps.fallBackToScan).toHaveBeenCalledWith(...fallback);
    else expect(deps.toastError).toHaveBeenCalledWith('登入確認失敗，請切換帳號重新掃碼');
  });

  it('a failed token request falls back to the scan screen with the error', async () => {
    const { deps, login } = setup([]);
    deps.checkRememberMe.mockRejectedValueOnce(new Error('自動登入失敗'));
    await login.start('acc-1');
    expect(deps.fallBackToScan).toHaveBeenCalledWith('error', '自動登入失敗');
    expect(deps.logFailure).toHaveBeenCalledWith('remembered auto login token request failed', expect.any(Error));
  });

  it('cancel stops polling', async () => {
    const { deps, login } = setup([{ loginStatus: 'Scan' }]);
    await login.start('acc-1');
    login.cancel();
    await vi.advanceTimersByTimeAsync(2000 * 3);
    expect(deps.pollLogin).not.toHaveBeenCalled();
  });
});
