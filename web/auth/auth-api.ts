// The backend's login and session operations, with the texts their failures carry.
import { AUTH_EXPIRED_MESSAGE, isAuthExpiredError } from '@/transport/authExpiry';
import { bffRequest, bffUpload, throwBusinessError } from '@/transport/bff';
import { NO_AUTH_HEADER } from '@/transport/httpClient';
import { authOperations, callSiteOperations, tenantOperations } from '@/transport/operations';
import type { OperationRecord } from '@/transport/operations/define';
import type { LoginResult } from './login-result';

interface Envelope {
  success?: unknown;
  data?: unknown;
}

interface CallOptions {
  fallback: string;
  noAuth?: boolean;
  /** A missing `data` fails too. */
  requireData?: boolean;
  headers?: Record<string, string>;
  /** The caller waits on this answer before its next request (see the request option). */
  answerInOneMessage?: boolean;
}

const rootField = (op: OperationRecord) => op.operationName.charAt(0).toLowerCase() + op.operationName.slice(1);

function envelopeData<T>(op: OperationRecord, answer: Record<string, unknown>, options: CallOptions): T {
  const envelope = answer[rootField(op)] as Envelope | undefined;
  if (!envelope || envelope.success === false || (options.requireData && (envelope.data === undefined || envelope.data === null)))
    throwBusinessError(envelope, options.fallback);
  return envelope.data as T;
}

/** Reads whose only failure is an expired session; anything else gives the data or the default. */
async function read<T>(op: OperationRecord, fallbackData: T, headers?: Record<string, string>): Promise<T> {
  const answer = await bffRequest({ operationName: op.operationName, query: op.query, variables: {}, headers });
  const envelope = answer[rootField(op)] as Envelope | undefined;
  if (envelope?.success === false && isAuthExpiredError(envelope)) throwBusinessError(envelope, AUTH_EXPIRED_MESSAGE);
  return (envelope?.data ?? fallbackData) as T;
}

async function call<T>(op: OperationRecord, variables: Record<string, unknown>, options: CallOptions): Promise<T> {
  const headers = { ...(options.noAuth ? { [NO_AUTH_HEADER]: 'true' } : {}), ...options.headers };
  const answer = await bffRequest({ operationName: op.operationName, query: op.query, variables, headers, answerInOneMessage: options.answerInOneMessage });
  return envelopeData<T>(op, answer, options);
}

/** A call whose files travel in a multipart body under `form`'s keys. */
async function upload<T>(op: OperationRecord, variables: Record<string, unknown>, form: FormData, options: CallOptions): Promise<T> {
  const answer = await bffUpload({ operationName: op.operationName, query: op.query, variables, body: form, headers: options.headers });
  return envelopeData<T>(op, answer, options);
}

/**
 * The login a call is made for when it is not the one the stores hold: a new account finishing its
 * registration has its own token while the page may still show another, remembered account.
 */
export interface SessionCredentials {
  token: string;
  tenantId?: string | null;
}

function credentialHeaders(as: SessionCredentials | undefined): Record<string, string> | undefined {
  if (!as) return undefined;
  return { Authorization: `Bearer ${as.token}`, satoken: as.token, ...(as.tenantId ? { 'x-tenant-id': as.tenantId } : {}) };
}

export interface OfflineMessageRequest {
  key: string;
  refreshTime: number;
}

export interface OfflineMessagePage {
  count?: number;
  hasNextPage?: boolean;
  lastSequence?: number;
  items?: Array<{ createTime?: number; data?: string; id?: string; key?: string; sequence?: number }>;
  refreshTime?: number;
}

export interface AccountScopeItem {
  id: string;
  accountId?: string | null;
  channel: string;
  scopeId: string;
  name?: string;
  createTime?: number;
  updateTime?: number;
}

export interface BaseRepairRequest {
  type: string;
  name: string;
  explain: string;
  fileItems?: File[];
}

export type LineLoginResult = LoginResult & { hasAccount?: boolean };

