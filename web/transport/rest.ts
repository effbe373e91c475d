import { appConfig } from './appConfig';
import { AUTH_EXPIRED_MESSAGE, isAuthExpiredError } from './authExpiry';
import { getCommonHeaders } from './commonHeaders';
import { httpClient, JSON_CONTENT_TYPE } from './httpClient';
import { extractErrorDetail } from './responseBody';
import { abortError, postWithProgress } from './progress-post';
import { awaitTokenGuard, ensureTokenValid, isTokenInvalidated } from './tokenGuard';

// The REST calls of the backend. Theme calls go through the HTTP client; uploads and downloads are sent by
// the page itself (bodies and blobs never take the native proxy).

export interface Theme {
  id: string;
  name: string;
  [key: string]: unknown;
}

export interface UploadedFileRef {
  url: string;
  fileId?: string;
  fileKey?: string;
  bucketName?: string;
  name?: string;
  size?: number;
  mimeType?: string;
  thumbnailUrl?: string;
  width?: number;
  height?: number;
  duration?: number;
}

export interface UploadOptions {
  signal?: AbortSignal;
  onProgress?: (percent: number) => void;
}

type Json = Record<string, unknown>;

const isObject = (value: unknown): value is Json => !!value && typeof value === 'object' && !Array.isArray(value);
const text = (value: unknown): string | undefined => (typeof value === 'string' && value.trim() ? value : undefined);
const num = (value: unknown): number | undefined => {
  const n = typeof value === 'string' && value.trim() ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) ? n : undefined;
};

function apiUrl(path: string): string {
  return appConfig.apiBaseUrl.replace(/\/+$/, '') + path;
}

export async function fetchThemeList(): Promise<Theme[]> {
  const body = { pageIndex: 0, pageSize: 50, key: '', direction: 'desc', refreshTime: 0 };
  const envelope = await httpClient.post<Json>('/base/theme/v1/list', body);
  if (isObject(envelope) && envelope.success === false && isAuthExpiredError(envelope)) throw new Error(AUTH_EXPIRED_MESSAGE);
  const items = isObject(envelope) && isObject(envelope.data) && Array.isArray(envelope.data.items) ? envelope.data.items : [];
  return items.filter((item): item is Theme => isObject(item) && !!text(item.id) && !!text(item.name));
}

export async function fetchThemeItem(themeId: string): Promise<unknown> {
  const id = themeId.trim();
  if (!id) return undefined;
  const envelope = await httpClient.post<Json>(`/base/theme/v1/item/${encodeURIComponent(id)}`, {});
  return isObject(envelope) ? envelope.data : undefined;
}

/** After a 401: a forced token check; fails with the expiry text when the token is now known dead. */
async function expiredAfter401(): Promise<void> {
  await ensureTokenValid('http-401', true);
  if (isTokenInvalidated()) throw new Error(AUTH_EXPIRED_MESSAGE);
}

/** Sends a request from the page with the common headers, under the token guard; a failure says `failure`. */
async function sendDirect(path: string, init: RequestInit, failure: string): Promise<Response> {
  await awaitTokenGuard();
  const headers = new Headers(await getCommonHeaders());
  new Headers(init.headers).forEach((value, name) => headers.set(name, value));
  const response = await fetch(apiUrl(path), { ...init, headers });
  if (response.ok) return response;
  if (response.status === 401) await expiredAfter401();
  const detail = extractErrorDetail(await response.text().catch(() => ''));
  throw new Error(`${failure}${response.status} ${response.statusText}${detail ? `：${detail}` : ''}`);
}

async function nonEmptyBlob(response: Response, emptyMessage: string): Promise<Blob> {
  const blob = await response.blob();
  if (blob.size === 0) throw new Error(emptyMessage);
  return blob;
}

export async function downloadFile(fileId: string, isDownloadThumbnail = true): Promise<Blob> {
  const id = fileId.trim();
  if (!id) throw new Error('fileId 不可為空');
  const response = await sendDirect(
    '/base/attachment/v1/file/download',
    { method: 'POST', headers: { 'content-type': JSON_CONTENT_TYPE }, body: JSON.stringify({ fileId: id, isDownloadThumbnail }) },
    '下載圖片失敗：',
  );
  return nonEmptyBlob(response, '下載文件失敗：空內容');
}

const ADDRESS_KEYS = ['url', 'downloadUrl', 'redirectUrl', 'downloadRedirectUrl'];

