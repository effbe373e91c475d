// Addresses that come with a message or from the backend are remote data: only a web address
// (http or https) may be shown, downloaded, previewed or handed to the system. A path, a file:
// address or anything else a customer can write is never one of them.

/** The address when it is an absolute http or https address with a host, else null. */
export function remoteAddress(address: string | null | undefined): string | null {
  const text = address?.trim();
  if (!text) return null;
  try {
    const url = new URL(text);
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname ? text : null;
  } catch {
    return null;
  }
}
