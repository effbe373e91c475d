// A bubble's media address as React state. Each request gets a number; an answer that arrives
// after the bubble moved on to other media (a recycled row, a changed message) is dropped.
import { useCallback, useEffect, useRef, useState } from 'react';
import { downloadMediaBlob, TAG } from '@/data/media/media-api';
import { addressFingerprint, freshRecovery, recoverMedia, resolveMedia, type MediaDeps, type MediaRequest, type Resolved } from './media-resolution';

const deps: MediaDeps = { download: downloadMediaBlob };

export interface ResolvedMedia extends Resolved {
  /** For the element's error event: tries the next address. */
  onError(): void;
}

export function useResolvedMediaUrl(req: MediaRequest): ResolvedMedia {
  const { primary, fallback, fileId, mediaType, preferThumbnail } = req;
  const [state, setState] = useState<Resolved>({ url: '', error: false });
  const generation = useRef(0);
  const recovery = useRef(freshRecovery());
  const busy = useRef(false);
  const current = useRef<MediaRequest>(req);
  const shown = useRef('');

  useEffect(() => {
    const mine = ++generation.current;
    current.current = { primary, fallback, fileId, mediaType, preferThumbnail };
    recovery.current = freshRecovery();
    busy.current = false;
    void resolveMedia(current.current, deps).then((answer) => {
      if (generation.current !== mine) return;
      shown.current = answer.url;
      setState(answer);
    });
  }, [primary, fallback, fileId, mediaType, preferThumbnail]);

  const onError = useCallback(() => {
    if (busy.current) return;
    busy.current = true;
    const mine = generation.current;
    const failed = shown.current;
    if (current.current.mediaType === 'video') console.warn(TAG, 'video send diagnostics', addressFingerprint(failed), addressFingerprint(current.current.fallback));
    void recoverMedia(current.current, failed, recovery.current, deps).then((answer) => {
      if (generation.current !== mine) return;
      busy.current = false;
      shown.current = answer.url;
      setState(answer);
    });
  }, []);

  return { ...state, onError };
}