function addressIn(answer: unknown): string | undefined {
  if (typeof answer === 'string') return text(answer)?.trim();
  if (!isObject(answer)) return undefined;
  for (const source of [answer, answer.data]) {
    if (typeof source === 'string' && source.trim()) return source.trim();
    if (!isObject(source)) continue;
    for (const key of ADDRESS_KEYS) {
      const found = text(source[key]);
      if (found) return found.trim();
    }
  }
  return undefined;
}

export async function getFileDownloadUrl(fileId: string, downloadThumbnail = false): Promise<string> {
  const id = fileId.trim();
  if (!id) throw new Error('fileId 不可為空');
  const path = `/base/attachment/v1/file/download/redirect/url/${encodeURIComponent(id)}?downloadThumbnail=${downloadThumbnail}`;
  const response = await sendDirect(path, { method: 'GET' }, '下載文件失敗：');
  const body = await response.text();
  let answer: unknown = body;
  try {
    answer = JSON.parse(body);
  } catch {
    answer = body;
  }
  const address = addressIn(answer);
  if (!address) throw new Error('下載文件失敗：重定向地址為空');
  return address;
}

export async function downloadStickerPackage(packageId: string): Promise<Blob> {
  const id = packageId.trim();
  if (!id) throw new Error('貼圖包 ID 不可為空');
  const response = await sendDirect(`/base/sticker/package/v1/download/${encodeURIComponent(id)}`, { method: 'POST' }, '下載貼圖包失敗：');
  return nonEmptyBlob(response, '下載貼圖包失敗：空內容');
}

export function fileRefFrom(answer: unknown): UploadedFileRef {
  const source = isObject(answer) && isObject(answer.data) ? answer.data : isObject(answer) ? answer : {};
  const url = ['url', 'fileUrl', 'downloadUrl', 'originalUrl', 'path'].map((k) => text(source[k])).find(Boolean);
  if (!url) throw new Error('上传失败：返回数据缺少文件地址');
  const ref: UploadedFileRef = { url };
  const assign = <K extends keyof UploadedFileRef>(key: K, value: UploadedFileRef[K] | undefined) => {
    if (value !== undefined) ref[key] = value;
  };
  assign('fileId', text(source.fileId));
  assign('fileKey', text(source.fileKey));
  assign('bucketName', text(source.bucketName));
  assign('name', text(source.name) ?? text(source.fileName));
  assign('size', num(source.size) ?? num(source.fileSize));
  assign('mimeType', text(source.mimeType));
  assign('thumbnailUrl', text(source.thumbnailUrl));
  assign('width', num(source.width));
  assign('height', num(source.height));
  assign('duration', num(source.duration));
  return ref;
}

/** An upload's answer: a refusal (`success` false) fails with the backend's `msg`, else the file reference. */
export function uploadedFileRefOf(answer: unknown): UploadedFileRef {
  if (isObject(answer) && answer.success === false) throw new Error(text(answer.msg) ?? '上传失败');
  return fileRefFrom(answer);
}

function uploadAnswer(status: number, statusText: string, body: string): UploadedFileRef {
  if (status < 200 || status > 299) throw new Error(`上传失败：${status} ${statusText}`);
  let answer: unknown;
  try {
    answer = JSON.parse(body);
  } catch {
    answer = undefined;
  }
  return uploadedFileRefOf(answer);
}

/** Progress needs upload events, which only a plain request object gives. */
async function uploadWithProgress(url: string, headers: Headers, form: FormData, options: UploadOptions): Promise<UploadedFileRef> {
  const answer = await postWithProgress(url, headers, form, options);
  if (answer.status === 401) await expiredAfter401();
  return uploadAnswer(answer.status, answer.statusText, answer.body);
}

export async function uploadMessageAttachment(file: Blob, messageType: string, options: UploadOptions = {}): Promise<UploadedFileRef> {
  await awaitTokenGuard();
  if (options.signal?.aborted) throw abortError();
  const form = new FormData();
  form.append('file', file, (file as File).name ?? 'file');
  form.append('messageType', messageType);
  const headers = new Headers(await getCommonHeaders());
  const url = apiUrl('/base/attachment/v2/message/upload');
  if (options.onProgress && typeof XMLHttpRequest !== 'undefined') return uploadWithProgress(url, headers, form, options);
  let response: Response;
  try {
    response = await fetch(url, { method: 'POST', headers, body: form, signal: options.signal });
  } catch (error) {
    if (options.signal?.aborted) throw abortError();
    throw new Error('上传失败：网络错误', { cause: error });
  }
  if (response.status === 401) await expiredAfter401();
  return uploadAnswer(response.status, response.statusText, await response.text());
}
