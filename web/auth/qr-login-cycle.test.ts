import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { QrLoginCycle, type LoginAnswer, type QrLoginDeps } from './qr-login-cycle';
import type { AuthSession } from './records';

const session = { token: 't' } as AuthSession;

function setup(answers: Array<LoginAnswer | Error | Promise<LoginAnswer>>) {
  let tokens = 0;
  const deps = {
    requestOnceToken: vi.fn(async () => `once-${++tokens}`),
    pollLogin: vi.fn(async () => {
      const next = answers.shift() ?? {};
      if (next instanceof Error) throw next;
      return next;
    }),
    completeLogin: vi.fn(async () => {}),
    qrImageFor: vi.fn(async (t: string) => `data:${t}`),
    logFailure: vi.fn(),
  } satisfies QrLoginDeps;
  const states: string[] = [];
  const cycle = new QrLoginCycle(deps, (s) => states.push(`${s.status}:${s.message ?? ''}`));
  return { deps, cycle, states };
}

describe('QR login cycle', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    ['Scan then a session', [{ loginStatus: 'Scan' }, { loginStatus: 'Agree', session }], 'success:', true],
    ['Reject', [{ loginStatus: 'Reject' }], 'reject:手機端已拒絕登入', false],
    ['incomplete answer', [new Error('扫码登录返回数据不完整：缺少 key isInitial')], 'error:扫码登录返回数据不完整：缺少 key isInitial', false],
    ['network failure', [new Error('fetch failed')], 'error:QRCode 狀態檢查失敗', false],
  ])('%s', async (_case, answers, last, completed) => {
    const { deps, cycle, states } = setup(answers as LoginAnswer[]);
    await cycle.start();
    expect(cycle.getState()).toMatchObject({ status: 'start', qrImage: 'data:once-1' });
    await vi.advanceTimersByTimeAsync(2000 * 4);
    expect(states.at(-1)).toBe(last);
    expect(deps.completeLogin).toHaveBeenCalledTimes(completed ? 1 : 0);
    const polls = deps.pollLogin.mock.calls.length;
    await vi.advanceTimersByTimeAsync(2000 * 3);
    expect(deps.pollLogin.mock.calls.length).toBe(polls); // polling stopped
  });

  it('never overlaps a poll that is still running', async () => {
    let release!: (a: LoginAnswer) => void;
    const slow = new Promise<LoginAnswer>((r) => (release = r));
    const { deps, cycle } = setup([slow]);
    await cycle.start();
    await vi.advanceTimersByTimeAsync(2000 * 3);
    expect(deps.pollLogin).toHaveBeenCalledTimes(1);
    release({ loginStatus: 'Scan' });
    await vi.advanceTimersByTimeAsync(2000);
    expect(deps.pollLogin).toHaveBeenCalledTimes(2);
    cycle.stop();
  });

  it('refresh after a rejection asks for a new once token', async () => {
    const { deps, cycle } = setup([{ loginStatus: 'Reject' }]);
    await cycle.start();
    await vi.advanceTimersByTimeAsync(2000);
    await cycle.refresh();
    expect(deps.requestOnceToken).toHaveBeenCalledTimes(2);
    expect(cycle.getState()).toMatchObject({ status: 'start', qrImage: 'data:once-2' });
    cycle.stop();
  });

  it('keeps a forced error through the next cycle', async () => {
    const { cycle } = setup([]);
    cycle.showError('error', '登入狀態已失效，請重新掃碼登入');
    await cycle.start();
    expect(cycle.getState()).toMatchObject({ status: 'error', message: '登入狀態已失效，請重新掃碼登入', qrImage: 'data:once-1' });
    cycle.stop();
  });

  it('shows the generation failure', async () => {
    const { deps, cycle } = setup([]);
    deps.requestOnceToken.mockRejectedValueOnce(new Error('down'));
    await cycle.start();
    expect(cycle.getState()).toMatchObject({ status: 'error', message: 'QRCode 生成失敗' });
  });
});
