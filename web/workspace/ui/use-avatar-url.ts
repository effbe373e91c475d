import { useEffect, useState } from 'react';
import { getAvatarBase64 } from '@/data/avatar-api';
import { createAvatarResolver } from './avatar-url';

export const resolveAvatarUrl = createAvatarResolver(getAvatarBase64);

/** The image address of an avatar id, once resolved; none while it resolves or when there is none. */
export function useAvatarUrl(avatarId: string | null | undefined): string | undefined {
  const [resolved, setResolved] = useState<{ id: string; url: string | undefined } | null>(null);
  useEffect(() => {
    let live = true;
    const id = avatarId ?? '';
    void resolveAvatarUrl(id).then((url) => live && setResolved({ id, url }));
    return () => {
      live = false;
    };
  }, [avatarId]);
  return resolved && resolved.id === (avatarId ?? '') ? resolved.url : undefined;
}
