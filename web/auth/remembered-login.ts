// The remembered login: the last account signs in again once the mobile app confirms.
import type { LoginAnswer } from './qr-login-cycle';
import type { AuthSession } from './records';

export type RememberedStatus = 'idle' | 'loading' | 'scan' | 'error';

export interface RememberedDeps {
  checkRememberMe(): Promise<{ onceToken: string; rememberMe: boolean }>;
  pollLogin(request: { accountId: string; onceToken: string; tokenId?: string }): Promise<LoginAnswer>;
  completeLogin(session: AuthSession): Promise<void>;
  onState(status: RememberedStatus, message: string | null): void;
  /** Leaves for the scan screen, carrying the status and message the scan screen keeps. */
  fallBackToScan(status: 'reject' | 'error', message: string): void;
  toastError(message: string): void;
  logFailure(message: string, error: unknown): void;
  setTimer?: (fn: () => void, ms: number) => unknown;
  clearTimer?: (id: unknown) => void;
}

const FAILED = '登入確認失敗，請切換帳號重新掃碼';
const failureText = (error: unknown) => (error instanceof Error && error.message ? error.message : FAILED);

export class RememberedLogin {
  private timer: unknown = null;
  private inFlight = false;
  private cancelled = false;
  private run = 0;
  private readonly setTimer: (fn: () => void, ms: number) => unknown;
  private readonly clearTimer: (id: unknown) => void;

  constructor(private readonly deps: RememberedDeps) {
    this.setTimer = deps.setTimer ?? ((fn, ms) => setTimeout(fn, ms));
    this.clearTimer = deps.clearTimer ?? ((id) => clearTimeout(id as ReturnType<typeof setTimeout>));
  }

  async start(accountId: string, tokenId?: string): Promise<void> {
    this.cancel();
    const run = ++this.run;
    this.cancelled = false;
    this.inFlight = false;
    this.deps.onState('loading', null);
    let ticket: { onceToken: string; rememberMe: boolean };
    try {
      ticket = await this.deps.checkRememberMe();
    } catch (error) {
      if (run !== this.run) return;
      const message = failureText(error);
      this.deps.logFailure('remembered auto login token request failed', error);
      this.deps.toastError(message);
      this.deps.onState('error', message);
      this.deps.fallBackToScan('error', message);
      return;
    }
    if (run !== this.run) return;
    const waiting: RememberedStatus = ticket.rememberMe ? 'loading' : 'scan';
    this.deps.onState(waiting, null);
    this.schedule(run, () => this.poll(run, { accountId, onceToken: ticket.onceToken, tokenId }, waiting));
  }

  cancel(): void {
    this.cancelled = true;
    this.run++;
    if (this.timer !== null) this.clearTimer(this.timer);
    this.timer = null;
  }

  private schedule(run: number, fn: () => Promise<void>): void {
    this.timer = this.setTimer(() => {
      this.timer = null;
      if (run === this.run && !this.cancelled) void fn();
    }, 2000);
  }

  private async poll(
    run: number,
    request: { accountId: string; onceToken: string; tokenId?: string },
    waiting: RememberedStatus,
  ): Promise<void> {
    if (this.inFlight) return;
    this.inFlight = true;
    try {
      const answer = await this.deps.pollLogin(request);
      if (run !== this.run) return;
      if (answer.session) {
        this.deps.onState('loading', null);
        await this.deps.completeLogin(answer.session);
      } else if (answer.loginStatus === 'Reject') {
        this.deps.onState('error', '已經拒絕了');
        this.deps.fallBackToScan('reject', '已經拒絕了');
      } else if (answer.loginStatus === 'Scan' || answer.loginStatus === 'Agree') {
        this.deps.onState(waiting, null);
        this.schedule(run, () => this.poll(run, request, waiting));
      }
    } catch (error) {
      if (run !== this.run) return;
      const message = failureText(error);
      this.deps.logFailure('remembered auto login polling failed', error);
      this.deps.toastError(message);
      this.deps.onState('error', message);
    } finally {
      this.inFlight = false;
    }
  }
}
