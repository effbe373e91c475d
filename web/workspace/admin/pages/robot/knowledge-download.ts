// What a knowledge file's download answer asks for: an address to open, a body to save under a name, or
// nothing usable.
import { isObj, trimmed } from '@/utilities/values';
import { extensionOf } from './knowledge-rules';

export type DownloadPlan = { kind: 'open'; url: string } | { kind: 'save'; name: string; mimeType: string; base64: string } | { kind: 'missing' };

const ADDRESS_KEYS = ['accessUrl', 'access_url', 'url', 'downloadUrl', 'download_url', 'redirectUrl', 'redirect_url'];
const NAME_KEYS = ['fileName', 'file_name', 'filename'];
const MIME_TYPES: Record<string, string> = {
  pdf: 'application/pdf',
  doc: 'application/msword',
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  xls: 'application/vnd.ms-excel',
  xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  ppt: 'application/vnd.ms-powerpoint',
  pptx: 'application/vnd.openxmlformats-officedocument.presentationml.presentation',
  txt: 'text/plain;charset=utf-8',
  md: 'text/markdown;charset=utf-8',
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
};

export const mimeTypeOfName = (name: string): string => MIME_TYPES[extensionOf(name)] ?? 'application/octet-stream';

const decoded = (name: string): string => {
  try {
    return decodeURIComponent(name);
  } catch {
    return name;
  }
};

export function downloadPlanOf(answer: unknown, listedName: string): DownloadPlan {
  const a = isObj(answer) ? answer : {};
  const url = ADDRESS_KEYS.map((k) => trimmed(a[k])).find(Boolean);
  if (url) return { kind: 'open', url };
  const body = trimmed(a.contentBase64) ?? trimmed(a.content_base64);
  if (!body) return { kind: 'missing' };
  const answered = NAME_KEYS.map((k) => trimmed(a[k])).find(Boolean);
  const name = listedName.trim() || (answered ? decoded(answered) : '') || 'download';
  return { kind: 'save', name, mimeType: mimeTypeOfName(name), base64: body.slice(body.lastIndexOf(',') + 1) };
}
