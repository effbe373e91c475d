// Where an avatar image comes from: an address as it is, or the backend's Base64 copy of an avatar id
// turned into a data URL. One request per id and size for the page's lifetime, failures included.

const ADDRESS_PREFIXES = ['http://', 'https://', 'data:', 'blob:', '/', './', '../'];
const IMAGE_TYPES: Array<[string, string]> = [
  ['iVBOR', 'image/png'],
  ['/9j/', 'image/jpeg'],
  ['R0lGOD', 'image/gif'],
  ['UklGR', 'image/webp'],
];

/** An avatar value that already is an image address rather than a stored avatar id. */
export const isAvatarAddress = (value: string): boolean => ADDRESS_PREFIXES.some((prefix) => value.startsWith(prefix));

/** A data URL for a Base64 payload, plain or already a data URL of an image; none for an empty one. */
export function avatarDataUrl(payload: string): string | undefined {
  const trimmed = payload.trim();
  const base64 = /^data:image\/[^;,]+;base64,/i.test(trimmed) ? trimmed.slice(trimmed.indexOf(',') + 1) : trimmed;
  if (!base64) return undefined;
  const type = IMAGE_TYPES.find(([start]) => base64.startsWith(start))?.[1] ?? 'image/png';
  return `data:${type};base64,${base64}`;
}

export type FetchAvatarBase64 = (avatarId: string, size: string) => Promise<string | undefined | null>;

export function createAvatarResolver(fetchBase64: FetchAvatarBase64) {
  const cache = new Map<string, Promise<string | undefined>>();
  return function resolveAvatarUrl(avatarId: string | null | undefined, size = 's'): Promise<string | undefined> {
    const id = avatarId?.trim();
    if (!id) return Promise.resolve(undefined);
    if (isAvatarAddress(id)) return Promise.resolve(id);
    const key = `${size}:${id}`;
    let pending = cache.get(key);
    if (!pending) {
      pending = fetchBase64(id, size).then(
        (payload) => {
          const url = payload ? avatarDataUrl(payload) : undefined;
          if (!url) console.warn('[avatar-resolver] empty avatar payload', id);
          return url;
        },
        (error: unknown) => {
          console.error('[avatar-resolver] getAvatarBase64 failed', error);
          return undefined;
        },
      );
      cache.set(key, pending);
    }
    return pending;
  };
}

/** The HeadAvatar props for a value that is either an image address or a stored avatar id. */
export function avatarSource(value: string | null | undefined): { imageUrl?: string; avatarId?: string } {
  const trimmed = value?.trim();
  if (!trimmed) return {};
  return isAvatarAddress(trimmed) ? { imageUrl: trimmed } : { avatarId: trimmed };
}
