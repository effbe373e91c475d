// The auth member of the data client: backend login calls whose sessions are kept in the
// account's local database.
import type { AuthApi } from './auth-api';
import { buildSessionFromLoginResult, loginResultHasSession, mapEmployee, mapRelation, type LoginResult } from './login-result';
import { splitPhoneNumber } from './login-validation';
import type { LoginAnswer } from './qr-login-cycle';
import type { AuthSession, TenantEmployee, TenantRelation } from './records';
import { tenantInfoFromRelation } from './normalise-session';
import { clearStoredSessions, getStoredSession, saveSession, type SessionStorageDeps } from './session-storage';

type Raw = Record<string, unknown>;
const text = (v: unknown) => (typeof v === 'string' ? v : undefined);

function employeeOf(raw: Raw | null, tenantId: string, accountId: string): TenantEmployee | null {
  return raw && text(raw.id) ? mapEmployee(raw, tenantId, accountId) : null;
}

export class AuthRepository {
  constructor(
    private readonly api: AuthApi,
    private readonly storage: SessionStorageDeps,
    /** The session the stores hold now (for tenant switching and profile updates). */
    private readonly currentSession: () => AuthSession | null,
  ) {}

  requestOtp(fullNumber: string) {
    return this.api.requestLoginOtp(splitPhoneNumber(fullNumber));
  }

  async verifyOtp(request: { phone: string; code: string; requestId: string }): Promise<AuthSession> {
    const result = await this.api.loginWithOtp({ onceToken: request.requestId, checkCode: request.code });
    return this.persisted(buildSessionFromLoginResult(result, request.phone));
  }

  requestQrCodeLogin() {
    return this.api.requestQrCodeLogin();
  }

  async loginWithQrCode(onceToken: string): Promise<LoginAnswer> {
    return this.answerOf(await this.api.loginWithQrCode(onceToken));
  }

  checkRememberMeKova() {
    return this.api.checkRememberMeKova();
  }

  async loginWithAutoKova(request: { accountId: string; onceToken: string; tokenId?: string }): Promise<LoginAnswer> {
    return this.answerOf(await this.api.loginWithAutoKova(request));
  }

  getStoredSession(): Promise<AuthSession | null> {
    return getStoredSession(this.storage);
  }

  persistSession(session: AuthSession): Promise<void> {
    return saveSession(this.storage, session);
  }

  async listTenantRelations(): Promise<TenantRelation[]> {
    const list = await this.api.listTenantRelations();
    return (Array.isArray(list) ? list : []).map((raw) => mapRelation((raw ?? {}) as Raw));
  }

  /** Ends the session locally whatever the backend answers: rows deleted, no account database. */
  async logout(): Promise<void> {
    try {
      await this.api.logout();
    } catch (error) {
      console.warn('[auth] backend logout failed', error);
    }
    await clearStoredSessions(await this.storage.db());
    await this.storage.switchAccountDb(null);
  }

  async switchTenant(tenantId: string): Promise<AuthSession> {
    const current = this.currentSession();
    if (!current?.auth || !current.token) throw new Error('当前无有效登录态，无法切换团队');
    const switched = mapRelation(await this.api.switchTenant(tenantId));
    const [relations, profile] = await Promise.all([
      this.listTenantRelations().catch(() => current.tenant?.tenants ?? []),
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
    return this.persisted({
      ...current,
      tenant: {
        accountId: current.auth.account.id,
        tenants: merged,
        currentTenantId: tenantId,
        currentTenantInfo: tenantInfoFromRelation(relation, employee),
        currentEmployee: employee,
      },
    });
  }

  async updateProfile(name: string | undefined, file?: File): Promise<AuthSession> {
    const current = this.currentSession();
    if (!current?.auth || !current.token) throw new Error('当前无有效登录态，无法更新账号资料');
    const account = { ...current.auth.account };
    if (name) {
      await this.api.updateAccountName(name);
      account.name = name;
    }
    if (file) account.avatarId = String(await this.api.updateAccountAvatar(file));
    const tenantId = current.tenant?.currentTenantId ?? undefined;
    const employee = tenantId ? employeeOf(await this.api.getEmployeeProfile(tenantId).catch(() => null), tenantId, account.id) : null;
    const tenant = current.tenant
      ? { ...current.tenant, currentEmployee: employee ?? current.tenant.currentEmployee }
      : undefined;
    return this.persisted({
      ...current,
      user: { ...current.user, name: account.name, avatar: account.avatarId ?? current.user.avatar },
      isNewUser: false,
      auth: { ...current.auth, account, isNewUser: false },
      tenant,
    });
  }

  private async answerOf(result: LoginResult | null): Promise<LoginAnswer> {
    const loginStatus = text(result?.loginStatus);
    if (!result || !loginResultHasSession(result)) return { loginStatus };
    return { loginStatus, session: await this.persisted(buildSessionFromLoginResult(result)) };
  }

  private async persisted(session: AuthSession): Promise<AuthSession> {
    await saveSession(this.storage, session);
    return session;
  }
}
