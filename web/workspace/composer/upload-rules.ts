// The rules of the upload queue as plain functions: task keys, which kind a picked file is, where a
// new task goes, and progress that never runs backwards.
import { IMAGE_EXTENSIONS, VIDEO_EXTENSIONS } from '@/desktop/media-picker';

export const MAX_UPLOAD_TASKS = 5;
export const DEFAULT_FILE_NAME = '附件';
export const DEFAULT_MIME_TYPE = 'application/octet-stream';


export type UploadKind = 'image' | 'video' | 'file' | 'voice';
export type UploadStatus = 'queued' | 'uploading' | 'sending' | 'uploaded' | 'failed' | 'cancelled' | 'rejected';

export interface UploadProgress {
  loaded: number;
  total: number;
  percent: number;
  indeterminate: boolean;
}

export interface ProgressReport {
  loaded?: number;
  total?: number;
  percent?: number;
}

export const EMPTY_PROGRESS: UploadProgress = { loaded: 0, total: 0, percent: 0, indeterminate: true };

/** "chat-upload-" + room + time in ms + six base-36 characters; it is also the id of the message that follows. */
export function uploadTaskKey(roomId: string, now: number = Date.now(), random: () => number = Math.random): string {
  let suffix = '';
  while (suffix.length < 6) suffix += Math.floor(random() * 36).toString(36);
  return `chat-upload-${roomId}-${now}-${suffix}`;
}

function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).trim().toLowerCase();
}

/** Image or video by MIME family, else by extension; anything else is no media. */
export function mediaKindOf(file: { name: string; type: string }): 'image' | 'video' | null {
  const type = file.type.trim().toLowerCase();
  if (type.startsWith('image/')) return 'image';
  if (type.startsWith('video/')) return 'video';
  const ext = extensionOf(file.name);
  if (IMAGE_EXTENSIONS.includes(ext)) return 'image';
  if (VIDEO_EXTENSIONS.includes(ext)) return 'video';
  return null;
}

export const isActiveUpload = (status: UploadStatus) => status === 'queued' || status === 'uploading';

/**
 * Where a new task goes: the same key while it is still waiting or running is that task again; a
 * sixth active task is refused; else it runs at once when nothing uploads.
 */
export function admission(existing: ReadonlyArray<{ key: string; status: UploadStatus }>, key: string): 'existing' | 'rejected' | 'uploading' | 'queued' {
  if (existing.some((t) => t.key === key && isActiveUpload(t.status))) return 'existing';
  const active = existing.filter((t) => isActiveUpload(t.status));
  if (active.length >= MAX_UPLOAD_TASKS) return 'rejected';
  return active.some((t) => t.status === 'uploading') ? 'queued' : 'uploading';
}

/** The next progress: the larger percentage and loaded size are kept, so a late smaller report never moves it back. */
export function advanceProgress(previous: UploadProgress, report: ProgressReport): UploadProgress {
  const total = report.total && report.total > 0 ? report.total : previous.total;
  const loaded = Math.max(previous.loaded, Math.max(0, report.loaded ?? 0));
  const raw = report.percent ?? (total > 0 ? (loaded / total) * 100 : 0);
  const percent = Math.max(previous.percent, Math.min(100, Math.max(0, Number.isFinite(raw) ? raw : 0)));
  return { loaded, total, percent, indeterminate: total <= 0 && report.percent === undefined && previous.indeterminate };
}

/** A side counts only as a positive whole number. */
export function positiveSide(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.round(value) : undefined;
}

/** The dimensions a sent image carries: the uploaded ones when both are known, else each side from what is known. */
export function finalDimensions(
  uploaded: { width?: unknown; height?: unknown },
  prepared: { width?: unknown; height?: unknown },
): { width?: number; height?: number } {
  const uw = positiveSide(uploaded.width);
  const uh = positiveSide(uploaded.height);
  if (uw && uh) return { width: uw, height: uh };
  const width = uw ?? positiveSide(prepared.width);
  const height = uh ?? positiveSide(prepared.height);
  return { ...(width ? { width } : {}), ...(height ? { height } : {}) };
}

/** The whole seconds of a recording, as the recorder shows them: m:ss. */
export function formatElapsed(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}
