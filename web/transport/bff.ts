import { appConfig, BFF_URL_SETTING_NAMES } from './appConfig';
import { AUTH_EXPIRED_MESSAGE, isAuthExpiredError } from './authExpiry';
import { errorMessages } from './responseBody';
import { httpClient, JSON_CONTENT_TYPE, NO_AUTH_HEADER } from './httpClient';
import { getCommonHeaders } from './commonHeaders';
import { postWithProgress } from './progress-post';
import { assertTeamCurrent, pinForRequest, type TeamPin } from './team-pin';
import { awaitTokenGuard, ensureTokenValid, forceOfflineIfAuthExpired, isTokenInvalidated } from './tokenGuard';

export type Variables = Record<string, unknown>;
export type BffData = Record<string, unknown>;

export interface BffRequestOptions {
  operationName: string;
  query: string;
  variables?: Variables;
  headers?: Record<string, string>;
  signal?: AbortSignal;
  suppressForceOffline?: boolean;
  /** See the request option of the same name. */
  answerInOneMessage?: boolean;
}

export interface BffUploadOptions {
  operationName: string;
  query: string;
  variables?: Variables;
  body: FormData;
  headers?: Record<string, string>;
  signal?: AbortSignal;
  /** Asks for upload progress (whole percentages); the form is then sent by a plain request object. */
  onProgress?: (percent: number) => void;
}

/** A result envelope with `success` false, shaped as an Error carrying the envelope's fields. */
export interface BusinessError extends Error {
  status?: unknown;
  code?: unknown;
  msg?: unknown;
}

interface GraphqlAnswer {
  data?: BffData | null;
  errors?: unknown;
}

const PREFLIGHT_HEADERS = { 'Apollo-Require-Preflight': 'true', 'ngrok-skip-browser-warning': 'true' };

function requireBffUrl(): string {
  if (!appConfig.bffBaseUrl) throw new Error(`未配置 BFF 地址（${BFF_URL_SETTING_NAMES}）`);
  return appConfig.bffBaseUrl;
}

function unwrap(answer: GraphqlAnswer | null | undefined): BffData {
  const messages = errorMessages(answer?.errors);
  if (Array.isArray(answer?.errors) && answer.errors.length > 0) throw new Error(messages);
  if (!answer?.data) throw new Error('BFF 返回为空');
  return answer.data;
}

function trimmedText(value: unknown): string | undefined {
  return typeof value === 'string' && value.trim() ? value.trim() : undefined;
}

export function buildBusinessError(envelope: unknown, fallback: string): BusinessError {
  const e = (envelope && typeof envelope === 'object' ? envelope : {}) as Record<string, unknown>;
  const error = new Error(trimmedText(e.msg) ?? trimmedText(e.message) ?? fallback) as BusinessError;
  error.status = e.status;
  error.code = e.code;
  error.msg = e.msg;
  return error;
}

export function throwBusinessError(envelope: unknown, fallback: string): never {
  const error = buildBusinessError(envelope, fallback);
  forceOfflineIfAuthExpired(error);
  throw error;
}

function isFailedEnvelope(value: unknown): boolean {
  return !!value && typeof value === 'object' && (value as { success?: unknown }).success === false;
}

const hasHeader = (headers: Record<string, string> | undefined, name: string): boolean =>
  Object.keys(headers ?? {}).some((key) => key.toLowerCase() === name);

const isMutation = (query: string): boolean => /^\s*mutation\b/.test(query);

/**
 * The team a request is sent in: none when the caller names the team itself or sends without login; otherwise
 * the running work's pin (`withTeam`), else the current team, taken now, before any pause.
 */
function teamOf(options: BffRequestOptions): TeamPin | null {
  if (hasHeader(options.headers, 'x-tenant-id') || hasHeader(options.headers, NO_AUTH_HEADER)) return null;
  return pinForRequest();
}

