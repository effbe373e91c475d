// The workspace's views and how the address carries them: the path names the view, the query names
// what the view should open. Routes live in the hash, so every route is served by the main page.
import type { MessagesOpenRequest } from '@/workspace/messages/open-requests';

export type ViewKey = 'messages' | 'task' | 'customers' | 'todo' | 'my-profile' | 'db-debug' | 'nubo';

export const appRoutes: readonly { key: ViewKey; path: string }[] = [
  { key: 'messages', path: '/messages' },
  { key: 'task', path: '/tasks' },
  { key: 'customers', path: '/customers' },
  { key: 'todo', path: '/todos' },
  { key: 'my-profile', path: '/profile' },
  { key: 'db-debug', path: '/devtools/db' },
  { key: 'nubo', path: '/nubo' },
];

const VIEW_PREFIXES: readonly [string, ViewKey][] = [
  ['/tasks', 'task'],
  ['/customers', 'customers'],
  ['/todos', 'todo'],
  ['/profile', 'my-profile'],
  ['/devtools/db', 'db-debug'],
  ['/nubo', 'nubo'],
];

/** The first view whose prefix the path starts with; anything else is the messages view. */
export function viewOfPath(pathname: string): ViewKey {
  return VIEW_PREFIXES.find(([prefix]) => pathname.startsWith(prefix))?.[1] ?? 'messages';
}

export function pathOfView(view: ViewKey): string {
  return appRoutes.find((route) => route.key === view)?.path ?? '/messages';
}

export function isViewKey(value: string): value is ViewKey {
  return appRoutes.some((route) => route.key === value);
}

export type NavigationParams = Record<string, string | null | undefined>;

/** The view's path and a query of the parameters that are neither null nor empty. */
export function navigationTarget(view: ViewKey, params: NavigationParams = {}): { pathname: string; search: string } {
  const query = new URLSearchParams();
  for (const [key, value] of Object.entries(params)) if (value !== null && value !== undefined && value !== '') query.set(key, value);
  const text = query.toString();
  return { pathname: pathOfView(view), search: text ? `?${text}` : '' };
}

/** The query keys each view reads. */
export const VIEW_QUERY_KEYS: Record<ViewKey, readonly string[]> = {
  messages: ['chatRoomId', 'expandPanel', 'home', 'self', 'tenant', 'tenantPanel'],
  task: ['taskId'],
  customers: ['customerId'],
  todo: [],
  'my-profile': [],
  'db-debug': [],
  nubo: ['nuboId'],
};

const isSet = (query: URLSearchParams, key: string) => query.get(key) === '1';

/** What the messages view's query asks it to open: a customer's room, my own room, the team room or the team home. */
export function messagesOpenRequest(query: URLSearchParams): MessagesOpenRequest | null {
  const roomId = query.get('chatRoomId');
  if (roomId) return { kind: 'customer', roomId, expandPanel: isSet(query, 'expandPanel') };
  if (isSet(query, 'self')) return { kind: 'self' };
  if (isSet(query, 'tenant')) return { kind: 'tenant', expandPanel: isSet(query, 'tenantPanel') };
  if (isSet(query, 'home')) return { kind: 'home' };
  return null;
}

/** Whether any of the messages view's query keys is present (the automatic team chat waits for none). */
export function hasMessagesQuery(query: URLSearchParams): boolean {
  return VIEW_QUERY_KEYS.messages.some((key) => query.has(key));
}

/**
 * Whether the address is still `location`. The router renders a navigation a moment after the address
 * changed (as a transition, which a busy page may hold back), so the location of the last render can
 * already be one the user has left.
 */
export function isAddressNow(location: { pathname: string; search: string }, hash: string = window.location.hash): boolean {
  return (hash.replace(/^#/, '') || '/') === `${location.pathname}${location.search}`;
}

/** The query without the named keys. */
export function withoutKeys(search: string, keys: readonly string[]): string {
  const query = new URLSearchParams(search);
  for (const key of keys) query.delete(key);
  const text = query.toString();
  return text ? `?${text}` : '';
}
