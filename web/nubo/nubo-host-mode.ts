// Where a mini-app runs. The program's own pages run in a frame that gets the host's API directly; pages of
// another site run in a frame that talks through the message bridge, or, on hosts listed below and only in
// the desktop shell, in a child webview of their own (a separate web process laid over the page).
export type NuboHosting = 'same-origin-frame' | 'cross-origin-frame' | 'child-webview';

/** Hosts whose pages are shown in a child webview, subdomains included: the developer's loopback test host
 * and two public search engines, which refuse to be framed. */
export const nuboChildWebviewHosts: readonly string[] = ['localhost', 'bing.com', 'duckduckgo.com'];

interface Context {
  inShell: boolean;
  pageOrigin: string;
  childWebviewHosts?: readonly string[];
}

/** An item may ask for a mode itself ("iframe" or "child-webview"); a child webview is still only for web pages. */
export function resolveNuboHosting(item: { url: string; hostMode?: string }, context: Context): NuboHosting {
  let url: URL;
  try {
    url = new URL(item.url, context.pageOrigin);
  } catch {
    return 'cross-origin-frame';
  }
  // A scheme of the program's own (kova:) has no origin of its own by the URL rules; its scheme and host name it.
  if (url.origin === context.pageOrigin || `${url.protocol}//${url.host}` === context.pageOrigin) return 'same-origin-frame';
  const web = url.protocol === 'http:' || url.protocol === 'https:';
  if (!context.inShell || !web || item.hostMode === 'iframe') return 'cross-origin-frame';
  if (item.hostMode === 'child-webview') return 'child-webview';
  const host = url.hostname.toLowerCase();
  const listed = (context.childWebviewHosts ?? nuboChildWebviewHosts).some((entry) => host === entry || host.endsWith(`.${entry}`));
  return listed ? 'child-webview' : 'cross-origin-frame';
}
