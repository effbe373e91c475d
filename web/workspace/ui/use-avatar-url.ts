import { useEffect, useState } from 'react';
import { getAvatarBase64 } from '@/data/backend-api/tenant/people';
import { createAvatarResolver } from './avatar-url';

export const resolveAvatarUrl = createAvatarResolver(async (avatarId, size) => {
  const payload = await getAvatarBase64(avatarId, size);
  return typeof payload === 'string' ? payload : undefined;
});

/** The image address of an avatar id, once resolved; none while it resolves or when there is none. */
export function useAvatarUrl(avatarId: string | null | undefined): string | undefined {
  const [resolved, setResolved] = useState<{ id: string; url: string | undefined } | null>(null);
  useEffect(() => {
    let live = true;
    const id = avatarId ?? '';
    // No id, nothing to wait for: long lists mount many avatars without one.
    if (!id.trim()) return;
    void resolveAvatarUrl(id).then((url) => live && setResolved({ id, url }));
    return () => {
      live = false;
    };
  }, [avatarId]);
  return resolved && resolved.id === (avatarId ?? '') ? resolved.url : undefined;
}
