// Puts a message's or a broadcast's file on the backend. The message path reports progress and can be
// cancelled; the broadcast path goes through the GraphQL multipart request.
import { withOptionalFile } from '@/data/backend-api/tenant/shapes';
import { tenantOperations } from '@/transport/operations';
import { uploadMessageAttachment as postMessageAttachment } from '@/transport/rest';
import { awaitTokenGuard } from '@/transport/tokenGuard';
import { readUploadAnswer, toUploadedFile, type UploadedFile } from './uploaded-file';

/** Files above this are refused before a byte is sent (the backend would refuse them after the whole body). */
export const MAX_UPLOAD_BYTES = 100 * 1024 * 1024;
export const UPLOAD_TOO_LARGE_MESSAGE = '上传失败：文件超过 100 MB';

export interface MessageUploadOptions {
  signal?: AbortSignal;
  onProgress?: (percent: number) => void;
}

export interface BroadcastUploadOptions {
  onProgress?: (percent: number) => void;
}

function refuseOversized(file: Blob): void {
  if (file.size > MAX_UPLOAD_BYTES) throw new Error(UPLOAD_TOO_LARGE_MESSAGE);
}

/**
 * Progress as whole percentages that only ever rise, and none once the upload was cancelled: a late event
 * of the request must not move a bar the user already saw stop.
 */
export function monotoneProgress(report: (percent: number) => void, signal?: AbortSignal): (percent: number) => void {
  let last = -1;
  return (percent) => {
    if (signal?.aborted || !Number.isFinite(percent)) return;
    const whole = Math.min(100, Math.max(0, Math.round(percent)));
    if (whole <= last) return;
    last = whole;
    report(whole);
  };
}

export async function uploadMessageAttachment(file: Blob, messageType: string, options: MessageUploadOptions = {}): Promise<UploadedFile> {
  refuseOversized(file);
  const { signal, onProgress } = options;
  const ref = await postMessageAttachment(file, messageType, { signal, onProgress: onProgress && monotoneProgress(onProgress, signal) });
  return toUploadedFile(ref);
}

export async function uploadBroadcastAttachment(file: Blob, messageType: string, options: BroadcastUploadOptions = {}): Promise<UploadedFile> {
  refuseOversized(file);
  await awaitTokenGuard();
  const envelope = await withOptionalFile(tenantOperations.uploadBroadcastAttachment, { messageType }, 'file', file);
  const uploaded = readUploadAnswer(envelope);
  options.onProgress?.(100);
  return uploaded;
}
