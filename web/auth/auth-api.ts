// The backend's login and session operations, with the texts their failures carry.
import { AUTH_EXPIRED_MESSAGE, isAuthExpiredError } from '@/transport/authExpiry';
import { bffRequest, bffUpload, throwBusinessError } from '@/transport/bff';
import { NO_AUTH_HEADER } from '@/transport/httpClient';
import { authOperations, tenantOperations } from '@/transport/operations';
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
  const answer = await bffRequest({ operationName: op.operationName, query: op.query, variables, headers });
  return envelopeData<T>(op, answer, options);
}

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
  updateAccountName: (name: string) =>
    call<unknown>(authOperations.updateAccountName, { request: { name } }, { fallback: '更新资料失败', requireData: true }),
  async updateAccountAvatar(file: File): Promise<unknown> {
    const op = authOperations.updateAccountAvatar;
    const body = new FormData();
    body.append('input.file', file);
    const answer = await bffUpload({ operationName: op.operationName, query: op.query, variables: { input: { file: null } }, body });
    return envelopeData(op, answer, { fallback: '更新资料失败', requireData: true });
  },
  listTenantRelations: () => read<unknown[]>(tenantOperations.tenantRelations, []),
  getEmployeeProfile: (tenantId?: string) =>
    read<Record<string, unknown> | null>(tenantOperations.employeeProfile, null, tenantId ? { 'x-tenant-id': tenantId } : undefined),
  switchTenant: (tenantId: string) =>
    call<Record<string, unknown>>(tenantOperations.switchTenant, { tenantId }, {
      fallback: '切换团队失败：服务端未返回团队资料',
      requireData: true,
    }),
};

export type AuthApi = typeof authApi;
