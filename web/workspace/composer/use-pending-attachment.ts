// The attachment waiting in the tray (at most one). Its object URL belongs to the tray until the
// attachment is handed to the upload queue; replacing, clearing or closing the window revokes it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { captureVideoStill } from '@/workspace/chat/media';
import { mediaKindOf } from './upload-rules';

export const TRAY_STILL_TIMEOUT_MS = 2500;

export interface PendingAttachment {
  id: string;
  name: string;
  url: string;
  type: 'image' | 'video';
  source: 'upload' | 'screenshot';
  file: File | null;
  posterUrl?: string;
}

const revoke = (url: string | undefined) => {
  if (url?.startsWith('blob:')) URL.revokeObjectURL(url);
};

export function pendingId(now: number = Date.now()): string {
  return `${now}-${Math.random().toString(36).slice(2, 8).padEnd(6, '0')}`;
}

export function usePendingAttachment() {
  const [pending, setPending] = useState<PendingAttachment | null>(null);
  const held = useRef<PendingAttachment | null>(null);

  const put = useCallback((next: PendingAttachment | null, release: boolean) => {
    const previous = held.current;
    if (release && previous && previous.url !== next?.url) revoke(previous.url);
    held.current = next;
    setPending(next);
  }, []);

  /** Takes a picked file when it is an image or video; answers whether it was taken. */
  const choose = useCallback((file: File, source: PendingAttachment['source'] = 'upload'): boolean => {
    const type = mediaKindOf(file);
    if (!type) return false;
    const attachment: PendingAttachment = { id: pendingId(), name: file.name, url: URL.createObjectURL(file), type, source, file };
    put(attachment, true);
    if (type === 'video') {
      void captureVideoStill(attachment.url, { timeoutMs: TRAY_STILL_TIMEOUT_MS }).then((posterUrl) => {
        if (posterUrl && held.current?.id === attachment.id) put({ ...held.current, posterUrl }, false);
      });
    }
    return true;
  }, [put]);

  /** A ready attachment (a screenshot brings its own data address). */
  const add = useCallback((attachment: PendingAttachment) => put(attachment, true), [put]);

  const clear = useCallback(() => put(null, true), [put]);

  /** Hands the attachment on with its URLs; the tray is empty at once and revokes nothing. */
  const handOver = useCallback((): PendingAttachment | null => {
    const out = held.current;
    put(null, false);
    return out;
  }, [put]);

  useEffect(() => () => revoke(held.current?.url), []);

  return { pending, choose, add, clear, handOver };
}
