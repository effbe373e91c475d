// Where a mini-app frame points: the item's url resolved against the workspace page; only http(s) pages and
// the program's own pages are shown (a "javascript:" or "data:" url from the catalogue is none).
export function nuboFrameSource(url: string, pageOrigin: string): URL | null {
  let resolved: URL;
  try {
    resolved = new URL(url, pageOrigin);
  } catch {
    return null;
  }
  if (resolved.protocol === 'http:' || resolved.protocol === 'https:' || resolved.origin === pageOrigin) return resolved;
  return null;
}
