// Addresses taken from a message's markup. Only absolute web addresses (and mail for links) pass;
// "javascript:", "data:", relative paths and anything the URL parser refuses are shown as text.

export interface SafeTarget {
  href: string;
  /** A web address, opened in a new browsing context without opener or referrer. */
  external: boolean;
}

const WEB = new Set(['http:', 'https:']);

export function safeTarget(raw: string, use: 'link' | 'image'): SafeTarget | undefined {
  let target = raw.trim();
  if (target.startsWith('<') && target.endsWith('>')) target = target.slice(1, -1).trim();
  if (!target) return undefined;
  let url: URL;
  try {
    url = new URL(target);
  } catch {
    return undefined;
  }
  // The parsed form is what the page will follow; the text as written could read differently.
  if (WEB.has(url.protocol)) return { href: url.href, external: true };
  if (use === 'link' && url.protocol === 'mailto:') return { href: target, external: false };
  return undefined;
}
