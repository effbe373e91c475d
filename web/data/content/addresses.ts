// Addresses taken from outside content: images only from the web, links also to mail and phone.
import { str } from '@/utilities/json-values';

export const IMAGE_SCHEMES = ['http:', 'https:'];
export const LINK_SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];

export function safeAddress(value: unknown, schemes: string[]): string | undefined {
  const address = str(value);
  if (!address) return undefined;
  try {
    return schemes.includes(new URL(address).protocol) ? address : undefined;
  } catch {
    return undefined;
  }
}
