// The QR scan login: request a once token, show it as a QR code, poll until the phone agrees,
// rejects or something fails.
import type { AuthSession } from './records';

export type ScanStatus = 'idle' | 'loading' | 'start' | 'scan' | 'reject' | 'success' | 'error';

export interface ScanState {
  status: ScanStatus;
  message: string | null;
  qrImage: string | null;
}

export interface LoginAnswer {
  loginStatus?: string;
  session?: AuthSession;
}

export interface QrLoginDeps {
  requestOnceToken(): Promise<string>;
  pollLogin(onceToken: string): Promise<LoginAnswer>;
  completeLogin(session: AuthSession): Promise<void>;
  qrImageFor(onceToken: string): Promise<string>;
  logFailure(message: string, error: unknown): void;
  setTimer?: (fn: () => void, ms: number) => unknown;
  clearTimer?: (id: unknown) => void;
}

export const POLL_INTERVAL_MS = 2000;
const INCOMPLETE_PREFIX = '扫码登录返回数据不完整';

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error ?? ''));

export class QrLoginCycle {
  private state: ScanState = { status: 'idle', message: null, qrImage: null };
  private keepError = false;
  private timer: unknown = null;
  private polling = false;
  private generation = 0;
  private readonly setTimer: (fn: () => void, ms: number) => unknown;
  private readonly clearTimer: (id: unknown) => void;

  constructor(
    private readonly deps: QrLoginDeps,
    private readonly onChange: (state: ScanState) => void,
  ) {
    this.setTimer = deps.setTimer ?? ((fn, ms) => setInterval(fn, ms));
    this.clearTimer = deps.clearTimer ?? ((id) => clearInterval(id as ReturnType<typeof setInterval>));
  }

  getState(): ScanState {
    return this.state;
  }

  /** Shows an error that survives the next cycle's loading step (forced logout, remembered login failure). */
  showError(status: 'error' | 'reject', message: string): void {
    this.keepError = true;
    this.update({ status, message });
  }

  async start(): Promise<void> {
    this.stopPolling();
    const generation = ++this.generation;
    const keep = this.keepError && (this.state.status === 'reject' || this.state.status === 'error');
    this.keepError = false;
    this.update(keep ? { qrImage: null } : { status: 'loading', message: null, qrImage: null });
    let onceToken: string;
    let qrImage: string;
    try {
      onceToken = await this.deps.requestOnceToken();
      qrImage = await this.deps.qrImageFor(onceToken);
    } catch {
      if (generation === this.generation) this.update({ status: 'error', message: 'QRCode 生成失敗' });
      return;
    }
    if (generation !== this.generation) return;
    this.update(keep ? { qrImage } : { status: 'start', qrImage });
    this.timer = this.setTimer(() => void this.poll(onceToken, generation), POLL_INTERVAL_MS);
  }

  refresh(): Promise<void> {
    this.update({ status: 'idle', message: null, qrImage: null });
    return this.start();
  }

  stop(): void {
    this.generation++;
    this.stopPolling();
  }

  private async poll(onceToken: string, generation: number): Promise<void> {
    if (this.polling || generation !== this.generation) return;
    this.polling = true;
    try {
      const answer = await this.deps.pollLogin(onceToken);
      if (generation !== this.generation) return;
      if (answer.session) {
        this.stopPolling();
        this.update({ status: 'success' });
        await this.deps.completeLogin(answer.session);
      } else if (answer.loginStatus === 'Reject') {
        this.stopPolling();
        this.update({ status: 'reject', message: '手機端已拒絕登入' });
      } else if (answer.loginStatus === 'Scan') {
        this.update({ status: 'scan' });
      }
    } catch (error) {
      if (generation !== this.generation) return;
      this.stopPolling();
      this.deps.logFailure('qr code login polling failed', error);
      const text = errorText(error);
      this.update({ status: 'error', message: text.startsWith(INCOMPLETE_PREFIX) ? text : 'QRCode 狀態檢查失敗' });
    } finally {
      this.polling = false;
    }
  }

  private stopPolling(): void {
    if (this.timer !== null) this.clearTimer(this.timer);
    this.timer = null;
  }

  private update(patch: Partial<ScanState>): void {
    this.state = { ...this.state, ...patch };
    this.onChange(this.state);
  }
}
