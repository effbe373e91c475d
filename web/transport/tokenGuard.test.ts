import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installAuthSnapshotSource } from './authSnapshot';
import { awaitTokenGuard, ensureTokenValid, installForceLogoutHandler, isTokenInvalidated, registerTokenChecker } from './tokenGuard';

let token = 'a';
let answers: Array<boolean | Error> = [];
let checks = 0;
let logouts = 0;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(1_000_000);
  token = `t-${Math.random()}`;
  answers = [];
  checks = 0;
  logouts = 0;
  installAuthSnapshotSource(() => ({ isAuthenticated: true, token }));
  installForceLogoutHandler(() => {
    logouts++;
  });
  registerTokenChecker(async () => {
    checks++;
    const answer = answers.shift() ?? true;
    if (answer instanceof Error) throw answer;
    return answer;
  });
});

afterEach(() => {
  vi.useRealTimers();
  registerTokenChecker(null);
  installForceLogoutHandler(null);
  installAuthSnapshotSource(null);
});

describe('token guard', () => {
  test('an unforced check within ten minutes of a pass sends nothing; a forced one checks', async () => {
    expect(await ensureTokenValid('app-start', true)).toBe(true);
    vi.setSystemTime(1_000_000 + 5 * 60_000);
    expect(await ensureTokenValid()).toBe(true);
    expect(checks).toBe(1);
    expect(await ensureTokenValid('network-online', true)).toBe(true);
    expect(checks).toBe(2);
    vi.setSystemTime(1_000_000 + 16 * 60_000);
    await ensureTokenValid();
    expect(checks).toBe(3);
  });

  test('a new token is unconfirmed and checked again at once', async () => {
    await ensureTokenValid('app-start', true);
    token = 'another';
    await ensureTokenValid();
    expect(checks).toBe(2);
  });

  test('concurrent callers share one check', async () => {
    const results = await Promise.all([ensureTokenValid('a', true), ensureTokenValid('b', true), awaitTokenGuard()]);
    expect(results).toEqual([true, true, undefined]);
    expect(checks).toBe(1);
  });

  test('a dead token is invalidated, logged out once, and stays so until the token changes', async () => {
    answers = [false];
    expect(await ensureTokenValid('http-401', true)).toBe(false);
    expect(isTokenInvalidated()).toBe(true);
    await expect(awaitTokenGuard()).rejects.toThrow('登录状态已失效，请重新登录');
    expect(await ensureTokenValid('again', true)).toBe(false);
    expect([checks, logouts]).toEqual([1, 1]);
    token = 'fresh';
    expect(isTokenInvalidated()).toBe(false);
  });

  test('a check that fails without an answer gives false and leaves the state', async () => {
    answers = [new Error('network down')];
    expect(await ensureTokenValid('network-online', true)).toBe(false);
    expect(isTokenInvalidated()).toBe(false);
    expect(logouts).toBe(0);
    expect(await ensureTokenValid()).toBe(true);
    expect(checks).toBe(2);
  });

  test('nothing is guarded while logged out', async () => {
    installAuthSnapshotSource(() => ({ isAuthenticated: false }));
    expect(await ensureTokenValid('x', true)).toBe(true);
    await awaitTokenGuard();
    expect(checks).toBe(0);
  });
});
