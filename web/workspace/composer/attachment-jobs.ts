// The upload tasks of the composer: an image, video or file (or a voice recording) is put on the
// backend first, and only then is its message sent, with the task key as the message id and the
// uploaded addresses in it. No local object URL ever goes into a message: messages are stored.
import type { Attachment, ChatMessage } from '@/data/records';
import type { UploadedFile } from '@/data/upload';
import type { SendInput } from '@/workspace/chat/send-input';
import { watchStoredMessage } from './stored-message';
import type { UploadJob } from './upload-queue';
import { finalDimensions, positiveSide, uploadTaskKey, type UploadKind } from './upload-rules';

/** How files reach the backend; the composer's comes from the upload module. */
export interface AttachmentTransport {
  prepareImage(file: File): Promise<{ file: File; width?: number; height?: number }>;
  upload(file: File, messageType: string, options: { signal: AbortSignal; onProgress(percent: number): void }): Promise<UploadedFile>;
}

export type Send = (input: SendInput) => Promise<unknown>;

export interface AttachmentRequest {
  roomId: string;
  file: File;
  kind: UploadKind;
  previewUrl?: string;
  posterUrl?: string;
  /** Seconds, for a voice recording. */
  duration?: number;
  replyToId?: string;
}

/** Shown to the user; the composer turns them into toasts. */
export type JobFailure = { stage: 'upload' | 'send'; error: unknown };

const MESSAGE_TYPES: Record<UploadKind, string> = { image: 'Image', video: 'Video', file: 'File', voice: 'Voice' };

function attachmentOf(kind: UploadKind, stored: UploadedFile, file: File, dims: { width?: number; height?: number }, duration?: number): Attachment {
  const out: Attachment = {
    fileName: stored.fileName || file.name,
    fileUrl: stored.fileUrl,
    fileSize: stored.fileSize ?? file.size,
    mimeType: stored.mimeType || file.type || undefined,
  };
  if (kind === 'image') {
    if (stored.fileId) out.fileId = stored.fileId;
    if (stored.fileKey) out.fileKey = stored.fileKey;
    if (stored.bucketName) out.bucketName = stored.bucketName;
  }
  if ((kind === 'image' || kind === 'video') && stored.thumbnailUrl) out.thumbnailUrl = stored.thumbnailUrl;
  if (kind === 'image' || kind === 'video') Object.assign(out, dims);
  const seconds = positiveSide(stored.duration) ?? positiveSide(duration);
  if ((kind === 'video' || kind === 'voice') && seconds) out.duration = seconds;
  for (const key of Object.keys(out) as Array<keyof Attachment>) if (out[key] === undefined) delete out[key];
  return out;
}

/** The upload task of one attachment. */
export function attachmentJob(
  request: AttachmentRequest,
  transport: AttachmentTransport,
  send: Send,
  onFailure: (failure: JobFailure) => void,
): UploadJob {
  const { roomId, file, kind } = request;
  const key = uploadTaskKey(roomId);
  return {
    key, roomId, kind, fileName: file.name, fileSizeBytes: file.size, mimeType: file.type,
    ...(request.previewUrl ? { previewUrl: request.previewUrl } : {}), ...(request.posterUrl ? { posterUrl: request.posterUrl } : {}),
    async run(run) {
      let stored: UploadedFile;
      let prepared: { width?: number; height?: number } = {};
      try {
        let upload = file;
        if (kind === 'image') {
          const result = await transport.prepareImage(file);
          upload = result.file;
          prepared = { width: result.width, height: result.height };
          run.dimensions(positiveSide(result.width), positiveSide(result.height));
        }
        stored = await transport.upload(upload, MESSAGE_TYPES[kind], { signal: run.signal, onProgress: (percent) => run.progress({ percent }) });
      } catch (error) {
        if (!run.signal.aborted && (error as Error)?.name !== 'AbortError') onFailure({ stage: 'upload', error });
        throw error;
      }
      // Cancelled or superseded while the answer came: nothing is sent.
      if (!run.current()) return;
      const dims = kind === 'image' ? finalDimensions(stored, prepared) : finalDimensions(stored, {});
      run.stored(dims);
      let shown = false;
      const stop = watchStoredMessage(roomId, key, () => {
        shown = true;
        run.messageShown();
      });
      try {
        await send({
          roomId, id: key, type: kind as ChatMessage['type'], text: '', attachment: attachmentOf(kind, stored, file, dims, request.duration),
          ...(request.replyToId ? { replyToId: request.replyToId } : {}),
        });
      } catch (error) {
        onFailure({ stage: 'send', error });
        // A message that reached the store stays there as failed and is resent from its bubble.
        if (!shown) throw error;
      } finally {
        stop();
      }
    },
  };
}
