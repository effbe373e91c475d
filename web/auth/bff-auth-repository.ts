// The backend side of the auth member: login calls that turn backend answers into sessions, the
// account's bindings, unread summary and issue reports. Nothing here touches the local database.
import type { AccountScopeItem, AuthApi, SessionCredentials } from './auth-api';
import { repairTypeOf, type IssueReport } from './issue-report';
import { buildSessionFromLoginResult, loginResultHasSession, mapEmployee, mapRelation, type LoginResult } from './login-result';
import { splitPhoneNumber } from './login-validation';
import { tenantInfoFromRelation } from './normalise-session';
import type { LoginAnswer } from './qr-login-cycle';
import type { AuthSession, TenantEmployee, TenantRelation } from './records';
import { tenantUnreadSummary, type TenantUnreadSummary } from './tenant-unread-summary';

type Raw = Record<string, unknown>;
const text = (v: unknown) => (typeof v === 'string' ? v : undefined);

function employeeOf(raw: Raw | null, tenantId: string, accountId: string): TenantEmployee | null {
  return raw && text(raw.id) ? mapEmployee(raw, tenantId, accountId) : null;
}

const credentialsOf = (session: AuthSession): SessionCredentials => ({
  token: session.token,
  tenantId: session.tenant?.currentTenantId ?? null,
});

/** What the local repository needs from its data source; a source without bindings leaves `bindAccountScope` out. */
export interface AuthSource {
  requestOtp(fullNumber: string): Promise<{ onceToken: string; validSecond: number }>;
  verifyOtp(request: { phone: string; code: string; requestId: string }): Promise<AuthSession>;
  requestQrCodeLogin(): Promise<string>;
  loginWithQrCode(onceToken: string): Promise<LoginAnswer>;
  checkRememberMeKova(): Promise<{ onceToken: string; rememberMe: boolean }>;
  loginWithAutoKova(request: { accountId: string; onceToken: string; tokenId?: string }): Promise<LoginAnswer>;
  lineLogin(lineId: string): Promise<AuthSession>;
  getAccountScopeItems(accountId?: string): Promise<AccountScopeItem[]>;
  bindAccountScope?(request: { accountId: string; channel: string; scopeId: string; name?: string }): Promise<AccountScopeItem>;
  unbindAccountScope(request: { accountId: string; channel: string }): Promise<boolean>;
  getTenantUnreadSummary(tenantId: string, serviceNumberId: string): Promise<TenantUnreadSummary | null>;
  reportIssue(report: IssueReport): Promise<void>;
  switchTenant(tenantId: string): Promise<AuthSession>;
  listTenantRelations(): Promise<TenantRelation[]>;
  updateProfile(name: string | undefined, file?: File, base?: AuthSession | null): Promise<AuthSession>;
  logout(): Promise<void>;
}

export class BffAuthRepository implements AuthSource {
  constructor(
    private readonly api: AuthApi,
    /** The session the stores hold now (for tenant switching and profile updates). */
    private readonly currentSession: () => AuthSession | null,
  ) {}

  requestOtp(fullNumber: string) {
    return this.api.requestLoginOtp(splitPhoneNumber(fullNumber));
  }

  async verifyOtp(request: { phone: string; code: string; requestId: string }): Promise<AuthSession> {
    const result = await this.api.loginWithOtp({ onceToken: request.requestId, checkCode: request.code });
    return buildSessionFromLoginResult(result, request.phone);
  }

  requestQrCodeLogin() {
    return this.api.requestQrCodeLogin();
  }

  async loginWithQrCode(onceToken: string): Promise<LoginAnswer> {
    return answerOf(await this.api.loginWithQrCode(onceToken));
  }

  checkRememberMeKova() {
    return this.api.checkRememberMeKova();
  }

  async loginWithAutoKova(request: { accountId: string; onceToken: string; tokenId?: string }): Promise<LoginAnswer> {
    return answerOf(await this.api.loginWithAutoKova(request));
  }

  async lineLogin(lineId: string): Promise<AuthSession> {
    return buildSessionFromLoginResult(await this.api.loginWithThird(lineId));
  }