export const authApi = {
  requestLoginOtp: (request: { countryCode: string; mobile: string }) =>
    call<{ onceToken: string; validSecond: number }>(authOperations.requestLoginOtp, { requestLoginOtpRequest2: request }, {
      fallback: '获取验证码失败',
      noAuth: true,
      requireData: true,
    }),
  requestQrCodeLogin: () =>
    call<string>(authOperations.requestQrCodeLogin, {}, { fallback: '生成二维码失败', noAuth: true, requireData: true }),
  async checkRememberMeKova(): Promise<{ onceToken: string; rememberMe: boolean }> {
    const data = await call<{ onceToken?: string; rememberMe?: boolean }>(authOperations.checkRememberMeKova, {}, {
      fallback: '取得記住登入憑證失敗',
      requireData: true,
    });
    if (!data.onceToken) throwBusinessError(null, '取得記住登入憑證失敗');
    return { onceToken: data.onceToken, rememberMe: data.rememberMe === true };
  },
  logout: () => call<unknown>(authOperations.logout, {}, { fallback: '登出失敗' }),
  loginWithOtp: (request: { onceToken: string; checkCode: string }) =>
    call<LoginResult>(authOperations.loginWithOtp, { request }, { fallback: '登录失败', noAuth: true, requireData: true }),
  loginWithQrCode: (onceToken: string) =>
    call<LoginResult | null>(authOperations.loginWithQRcode, { request: { onceToken } }, { fallback: '扫码登录失败', noAuth: true }),
  loginWithAutoKova: (request: { accountId: string; onceToken: string; tokenId?: string }) =>
    call<LoginResult | null>(authOperations.loginWithAutoKova, { request }, { fallback: '自動登入失敗' }),
  async loginWithThird(scopeId: string): Promise<LineLoginResult> {
    const op = authOperations.loginWithThird;
    const answer = await bffRequest({
      operationName: op.operationName,
      query: op.query,
      variables: { request: { thirdChannel: 'Line', scopeId } },
      headers: { [NO_AUTH_HEADER]: 'true' },
    });
    const data = envelopeData<LoginResult>(op, answer, { fallback: '第三方登录失败', requireData: true });
    const hasAccount = (answer[rootField(op)] as { hasAccount?: unknown }).hasAccount;
    return typeof hasAccount === 'boolean' ? { ...data, hasAccount } : data;
  },
  offlineMessageList: (request: OfflineMessageRequest) =>
    // The replay asks for the next page as soon as this one's mark is known: the walk waits on each answer.
    call<OfflineMessagePage>(authOperations.offlineMessageList, { request }, { fallback: '離線消息列表取得失敗', requireData: true, answerInOneMessage: true }),
  offlineMessageClean: (request: OfflineMessageRequest) =>
    call<unknown>(authOperations.offlineMessageClean, { request }, { fallback: '離線消息清理失敗' }),
  updateAccountName: (name: string, as?: SessionCredentials) =>
    call<unknown>(authOperations.updateAccountName, { request: { name } }, {
      fallback: '更新资料失败',
      requireData: true,
      headers: credentialHeaders(as),
    }),
  updateAccountAvatar(file: File, as?: SessionCredentials): Promise<unknown> {
    const body = new FormData();
    body.append('input.file', file);
    return upload(authOperations.updateAccountAvatar, { input: { file: null } }, body, {
      fallback: '更新资料失败',
      requireData: true,
      headers: credentialHeaders(as),
    });
  },
  accountScopeItems: async (): Promise<AccountScopeItem[]> => {
    const data = await call<unknown>(authOperations.accountScopeItems, {}, { fallback: '取得綁定資訊失敗' });
    return (Array.isArray(data) ? data : []) as AccountScopeItem[];
  },
  async bindAccountScope(request: { accountId: string; channel: string; scopeId: string; name?: string }): Promise<AccountScopeItem> {
    const data = await call<unknown>(authOperations.bindAccountScope, { request: { ...request, name: request.name ?? '' } }, {
      fallback: '綁定失敗',
      requireData: true,
    });
    // The answer is typed as the binding list; the new binding is its entry.
    const item = Array.isArray(data) ? data[0] : data;
    if (!item) throwBusinessError(null, '綁定失敗');
    return item as AccountScopeItem;
  },
  unbindAccountScope: (request: { accountId: string; channel: string }) =>
    call<unknown>(authOperations.unbindAccountScope, { request }, { fallback: '解除綁定失敗' }),
  baseRepair(request: BaseRepairRequest): Promise<unknown> {
    const files = request.fileItems ?? [];
    const op = authOperations.baseRepair;
    const variables = { request: { ...request, fileItems: files } };
    if (files.length === 0) return call(op, variables, { fallback: '提交失敗' });
    const body = new FormData();
    files.forEach((file, index) => body.append(`request.fileItems.${index}`, file));
    return upload(op, variables, body, { fallback: '提交失敗' });
  },
  /**
   * The unread counters of a service number; none without one, and none when the backend gives none. Asked in
   * `tenantId` when given: the caller's team, which a team switch may have left meanwhile.
   */
  async tenantUnreadStatistics(serviceNumberId: string, tenantId?: string): Promise<Record<string, unknown> | null> {
    const id = serviceNumberId.trim();
    if (!id) return null;
    const op = callSiteOperations.tenantUnreadStatistics;
    const headers = tenantId ? { 'x-tenant-id': tenantId } : undefined;
    const answer = await bffRequest({ operationName: op.operationName, query: op.query, variables: { request: { serviceNumberId: id } }, headers });
    const envelope = answer[rootField(op)] as Envelope | undefined;
    return envelope?.success === false || !envelope?.data || typeof envelope.data !== 'object'
      ? null
      : (envelope.data as Record<string, unknown>);
  },
  /** `tenantId` names the team the request is made in (the one being moved to, while leaving another). */
  listTenantRelations: (tenantId?: string) =>
    read<unknown[]>(tenantOperations.tenantRelations, [], tenantId ? { 'x-tenant-id': tenantId } : undefined),
  getEmployeeProfile: (tenantId?: string, as?: SessionCredentials) =>
    read<Record<string, unknown> | null>(tenantOperations.employeeProfile, null, {
      ...(tenantId ? { 'x-tenant-id': tenantId } : {}),
      ...credentialHeaders(as && { ...as, tenantId: tenantId ?? as.tenantId }),
    }),
  // Asked in the name of the team being moved to: the current one may be a team the account was just removed from.
  switchTenant: (tenantId: string) =>
    call<Record<string, unknown>>(tenantOperations.switchTenant, { tenantId }, {
      fallback: '切换团队失败：服务端未返回团队资料',
      requireData: true,
      headers: { 'x-tenant-id': tenantId },
    }),
};

export type AuthApi = typeof authApi;
