// Pictures the desktop shell offers to scale itself. A picked picture comes with a one-time address where
// the shell decodes, scales and encodes it as a JPEG natively, in a fraction of the time the page's engine
// takes for a large one. The picker hands the offer over with the file; preparation asks for the size the
// page's rules give, and falls back to its own way when the shell cannot (the offer expired or was used,
// or no decoder of the shell reads the format).
import type { ImageSize } from './image-header';

const offers = new WeakMap<Blob, string>();

/** `address` answers `file` scaled: the shell's address lent with the pick. */
export function offerShellScaling(file: Blob, address: string): void {
  offers.set(file, address);
}

export interface ShellScaled {
  blob: Blob;
  /** As the picture's metadata turns it, like the page's own decoding. */
  original: ImageSize;
  size: ImageSize;
}

/** What the shell refused to scale: the file is no picture it can read (damaged, cut short, too large). */
export class ShellScalingRefused extends Error {}

const sizeFrom = (headers: Headers, prefix: string): ImageSize | null => {
  const width = Number(headers.get(`X-Kova-${prefix}Width`));
  const height = Number(headers.get(`X-Kova-${prefix}Height`));
  return Number.isInteger(width) && Number.isInteger(height) && width > 0 && height > 0 ? { width, height } : null;
};

/**
 * `file` scaled by the shell to `size` (given for the picture as stored; the shell swaps it for a turned
 * one), or null when the shell has no offer for it or cannot read it. Fails with ShellScalingRefused when
 * the shell read the file and found no picture it can scale.
 */
export async function scaleInShell(file: Blob, size: ImageSize, quality: number): Promise<ShellScaled | null> {
  const address = offers.get(file);
  if (!address) return null;
  offers.delete(file);
  const query = new URLSearchParams({ width: String(size.width), height: String(size.height), quality: String(Math.round(quality * 100)) });
  let response: Response;
  try {
    response = await fetch(`${address}?${query}`);
  } catch (error) {
    console.warn('[image-upload-preprocess] the shell could not be asked to scale', error);
    return null;
  }
  if (response.status === 422) throw new ShellScalingRefused(await response.text());
  if (!response.ok) {
    console.warn('[image-upload-preprocess] the shell did not scale', response.status, await response.text());
    return null;
  }
  const original = sizeFrom(response.headers, 'Original-');
  const scaled = sizeFrom(response.headers, '');
  if (!original || !scaled) return null;
  return { blob: await response.blob(), original, size: scaled };
}