  async getAccountScopeItems(accountId?: string): Promise<AccountScopeItem[]> {
    const items = await this.api.accountScopeItems();
    return accountId ? items.filter((item) => !item.accountId || item.accountId === accountId) : items;
  }

  bindAccountScope(request: { accountId: string; channel: string; scopeId: string; name?: string }) {
    return this.api.bindAccountScope(request);
  }

  async unbindAccountScope(request: { accountId: string; channel: string }): Promise<boolean> {
    return !!(await this.api.unbindAccountScope(request));
  }

  async getTenantUnreadSummary(tenantId: string, serviceNumberId: string): Promise<TenantUnreadSummary | null> {
    const raw = await this.api.tenantUnreadStatistics(serviceNumberId, tenantId);
    return raw ? tenantUnreadSummary(raw) : null;
  }

  async reportIssue(report: IssueReport): Promise<void> {
    await this.api.baseRepair({
      type: repairTypeOf(report.category),
      name: report.title,
      explain: report.explain,
      fileItems: report.attachments,
    });
  }

  async listTenantRelations(inTenantId?: string): Promise<TenantRelation[]> {
    const list = await this.api.listTenantRelations(inTenantId);
    return (Array.isArray(list) ? list : []).map((raw) => mapRelation((raw ?? {}) as Raw));
  }

  async logout(): Promise<void> {
    await this.api.logout();
  }

  async switchTenant(tenantId: string): Promise<AuthSession> {
    const current = this.currentSession();
    if (!current?.auth || !current.token) throw new Error('当前无有效登录态，无法切换团队');
    const switched = mapRelation(await this.api.switchTenant(tenantId));
    const [relations, profile] = await Promise.all([
      this.listTenantRelations(tenantId).catch(() => current.tenant?.tenants ?? []),
      this.api.getEmployeeProfile(tenantId).catch(() => null),
    ]);
    const merged = relations.some((r) => r.id === switched.id)
      ? relations.map((r) =>
          r.id === switched.id
            ? { ...r, ...Object.fromEntries(Object.entries(switched).filter(([, v]) => v !== undefined && v !== null)) }
            : r,
        )
      : [...relations, switched];
    const relation = merged.find((r) => r.id === tenantId)!;
    const employee = employeeOf(profile, tenantId, current.auth.account.id);
    return {
      ...current,
      tenant: {
        accountId: current.auth.account.id,
        tenants: merged,
        currentTenantId: tenantId,
        currentTenantInfo: tenantInfoFromRelation(relation, employee),
        currentEmployee: employee,
      },
    };
  }

  /**
   * Name and avatar of the account of `base` (by default the session the stores hold), sent with
   * that session's own token: a registration runs on the session its code verification opened.
   */
  async updateProfile(name: string | undefined, file?: File, base: AuthSession | null = this.currentSession()): Promise<AuthSession> {
    if (!base?.auth || !base.token) throw new Error('当前无有效登录态，无法更新账号资料');
    const as = credentialsOf(base);
    const account = { ...base.auth.account, isInitial: false };
    if (name) {
      await this.api.updateAccountName(name, as);
      account.name = name;
    }
    if (file) account.avatarId = String(await this.api.updateAccountAvatar(file, as));
    const tenantId = base.tenant?.currentTenantId ?? undefined;
    const profile = tenantId ? await this.api.getEmployeeProfile(tenantId, as).catch(() => null) : null;
    const employee = tenantId ? employeeOf(profile, tenantId, account.id) : null;
    const tenant = base.tenant ? { ...base.tenant, currentEmployee: employee ?? base.tenant.currentEmployee } : undefined;
    if (tenant?.currentTenantInfo) tenant.currentTenantInfo = { ...tenant.currentTenantInfo, employeeInfo: tenant.currentEmployee };
    return {
      ...base,
      user: { ...base.user, name: account.name, avatar: account.avatarId ?? base.user.avatar },
      isNewUser: false,
      auth: { ...base.auth, account, isNewUser: false, isAuthenticated: true },
      tenant,
    };
  }
}

function answerOf(result: LoginResult | null): LoginAnswer {
  const loginStatus = text(result?.loginStatus);
  if (!result || !loginResultHasSession(result)) return { loginStatus };
  return { loginStatus, session: buildSessionFromLoginResult(result) };
}