export async function bffRequest<T extends BffData = BffData>(options: BffRequestOptions): Promise<T> {
  const suppress = options.suppressForceOffline === true;
  const team = teamOf(options);
  try {
    const url = requireBffUrl();
    if (team) assertTeamCurrent(team);
    const teamHeader: Record<string, string> = team?.tenantId ? { 'x-tenant-id': team.tenantId } : {};
    const answer = await httpClient.request<GraphqlAnswer>(url, {
      method: 'POST',
      headers: { ...PREFLIGHT_HEADERS, 'Content-Type': JSON_CONTENT_TYPE, ...teamHeader, ...options.headers },
      body: JSON.stringify({ query: options.query, variables: options.variables ?? {}, operationName: options.operationName }),
      signal: options.signal,
      answerInOneMessage: options.answerInOneMessage,
    });
    // A read answered after the team moved on describes the previous team: it is dropped, never stored in the
    // new team's place. A change's answer still comes back, the change having been made.
    if (team && !isMutation(options.query)) assertTeamCurrent(team);
    const data = unwrap(answer);
    if (!suppress) {
      for (const value of Object.values(data)) {
        if (isFailedEnvelope(value) && isAuthExpiredError(value)) {
          forceOfflineIfAuthExpired(buildBusinessError(value, AUTH_EXPIRED_MESSAGE));
        }
      }
    }
    return data as T;
  } catch (error) {
    if (!suppress) forceOfflineIfAuthExpired(error);
    throw error;
  }
}

function isFile(value: unknown): value is Blob {
  return typeof Blob !== 'undefined' && value instanceof Blob && typeof (value as File).name === 'string';
}

function hasPath(root: unknown, path: string[]): boolean {
  let node: unknown = root;
  for (const key of path) {
    if (!node || typeof node !== 'object' || !(key in (node as object))) return false;
    node = (node as Record<string, unknown>)[key];
  }
  return true;
}

function objectPathFor(key: string, variables: Variables): string {
  const parts = key.split('.');
  if (hasPath(variables, parts)) return `variables.${key}`;
  if (hasPath(variables.request, parts)) return `variables.request.${key}`;
  return `variables.${key}`;
}

function withoutFiles(value: unknown): unknown {
  if (isFile(value)) return null;
  if (Array.isArray(value)) return value.map(withoutFiles);
  if (value && typeof value === 'object' && Object.getPrototypeOf(value) === Object.prototype) {
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, withoutFiles(v)]));
  }
  return value;
}

/** A GraphQL request with files, as the multipart request convention lays it out. */
export async function bffUpload<T extends BffData = BffData>(options: BffUploadOptions): Promise<T> {
  const url = requireBffUrl();
  const variables = options.variables ?? {};
  const form = options.body;
  const files: Array<{ path: string; file: Blob }> = [];
  for (const [key, value] of Array.from(form.entries())) {
    if (isFile(value)) files.push({ path: objectPathFor(key, variables), file: value });
  }
  for (const key of new Set(Array.from(form.entries()).filter(([, v]) => isFile(v)).map(([k]) => k))) {
    const keep = form.getAll(key).filter((v) => !isFile(v));
    form.delete(key);
    keep.forEach((v) => form.append(key, v));
  }
  form.append(
    'operations',
    JSON.stringify({ query: options.query, variables: withoutFiles(variables), operationName: options.operationName }),
  );
  if (files.length > 0) {
    form.append('map', JSON.stringify(Object.fromEntries(files.map((f, i) => [String(i), [f.path]]))));
    files.forEach((f, i) => form.append(String(i), f.file, (f.file as File).name));
  }
  const init = { method: 'POST', headers: { ...PREFLIGHT_HEADERS, ...options.headers }, body: form, signal: options.signal };
  const answer = options.onProgress && appConfig.dataMode === 'real' && typeof XMLHttpRequest !== 'undefined'
    ? await postGraphqlWithProgress(url, init.headers, form, options)
    : await httpClient.request<GraphqlAnswer>(url, init);
  return unwrap(answer) as T;
}

async function postGraphqlWithProgress(url: string, extra: Record<string, string>, form: FormData, options: BffUploadOptions): Promise<GraphqlAnswer> {
  await awaitTokenGuard();
  const headers = new Headers(await getCommonHeaders());
  Object.entries(extra).forEach(([name, value]) => headers.set(name, value));
  const answer = await postWithProgress(url, headers, form, options);
  if (answer.status === 401) {
    await ensureTokenValid('http-401', true);
    if (isTokenInvalidated()) throw new Error(AUTH_EXPIRED_MESSAGE);
  }
  if (answer.status < 200 || answer.status > 299) throw new Error(`HTTP 请求失败：${answer.status} ${answer.statusText}`);
  try {
    return JSON.parse(answer.body) as GraphqlAnswer;
  } catch {
    return {};
  }
}
