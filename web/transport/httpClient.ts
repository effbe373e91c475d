import { appConfig, backendOrigins } from './appConfig';
import { AUTH_EXPIRED_MESSAGE } from './authExpiry';
import { getCommonHeaders } from './commonHeaders';
import { nativeBridge } from './nativeBridge';
import { isNoAnswer, networkFailure } from './network-error';
import { extractErrorDetail, parseJsonLenient } from './responseBody';
import { awaitTokenGuard, ensureTokenValid, isTokenInvalidated } from './tokenGuard';

export const NO_AUTH_HEADER = 'x-no-auth';
export const SKIP_TOKEN_GUARD_HEADER = 'x-skip-token-guard';
export const AUTH_NOT_READY_MESSAGE = '登录状态未就绪，请重新登录';
export const JSON_CONTENT_TYPE = 'application/json;charset=utf-8';

const AUTH_HEADERS = ['authorization', 'satoken', 'x-tenant-id'];
const BODYLESS_STATUSES = new Set([204, 205, 304]);

export interface RequestOptions extends RequestInit {
  /**
   * Through the shell, the answer comes back in one message rather than as a response read in several turns of
   * the page's main thread, each queued behind what else the page does: for a caller that waits on one answer
   * before its next request.
   */
  answerInOneMessage?: boolean;
}

/** The native proxy's answer to `http_request`. */
interface NativeHttpResponse {
  status: number;
  statusText?: string;
  headers?: Record<string, string>;
  body?: string;
}

export function resolveUrl(url: string, baseUrl: string = appConfig.apiBaseUrl): string {
  if (/^[A-Za-z0-9+.-]+:\/\//.test(url)) return url;
  const path = url.startsWith('/') ? url : `/${url}`;
  return baseUrl.replace(/\/+$/, '') + path;
}

function isBackendUrl(url: string): boolean {
  try {
    return backendOrigins().has(new URL(url).origin);
  } catch {
    return false;
  }
}

interface PreparedHeaders {
  headers: Headers;
  guarded: boolean;
}

/** Common headers under the caller's, opt-outs consumed; login headers only for the backend's own origins. */
async function prepareHeaders(url: string, callerHeaders: HeadersInit | undefined): Promise<PreparedHeaders> {
  const caller = new Headers(callerHeaders);
  const noAuth = caller.has(NO_AUTH_HEADER);
  const skipGuard = caller.has(SKIP_TOKEN_GUARD_HEADER);
  caller.delete(NO_AUTH_HEADER);
  caller.delete(SKIP_TOKEN_GUARD_HEADER);
  const headers = new Headers(await getCommonHeaders());
  caller.forEach((value, name) => headers.set(name, value));
  const toBackend = isBackendUrl(url);
  if (noAuth || !toBackend) AUTH_HEADERS.forEach((name) => headers.delete(name));
  return { headers, guarded: toBackend && !noAuth && !skipGuard };
}

function isTextBody(body: BodyInit | null | undefined): body is string | null | undefined {
  return body === undefined || body === null || typeof body === 'string';
}

async function sendThroughNative(url: string, init: RequestOptions, headers: Headers): Promise<Response> {
  const bridge = nativeBridge();
  if (!bridge) throw new Error('native bridge missing');
  const flat: Record<string, string> = {};
  headers.forEach((value, name) => {
    flat[name] = value;
  });
  const request: Record<string, unknown> = { url, method: (init.method ?? 'GET').toUpperCase(), headers: flat };
  if (typeof init.body === 'string') request.body = init.body;
  let answer: NativeHttpResponse;
  try {
    answer = await bridge.invoke<NativeHttpResponse>('http_request', { request }, init.answerInOneMessage ? { channel: 'message' } : {});
  } catch (error) {
    throw error instanceof Error ? error : new Error(String(error));
  }
  const body = BODYLESS_STATUSES.has(answer.status) ? null : answer.body ?? '';
  return new Response(body, { status: answer.status, statusText: answer.statusText ?? '', headers: answer.headers ?? {} });
}

async function transport(url: string, options: RequestOptions, headers: Headers): Promise<Response> {
  try {
    if (nativeBridge() && isTextBody(options.body)) return await sendThroughNative(url, options, headers);
    const { answerInOneMessage: _, ...init } = options;
    return await fetch(url, { ...init, headers });
  } catch (error) {
    throw isNoAnswer(error) ? networkFailure(error, url) : error;
  }
}

async function failureOf(response: Response): Promise<Error> {
  let body = '';
  try {
    body = await response.text();
  } catch {
    body = '';
  }
  const detail = extractErrorDetail(body);
  const head = `HTTP 请求失败：${response.status} ${response.statusText}`;
  const error = new Error(detail ? `${head}：${detail}` : head) as Error & { status?: number };
  error.status = response.status;
  return error;
}

/**
 * What a request answers outside data mode `real`: the workspace then runs on its local data, and nothing may
 * leave the machine, so the call is only logged.
 */
export function unsentAnswer(mode: string): { success: false; msg: string; data: null } {
  return { success: false, msg: `data mode ${mode}: request not sent`, data: null };
}

async function request<T = unknown>(url: string, options: RequestOptions = {}): Promise<T> {
  const target = resolveUrl(url);
  if (appConfig.dataMode !== 'real') {
    console.info(`[http] data mode ${appConfig.dataMode}: not sent`, (options.method ?? 'GET').toUpperCase(), target);
    return unsentAnswer(appConfig.dataMode) as T;
  }
  const { headers, guarded } = await prepareHeaders(target, options.headers);
  if (guarded) {
    if (!headers.has('authorization') && !headers.has('satoken')) throw new Error(AUTH_NOT_READY_MESSAGE);
    await awaitTokenGuard();
  }
  const response = await transport(target, options, headers);
  if (!response.ok) {
    if (guarded && response.status === 401) {
      await ensureTokenValid('http-401', true);
      if (isTokenInvalidated()) throw new Error(AUTH_EXPIRED_MESSAGE);
    }
    throw await failureOf(response);
  }
  const text = await response.text();
  if ((response.headers.get('content-type') ?? '').includes('application/json')) return parseJsonLenient(text) as T;
  return text as T;
}

function isRawBody(body: unknown): body is BodyInit {
  return (
    typeof body === 'string' ||
    (typeof FormData !== 'undefined' && body instanceof FormData) ||
    (typeof URLSearchParams !== 'undefined' && body instanceof URLSearchParams) ||
    (typeof Blob !== 'undefined' && body instanceof Blob) ||
    body instanceof ArrayBuffer
  );
}

function withBody(method: string, body: unknown, options: RequestOptions): RequestOptions {
  if (body === null || body === undefined) return { ...options, method };
  if (isRawBody(body)) return { ...options, method, body };
  const headers = new Headers(options.headers);
  headers.set('content-type', JSON_CONTENT_TYPE);
  return { ...options, method, headers, body: JSON.stringify(body) };
}

export const httpClient = {
  request,
  get: <T = unknown>(url: string, options: RequestOptions = {}) => request<T>(url, { ...options, method: 'GET' }),
  post: <T = unknown>(url: string, body?: unknown, options: RequestOptions = {}) =>
    request<T>(url, withBody('POST', body, options)),
  put: <T = unknown>(url: string, body?: unknown, options: RequestOptions = {}) =>
    request<T>(url, withBody('PUT', body, options)),
  delete: <T = unknown>(url: string, options: RequestOptions = {}) => request<T>(url, { ...options, method: 'DELETE' }),
};
