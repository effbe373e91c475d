// The auth member of the data client: the logins of its source, with every session they open kept
// in the account's local database.
import type { AccountScopeItem } from './auth-api';
import type { AuthSource } from './bff-auth-repository';
import type { IssueReport } from './issue-report';
import type { LoginAnswer } from './qr-login-cycle';
import type { AuthSession, TenantRelation } from './records';
import { clearStoredSessions, getStoredSession, saveSession, type SessionStorageDeps } from './session-storage';
import type { TenantUnreadSummary } from './tenant-unread-summary';

export const BINDING_UNSUPPORTED = '目前資料源不支援帳號第三方綁定';

export class SqliteAuthRepository {
  constructor(
    private readonly source: AuthSource,
    private readonly storage: SessionStorageDeps,
  ) {}

  requestOtp(fullNumber: string) {
    return this.source.requestOtp(fullNumber);
  }

  async verifyOtp(request: { phone: string; code: string; requestId: string }): Promise<AuthSession> {
    return this.persisted(await this.source.verifyOtp(request));
  }

  requestQrCodeLogin() {
    return this.source.requestQrCodeLogin();
  }

  loginWithQrCode(onceToken: string): Promise<LoginAnswer> {
    return this.savedAnswer(this.source.loginWithQrCode(onceToken));
  }

  checkRememberMeKova() {
    return this.source.checkRememberMeKova();
  }

  loginWithAutoKova(request: { accountId: string; onceToken: string; tokenId?: string }): Promise<LoginAnswer> {
    return this.savedAnswer(this.source.loginWithAutoKova(request));
  }

  async lineLogin(lineId: string): Promise<AuthSession> {
    return this.persisted(await this.source.lineLogin(lineId));
  }

  getStoredSession(): Promise<AuthSession | null> {
    return getStoredSession(this.storage);
  }

  /**
   * The session a code verification opened for a new account: its rows read back from that
   * account's own database, with the token the login flow holds for it; null when there are none.
   */
  getRegistrationSession(accountId: string, token: string): Promise<AuthSession | null> {
    return getStoredSession(this.storage, { accountId, token });
  }

  persistSession(session: AuthSession): Promise<void> {
    return saveSession(this.storage, session);
  }

  getAccountScopeItems(accountId?: string): Promise<AccountScopeItem[]> {
    return this.source.getAccountScopeItems(accountId);
  }

  bindAccountScope(request: { accountId: string; channel: string; scopeId: string; name?: string }): Promise<AccountScopeItem> {
    if (!this.source.bindAccountScope) return Promise.reject(new Error(BINDING_UNSUPPORTED));
    return this.source.bindAccountScope(request);
  }

  unbindAccountScope(request: { accountId: string; channel: string }): Promise<boolean> {
    return this.source.unbindAccountScope(request);
  }

  getTenantUnreadSummary(tenantId: string, serviceNumberId: string): Promise<TenantUnreadSummary | null> {
    return this.source.getTenantUnreadSummary(tenantId, serviceNumberId);
  }

  reportIssue(report: IssueReport): Promise<void> {
    return this.source.reportIssue(report);
  }

  listTenantRelations(): Promise<TenantRelation[]> {
    return this.source.listTenantRelations();
  }

  /** Ends the session locally whatever the backend answers: rows deleted, no account database. */
  async logout(): Promise<void> {
    try {
      await this.source.logout();
    } catch (error) {
      console.warn('[auth] backend logout failed', error);
    }
    await clearStoredSessions(await this.storage.db());
    await this.storage.switchAccountDb(null);
  }

  async switchTenant(tenantId: string): Promise<AuthSession> {
    return this.persisted(await this.source.switchTenant(tenantId));
  }

  async updateProfile(name: string | undefined, file?: File, base?: AuthSession | null): Promise<AuthSession> {
    return this.persisted(await this.source.updateProfile(name, file, base));
  }

  private async savedAnswer(pending: Promise<LoginAnswer>): Promise<LoginAnswer> {
    const answer = await pending;
    if (answer.session) await this.persisted(answer.session);
    return answer;
  }

  private async persisted(session: AuthSession): Promise<AuthSession> {
    await saveSession(this.storage, session);
    return session;
  }
}
