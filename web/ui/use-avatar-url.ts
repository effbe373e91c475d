import { useEffect, useState } from 'react';
import { createAvatarResolver } from './avatar-url';

/** The backend's Base64 copy of an avatar; anything but a text counts as none. */
export type AvatarSource = (avatarId: string, size: string) => Promise<unknown>;

// The kit knows no backend: the page's start-up installs where avatar pictures come from, before the
// first avatar shows.
let fetchAvatar: AvatarSource = async () => undefined;

export function installAvatarSource(fetch: AvatarSource): void {
  fetchAvatar = fetch;
}

export const resolveAvatarUrl = createAvatarResolver(async (avatarId, size) => {
  const payload = await fetchAvatar(avatarId, size);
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
